// The entry point of a DLL: initialisers and atexit functions around the
// DLL's own DllMain.
#include "Startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        _initialize_onexit_table(&qor_module_exit_table);
        qor_run_initialisers();
    }
    const BOOL result = DllMain(instance, reason, reserved);
    if (reason == DLL_PROCESS_DETACH) _execute_onexit_table(&qor_module_exit_table);
    return result;
}
