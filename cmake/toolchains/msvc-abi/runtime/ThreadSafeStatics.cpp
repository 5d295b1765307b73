// What the Visual C++ static runtime supplies for thread-safe initialisation
// of function-local statics, and the module's thread-local storage directory
// that the per-thread epoch needs.
//
// The compiler's guard protocol: a guard is 0 before initialisation, -1 while
// one thread initialises, then the global epoch at the time it finished. A
// thread whose own epoch is not older than a guard skips the call.
#include <limits.h>
#include <windows.h>

extern "C" {
int _Init_global_epoch = INT_MIN;
__declspec(thread) int _Init_thread_epoch = INT_MIN;
}

namespace {
SRWLOCK guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE guardDone = CONDITION_VARIABLE_INIT;
} // namespace

extern "C" void __cdecl _Init_thread_header(int* guard)
{
    AcquireSRWLockExclusive(&guardLock);
    if (*guard == 0) {
        *guard = -1; // this thread initialises
    } else {
        while (*guard == -1)
            SleepConditionVariableSRW(&guardDone, &guardLock, INFINITE, 0);
        _Init_thread_epoch = _Init_global_epoch;
    }
    ReleaseSRWLockExclusive(&guardLock);
}

extern "C" void __cdecl _Init_thread_footer(int* guard)
{
    AcquireSRWLockExclusive(&guardLock);
    ++_Init_global_epoch;
    *guard = _Init_global_epoch;
    _Init_thread_epoch = _Init_global_epoch;
    ReleaseSRWLockExclusive(&guardLock);
    WakeAllConditionVariable(&guardDone);
}

// The initialiser threw: the next caller tries again.
extern "C" void __cdecl _Init_thread_abort(int* guard)
{
    AcquireSRWLockExclusive(&guardLock);
    *guard = 0;
    ReleaseSRWLockExclusive(&guardLock);
    WakeAllConditionVariable(&guardDone);
}

// The thread-local storage directory: the linker orders the sections .tls,
// .tls$ (where the compiler puts thread-local variables) and .tls$ZZZ, so the
// variables lie between _tls_start and _tls_end; the loader reads _tls_used.
extern "C" {
ULONG _tls_index = 0;
#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLZ", read)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK __xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK __xl_z = nullptr;
extern const IMAGE_TLS_DIRECTORY64 _tls_used = {reinterpret_cast<ULONGLONG>(&_tls_start),
                                                reinterpret_cast<ULONGLONG>(&_tls_end),
                                                reinterpret_cast<ULONGLONG>(&_tls_index),
                                                reinterpret_cast<ULONGLONG>(&__xl_a + 1),
                                                0,
                                                0};
}
