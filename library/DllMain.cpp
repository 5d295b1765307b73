// Windows entry point: the library needs no per-thread attach or detach
// notifications, so it turns them off on process attach. Nothing else runs at
// load: there are no static initialisers.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
