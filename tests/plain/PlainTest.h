// A test harness without GoogleTest, for targets whose C++ library comes as
// headers only (the Microsoft-ABI build has no compiled iostreams for
// GoogleTest): named cases, checks that print the failing expression and its
// values, and a main that lists the cases (--list) or runs the ones named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace plain {

// A case runs run(index): one function can serve the rows of a table.
struct Case {
    std::string name;
    void (*run)(std::size_t index);
    std::size_t index;
};

// Every case of the program, in the order of definition.
std::vector<Case>& Cases();

struct Registration {
    Registration(const char* name, void (*run)(std::size_t)) { Cases().push_back({name, run, 0}); }
};

// Records a failure of the running case and prints it, with the traces in
// force.
void Fail(const char* file, int line, const std::string& what);

// A trace line printed with every failure while it lives.
class ScopedTrace {
public:
    ScopedTrace(const char* file, int line, const std::string& text);
    ~ScopedTrace();
    ScopedTrace(const ScopedTrace&) = delete;
    ScopedTrace& operator=(const ScopedTrace&) = delete;
};

// A value as the failure message shows it.
inline std::string Describe(const std::string& value) { return '"' + value + '"'; }
inline std::string Describe(const char* value)
{
    return value == nullptr ? std::string("(null)") : Describe(std::string(value));
}
inline std::string Describe(char* value) { return Describe(static_cast<const char*>(value)); }
inline std::string Describe(bool value) { return value ? "true" : "false"; }
inline std::string Describe(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
    return text;
}
inline std::string Describe(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(value),
                  static_cast<unsigned>(bits));
    return text;
}
template <class T> std::string Describe(const T& value)
{
    char text[64];
    if constexpr (std::is_enum_v<T>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else if constexpr (std::is_signed_v<T>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    } else if constexpr (std::is_function_v<T>) {
        std::snprintf(text, sizeof text, "(a function)");
    } else if constexpr (std::is_pointer_v<T>) {
        std::snprintf(text, sizeof text, "%p", static_cast<const void*>(value));
    } else {
        std::snprintf(text, sizeof text, "(a value of %zu bytes)", sizeof value);
    }
    return text;
}

// Each operand is evaluated once, as in GoogleTest.
// A value as a message shows it: text as it is, numbers as Describe gives them.
inline std::string Text(const std::string& value) { return value; }
inline std::string Text(const char* value) { return value == nullptr ? "(null)" : value; }
inline std::string Text(char* value) { return Text(static_cast<const char*>(value)); }
inline std::string Text(char value) { return std::string(1, value); }
template <class T> std::string Text(const T& value) { return Describe(value); }

// The failure of a check that statement throws Exception; empty when it does.
template <class Statement, class Exception>
std::string ThrowFailure(Statement statement, const char* text, const Exception*)
{
    try {
        statement();
    } catch (const Exception&) {
        return std::string();
    } catch (...) {
        return std::string(text) + " throws another exception";
    }
    return std::string(text) + " throws nothing";
}

template <class Statement> std::string NoThrowFailure(Statement statement, const char* text)
{
    try {
        statement();
    } catch (...) {
        return std::string(text) + " throws";
    }
    return std::string();
}

template <class A, class B>
void CheckEq(const char* file, int line, const char* expression, const A& a, const B& b)
{
    if (!(a == b))
        Fail(file, line, std::string(expression) + "\n    " + Describe(a) + "\n    " + Describe(b));
}
template <class A, class B>
void CheckNe(const char* file, int line, const char* expression, const A& a, const B& b)
{
    if (!(a != b))
        Fail(file, line, std::string(expression) + "\n    " + Describe(a) + "\n    " + Describe(b));
}

inline void CheckStrEq(const char* file, int line, const char* expression, const char* a,
                       const char* b)
{
    if (a != b && (a == nullptr || b == nullptr || std::strcmp(a, b) != 0))
        Fail(file, line, std::string(expression) + "\n    " + Describe(a) + "\n    " + Describe(b));
}

} // namespace plain

#define PLAIN_TEST(Suite, Name)                                                                    \
    static void Suite##_##Name(std::size_t);                                                       \
    static const plain::Registration Suite##_##Name##_registration(#Suite "." #Name,               \
                                                                   Suite##_##Name);                \
    static void Suite##_##Name(std::size_t)

#define CHECK(condition)                                                                           \
    ((condition) ? static_cast<void>(0) : plain::Fail(__FILE__, __LINE__, #condition))
#define CHECK_EQ(a, b) plain::CheckEq(__FILE__, __LINE__, #a " == " #b, (a), (b))
#define CHECK_NE(a, b) plain::CheckNe(__FILE__, __LINE__, #a " != " #b, (a), (b))
#define CHECK_STREQ(a, b) plain::CheckStrEq(__FILE__, __LINE__, #a " equals " #b, (a), (b))
#define CHECK_THROWS(statement, Exception)                                                         \
    do {                                                                                           \
        bool caught = false;                                                                       \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const Exception&) {                                                               \
            caught = true;                                                                         \
        }                                                                                          \
        if (!caught) plain::Fail(__FILE__, __LINE__, #statement " throws " #Exception);            \
    } while (false)
