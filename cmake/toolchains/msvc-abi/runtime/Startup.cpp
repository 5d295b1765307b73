// The module start-up that the Visual C++ static runtime shares between
// programs and DLLs: the C++ dynamic initialisers, which the compiler puts
// between the .CRT$XCA and .CRT$XCZ markers, and atexit.
// atexit is defined here, so the C runtime's headers must not declare it as
// imported (a definition of an imported name would be exported).
#define _CRTIMP
#include "Startup.h"

extern "C" {
extern IMAGE_DOS_HEADER __ImageBase;

#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
__declspec(allocate(".CRT$XCA")) _PVFV __xc_a[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) _PVFV __xc_z[] = {nullptr};

_onexit_table_t qor_module_exit_table;

void qor_run_initialisers()
{
    for (_PVFV* entry = __xc_a; entry < __xc_z; ++entry)
        if (*entry != nullptr) (*entry)();
}

// A program's atexit functions run at exit, a DLL's when it is unloaded.
int __cdecl atexit(_PVFV function)
{
    if (GetModuleHandleW(nullptr) == reinterpret_cast<HMODULE>(&__ImageBase))
        return _crt_atexit(function);
    return _register_onexit_function(&qor_module_exit_table, reinterpret_cast<_onexit_t>(function));
}
}
