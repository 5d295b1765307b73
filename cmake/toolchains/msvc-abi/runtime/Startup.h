// What the module entry points share.
#pragma once
#include <corecrt_startup.h>
#include <stdlib.h>
#include <windows.h>

extern "C" {
// Runs the module's C++ dynamic initialisers, in order.
void qor_run_initialisers();
// The atexit functions of a DLL, run when it is unloaded.
extern _onexit_table_t qor_module_exit_table;
}
