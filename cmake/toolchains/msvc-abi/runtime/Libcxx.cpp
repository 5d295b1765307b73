// The few compiled parts of libc++ that the project's code reaches, written
// over the Win32 API (libc++ is used from its headers only: Debian ships no
// libc++ built for Windows).
#include <windows.h>

#include "LibcxxVersion.h"

#include <stdio.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

_LIBCPP_BEGIN_NAMESPACE_STD

// One instantiation of the strings libc++ declares as extern templates.
template class basic_string<char>;
template class basic_string<wchar_t>;
template string operator+<char, char_traits<char>, allocator<char>>(const char*, const string&);

// The decimal forms of integers: printf's %d family is exact for them.
namespace {
template <class T> string Decimal(const char* format, T value)
{
    char text[24];
    const int length = snprintf(text, sizeof text, format, value);
    return string(text, static_cast<size_t>(length));
}
} // namespace
string to_string(int value) { return Decimal("%d", value); }
string to_string(unsigned value) { return Decimal("%u", value); }
string to_string(long value) { return Decimal("%ld", value); }
string to_string(unsigned long value) { return Decimal("%lu", value); }
string to_string(long long value) { return Decimal("%lld", value); }
string to_string(unsigned long long value) { return Decimal("%llu", value); }

// std::mutex is a slim reader/writer lock (zero-initialised: SRWLOCK_INIT).
void mutex::lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&__m_)); }
bool mutex::try_lock() noexcept
{
    return TryAcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&__m_)) != 0;
}
void mutex::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&__m_)); }

// std::recursive_mutex is a critical section, which is re-entrant.
static_assert(sizeof(__libcpp_recursive_mutex_t) >= sizeof(CRITICAL_SECTION), "room for the lock");
recursive_mutex::recursive_mutex()
{
    InitializeCriticalSection(reinterpret_cast<LPCRITICAL_SECTION>(&__m_));
}
recursive_mutex::~recursive_mutex()
{
    DeleteCriticalSection(reinterpret_cast<LPCRITICAL_SECTION>(&__m_));
}
void recursive_mutex::lock() { EnterCriticalSection(reinterpret_cast<LPCRITICAL_SECTION>(&__m_)); }
bool recursive_mutex::try_lock() noexcept
{
    return TryEnterCriticalSection(reinterpret_cast<LPCRITICAL_SECTION>(&__m_)) != 0;
}
void recursive_mutex::unlock() noexcept
{
    LeaveCriticalSection(reinterpret_cast<LPCRITICAL_SECTION>(&__m_));
}

// The bucket counts of the unordered containers: the smallest prime >= n.
size_t __next_prime(size_t n)
{
    if (n <= 2) return 2;
    if (n > SIZE_MAX - 64) throw overflow_error("__next_prime overflow");
    for (size_t candidate = n | 1;; candidate += 2) {
        bool prime = true;
        for (size_t divisor = 3; divisor <= candidate / divisor; divisor += 2) {
            if (candidate % divisor == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return candidate;
    }
}

_LIBCPP_END_NAMESPACE_STD

// The parts of a Windows path that path's inline members (operator/=,
// is_absolute, has_filename) ask for, as libc++'s path parser finds them:
// the root name is a drive "X:" or a server "\\name" (two separators, then
// a name); the root directory is the separator after it; the file name is
// what follows the last separator after the root name.
_LIBCPP_BEGIN_NAMESPACE_FILESYSTEM
namespace {
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t RootNameLength(const wstring& p)
{
    const auto letter = [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    };
    if (p.size() >= 2 && letter(p[0]) && p[1] == L':') return 2;
    if (p.size() < 3 || !IsSeparator(p[0]) || !IsSeparator(p[1]) || IsSeparator(p[2])) return 0;
    size_t end = 3;
    while (end < p.size() && !IsSeparator(p[end]))
        ++end;
    return end;
}
} // namespace

path::__string_view path::__root_name() const
{
    return __string_view(__pn_).substr(0, RootNameLength(__pn_));
}

path::__string_view path::__root_directory() const
{
    const size_t root = RootNameLength(__pn_);
    if (root == __pn_.size() || !IsSeparator(__pn_[root])) return {};
    return __pn_[root] == L'\\' ? L"\\" : L"/";
}

path::__string_view path::__filename() const
{
    const size_t root = RootNameLength(__pn_);
    size_t start = __pn_.size();
    while (start > root && !IsSeparator(__pn_[start - 1]))
        --start;
    return __string_view(__pn_).substr(start);
}
_LIBCPP_END_NAMESPACE_FILESYSTEM

// The standard exceptions carry their message in std::exception here.
std::logic_error::logic_error(const std::string& message) : exception(message.c_str()) {}
std::runtime_error::runtime_error(const std::string& message) : exception(message.c_str()) {}
