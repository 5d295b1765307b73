// The Visual C++ runtime's <vcruntime_exception.h>: std::exception as that
// runtime lays it out, its message copied and freed by vcruntime140's
// __std_exception_copy and __std_exception_destroy, so that exceptions thrown
// by one module are read and destroyed by another.
#pragma once

extern "C" {
struct __std_exception_data {
    const char* _What;
    bool _DoFree;
};
void __cdecl __std_exception_copy(const __std_exception_data* from, __std_exception_data* to);
void __cdecl __std_exception_destroy(__std_exception_data* data);
}

namespace std {
class exception {
public:
    exception() noexcept : _Data() {}
    explicit exception(const char* const message) noexcept : _Data()
    {
        const __std_exception_data init = {message, true};
        __std_exception_copy(&init, &_Data);
    }
    // A message of static storage, not copied.
    exception(const char* const message, int) noexcept : _Data() { _Data._What = message; }
    exception(const exception& other) noexcept : _Data()
    {
        __std_exception_copy(&other._Data, &_Data);
    }
    exception& operator=(const exception& other) noexcept
    {
        if (this == &other) return *this;
        __std_exception_destroy(&_Data);
        __std_exception_copy(&other._Data, &_Data);
        return *this;
    }
    virtual ~exception() noexcept { __std_exception_destroy(&_Data); }
    virtual const char* what() const { return _Data._What ? _Data._What : "Unknown exception"; }

private:
    __std_exception_data _Data;
};

class bad_exception : public exception {
public:
    bad_exception() noexcept : exception("bad exception", 1) {}
};

class bad_alloc : public exception {
public:
    bad_alloc() noexcept : exception("bad allocation", 1) {}

private:
    friend class bad_array_new_length;
    explicit bad_alloc(const char* const message) noexcept : exception(message, 1) {}
};

class bad_array_new_length : public bad_alloc {
public:
    bad_array_new_length() noexcept : bad_alloc("bad array new length") {}
};
} // namespace std
