// The compiled part of libc++'s std::thread, over the Win32 API: threads are
// _beginthreadex threads, the per-thread data of <thread> lives in fiber-local
// storage (whose callback frees it when the thread ends).
#include <process.h>
#include <windows.h>

#include "LibcxxVersion.h"

#include <stdexcept>
#include <thread>

_LIBCPP_BEGIN_NAMESPACE_STD

// libc++ reports failed thread calls as std::system_error, whose error
// categories are compiled code too: here they are its base,
// std::runtime_error, with the same message.
void __throw_system_error(int, const char* what) { throw runtime_error(what); }

namespace {
struct Start {
    void* (*function)(void*);
    void* argument;
};

unsigned __stdcall RunThread(void* start)
{
    const Start copy = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    copy.function(copy.argument);
    return 0;
}
} // namespace

int __libcpp_thread_create(__libcpp_thread_t* thread, void* (*function)(void*), void* argument)
{
    Start* start = new Start{function, argument};
    const uintptr_t handle = _beginthreadex(nullptr, 0, RunThread, start, 0, nullptr);
    if (handle == 0) {
        delete start;
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *thread = reinterpret_cast<__libcpp_thread_t>(handle);
    return 0;
}

bool __libcpp_thread_isnull(const __libcpp_thread_t* thread) { return *thread == nullptr; }

void __libcpp_thread_yield() { SwitchToThread(); }

int __libcpp_tls_create(__libcpp_tls_key* key, void(_LIBCPP_TLS_DESTRUCTOR_CC* atExit)(void*))
{
    const DWORD index = FlsAlloc(atExit);
    if (index == FLS_OUT_OF_INDEXES) return ERROR_NO_MORE_ITEMS;
    *key = static_cast<__libcpp_tls_key>(index);
    return 0;
}

void* __libcpp_tls_get(__libcpp_tls_key key) { return FlsGetValue(static_cast<DWORD>(key)); }

int __libcpp_tls_set(__libcpp_tls_key key, void* value)
{
    return FlsSetValue(static_cast<DWORD>(key), value) ? 0 : static_cast<int>(GetLastError());
}

// Nothing is kept per thread beyond the structure itself: no
// notify_all_at_thread_exit or promise set at thread exit is used.
__thread_struct::__thread_struct() : __p_(nullptr) {}
__thread_struct::~__thread_struct() {}

__thread_specific_ptr<__thread_struct>& __thread_local_data()
{
    static __thread_specific_ptr<__thread_struct> data;
    return data;
}

thread::~thread()
{
    if (!__libcpp_thread_isnull(&__t_)) terminate();
}

void thread::join()
{
    if (__libcpp_thread_isnull(&__t_)) __throw_system_error(EINVAL, "thread::join failed");
    WaitForSingleObjectEx(__t_, INFINITE, FALSE);
    CloseHandle(__t_);
    __t_ = _LIBCPP_NULL_THREAD;
}

void thread::detach()
{
    if (__libcpp_thread_isnull(&__t_)) __throw_system_error(EINVAL, "thread::detach failed");
    CloseHandle(__t_);
    __t_ = _LIBCPP_NULL_THREAD;
}

_LIBCPP_END_NAMESPACE_STD

// std::terminate is the Universal CRT's terminate, which calls the handler
// that set_terminate installed (by default abort). Wine's eh.h declares it
// in C++ linkage; ucrtbase exports it by its C name.
[[noreturn]] extern "C" __declspec(dllimport) void __cdecl qor_crt_terminate() __asm__("terminate");
void std::terminate() noexcept { qor_crt_terminate(); }
