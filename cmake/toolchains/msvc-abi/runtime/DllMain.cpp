// The DllMain of a DLL that has none of its own (the static runtime's stub):
// it accepts every notification.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
