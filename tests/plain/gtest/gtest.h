// The part of GoogleTest's interface that the notification and object-model
// tests use, over the plain harness: so that those very test sources run on
// a target where GoogleTest cannot be built (its streams need a compiled C++
// library). TEST and TEST_F cases, TEST_P cases over one
// INSTANTIATE_TEST_SUITE_P of ValuesIn, EXPECT_ and ASSERT_ checks with
// streamed messages, SCOPED_TRACE.
#pragma once
#pragma GCC system_header // like GoogleTest's own: its templates compare as written

#include <ios>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "PlainTest.h"

namespace testing {

// RunTest builds a new object of the derived class for each case it runs, so a fixture's members
// start fresh and are destroyed with the case. Its SetUp, TestBody and TearDown are then called
// through this base.
class Test {
public:
    virtual ~Test() = default;
    virtual void SetUp() {}
    virtual void TearDown() {}
    virtual void TestBody() = 0;
};

// Text streamed into a failure message.
class Message {
public:
    // Returns the object itself, so a chain of << adds to one text. It also works on the temporary
    // Message() that the check macros end in, and << binds tighter than =, so the whole chain is
    // built before AssertHelper's assignment reads it.
    template <class T> Message& operator<<(const T& value)
    {
        text_ += plain::Text(value);
        return *this;
    }
    // A stream manipulator (std::hexfloat) changes nothing: floats show in
    // decimal and hexadecimal anyway.
    Message& operator<<(std::ios_base& (*)(std::ios_base&)) { return *this; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// The result of a predicate-format function: success, or failure with the
// message streamed into it.
class AssertionResult {
public:
    explicit AssertionResult(bool success) : success_(success) {}
    // Being explicit, it applies by itself only in a condition such as an if or ?:, and a
    // comparison with a bool needs a cast, as in BoolFailure.
    explicit operator bool() const { return success_; }
    // Lets a format function write "return AssertionFailure() << text": the reference is to the
    // temporary, and the returned copy is made before that temporary ends.
    template <class T> AssertionResult& operator<<(const T& value)
    {
        message_ += plain::Text(value);
        return *this;
    }
    const std::string& message() const { return message_; }

private:
    bool success_;
    std::string message_;
};
inline AssertionResult AssertionSuccess() { return AssertionResult(true); }
inline AssertionResult AssertionFailure() { return AssertionResult(false); }

template <class T> std::string PrintToString(const T& value) { return plain::Text(value); }

// What the namer of an instantiation receives: a copy of the parameter and its position in the
// parameter list, counted from 0.
template <class T> struct TestParamInfo {
    T param;
    std::size_t index;
};

// Copies the elements, so the parameters do not depend on the container afterwards. The element
// type comes from the container's value_type, which a plain array does not have.
template <class Container> std::vector<typename Container::value_type> ValuesIn(const Container& c)
{
    return {c.begin(), c.end()};
}

} // namespace testing

namespace plain {
// The parameter of the TEST_P case running now.
template <class T> const T*& CurrentParam()
{
    // One pointer for each parameter type, not for each suite: suites with the same ParamType
    // share it, so ParamSuite::Run sets it anew before every case. It is returned by reference for
    // that assignment, and is null until the first one.
    static const T* param = nullptr;
    return param;
}
} // namespace plain

namespace testing {
template <class T> class TestWithParam : public Test {
public:
    using ParamType = T;
    // Follows the pointer without a check, so it may be called only while ParamSuite::Run is
    // running a case. The pointer is set before the fixture is built, so a constructor or SetUp
    // may call it too.
    const T& GetParam() const { return *plain::CurrentParam<T>(); }
};
} // namespace testing

namespace plain {

// Reports a failure with the message streamed after the check.
struct AssertHelper {
    const char* file;
    int line;
    std::string what;
    // Assignment is used because its low precedence lets the test stream a message after the
    // macro. It returns void so that the ASSERT_ macros can put "return" in front of it in a
    // function that returns nothing.
    void operator=(const testing::Message& message) const
    {
        Fail(file, line, message.str().empty() ? what : what + "\n    " + message.str());
    }
};

// Like the other ...Failure functions, returns an empty text when the check holds and the report
// otherwise. The operands arrive as arguments, so each expression is evaluated once although it is
// both compared and printed. For EXPECT_EQ(n, 3) the report starts with "n == 3", then gives each
// value on a line of its own. A NaN equals nothing, itself included, so it fails here.
template <class A, class B>
std::string EqFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA == valueB) return std::string();
    return std::string(a) + " == " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
// Uses the operands' own !=, not a negated ==, so a type compared here must have that operator. A
// NaN passes against any number.
template <class A, class B>
std::string NeFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA != valueB) return std::string();
    return std::string(a) + " != " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
// The ordering checks apply the very operator they name instead of negating the opposite one. With
// a NaN operand each of the four is false, so each of them fails.
template <class A, class B>
std::string LtFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA < valueB) return std::string();
    return std::string(a) + " < " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
template <class A, class B>
std::string LeFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA <= valueB) return std::string();
    return std::string(a) + " <= " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
template <class A, class B>
std::string GtFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA > valueB) return std::string();
    return std::string(a) + " > " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
template <class A, class B>
std::string GeFailure(const char* a, const char* b, const A& valueA, const B& valueB)
{
    if (valueA >= valueB) return std::string();
    return std::string(a) + " >= " + b + "\n    " + Describe(valueA) + "\n    " + Describe(valueB);
}
// Subtracts the smaller value from the larger, so the difference needs no absolute value. The
// bound is inclusive: 1.0 and 1.25 with tolerance 0.25 differ by exactly 0.25 and pass. A NaN
// makes the last comparison false and so fails.
inline std::string NearFailure(const char* a, const char* b, double valueA, double valueB,
                               double tolerance)
{
    const double difference = valueA > valueB ? valueA - valueB : valueB - valueA;
    if (difference <= tolerance) return std::string();
    return std::string(a) + " near " + b + "\n    " + Describe(valueA) + "\n    " +
           Describe(valueB) + "\n    tolerance " + Describe(tolerance);
}
// The format function's own message is the whole report; no expression text is added to it.
inline std::string ResultFailure(const testing::AssertionResult& result)
{
    return result ? std::string() : result.message();
}

// A condition as EXPECT_TRUE takes it: an AssertionResult as it is, any
// other value converted to bool.
inline const testing::AssertionResult& AsCondition(const testing::AssertionResult& result)
{
    return result;
}
// An AssertionResult matches the overload above equally well, and a non-template wins such a tie,
// so only other types come here. The cast also accepts types whose conversion to bool is explicit,
// such as smart pointers.
template <class T> bool AsCondition(const T& value) { return static_cast<bool>(value); }

// GTEST_SKIP(): the case ends here and counts as skipped.
void Skip(const std::string& why);
// Returns void for the same reason as AssertHelper: GTEST_SKIP() puts "return" in front of the
// assignment.
struct Skipper {
    void operator=(const testing::Message& message) const { Skip(message.str()); }
};

inline std::string StrEqFailure(const char* a, const char* b, const char* valueA,
                                const char* valueB)
{
    // Equal pointers, two nulls included, count as equal without reading the text. strcmp must not
    // be given a null, so one null against a string is a failure decided before the call.
    if (valueA == valueB ||
        (valueA != nullptr && valueB != nullptr && std::strcmp(valueA, valueB) == 0))
        return std::string();
    return std::string(a) + " equals " + b + "\n    " + Describe(valueA) + "\n    " +
           Describe(valueB);
}
// The text states the expectation that did not hold, not the value found: EXPECT_FALSE(done) with
// done true reports "done is false".
inline std::string BoolFailure(bool value, bool expected, const char* text)
{
    return value == expected ? std::string()
                             : std::string(text) + (expected ? " is true" : " is false");
}
// EXPECT_TRUE of an AssertionResult reports its message.
inline std::string BoolFailure(const testing::AssertionResult& result, bool expected,
                               const char* text)
{
    if (static_cast<bool>(result) == expected) return std::string();
    return std::string(text) + (expected ? " is true" : " is false") + "\n    " + result.message();
}

// The unused index gives this the signature that ParamSuite::Test::run stores, so one kind of
// function pointer serves for all cases.
template <class T> void RunTest(std::size_t)
{
    T test;
    testing::Test& base = test; // SetUp and TearDown may be protected in T
    base.SetUp();
    // A failing ASSERT_ returns only from the function it stands in, so TearDown still follows a
    // body cut short that way. An exception leaves this function at once and skips TearDown, while
    // the fixture's destructor still runs.
    base.TestBody();
    base.TearDown();
}

// The TEST_P cases of the fixture Suite and the parameters of its one
// instantiation; case index i runs test i / params.size() on parameter
// i % params.size().
template <class Suite> struct ParamSuite {
    struct Test {
        std::string name;
        void (*run)(std::size_t);
    };
    // A static inside the function is built on first use, so the registration objects can add to
    // it during static initialization whatever order they run in.
    static std::vector<Test>& Tests()
    {
        static std::vector<Test> tests;
        return tests;
    }
    // Filled by Instantiation. Run divides by its size and hands out pointers into it, so it must
    // not change once the cases are registered; a second instantiation of the suite would replace
    // the list that earlier indices were computed from.
    static std::vector<typename Suite::ParamType>& Params()
    {
        static std::vector<typename Suite::ParamType> params;
        return params;
    }
    static void Run(std::size_t index)
    {
        // Cannot be zero here: Instantiation registers a case only inside its loop over the
        // parameters.
        const std::size_t count = Params().size();
        // With 3 parameters, index 7 picks parameter 7 % 3 = 1 and test 7 / 3 = 2. The parameter
        // must be in place before the test runs, since building the fixture may already read it.
        CurrentParam<typename Suite::ParamType>() = &Params()[index % count];
        Tests()[index / count].run(0);
    }
};

// Only notes the test in its suite's list; Instantiation turns the list into cases, so a TEST_P
// whose suite is not instantiated runs nothing. The unnamed pointer is null and carries just the
// type, because a constructor's template arguments can only be deduced.
struct ParamTestRegistration {
    template <class Suite>
    ParamTestRegistration(const Suite*, const char* name, void (*run)(std::size_t))
    {
        ParamSuite<Suite>::Tests().push_back({name, run});
    }
};

// Registers each TEST_P case of Suite on each parameter, named as
// GoogleTest names them: Prefix/Suite.Name/ParamName. The cases of the
// fixture come before its instantiation in the source, so they are known.
struct Instantiation {
    template <class Suite, class Namer>
    Instantiation(const Suite*, const char* prefix, const char* suite,
                  std::vector<typename Suite::ParamType> params, Namer namer)
    {
        using Tests = ParamSuite<Suite>;
        // Stored first, because the loops below take the names, the count and the indices from the
        // stored list.
        Tests::Params() = std::move(params);
        for (std::size_t t = 0; t < Tests::Tests().size(); ++t) {
            for (std::size_t p = 0; p < Tests::Params().size(); ++p) {
                const testing::TestParamInfo<typename Suite::ParamType> info{Tests::Params()[p], p};
                // The index is the inverse of the split in Run: test 2 on parameter 1 of 3 gets 2
                // * 3 + 1 = 7. An empty parameter list registers no case.
                Cases().push_back({std::string(prefix) + "/" + suite + "." +
                                       Tests::Tests()[t].name + "/" + namer(info),
                                   Tests::Run, t * Tests::Params().size() + p});
            }
        }
    }
};

// A success needs no report: what follows SUCCEED() is dropped.
struct Success {
    void operator=(const testing::Message&) const {}
};

} // namespace plain

// TEST(A, B) gives the class A_B_Test, so two cases of the same suite and name in one scope do not
// compile.
#define QOR_GTEST_CLASS_(Suite, Name) Suite##_##Name##_Test
// The macro ends in the head of TestBody, so the braces after it in the test source become the
// body. The static object registers the case as "Suite.Name" when the program starts.
#define QOR_GTEST_(Suite, Name, Base)                                                              \
    class QOR_GTEST_CLASS_(Suite, Name) : public Base {                                            \
    public:                                                                                        \
        void TestBody() override;                                                                  \
    };                                                                                             \
    static const plain::Registration Suite##_##Name##_registration(                                \
        #Suite "." #Name, plain::RunTest<QOR_GTEST_CLASS_(Suite, Name)>);                          \
    void QOR_GTEST_CLASS_(Suite, Name)::TestBody()
#define TEST(Suite, Name) QOR_GTEST_(Suite, Name, ::testing::Test)
#define TEST_F(Fixture, Name) QOR_GTEST_(Fixture, Name, Fixture)
// Differs from TEST_F in its registration: the test goes into the list of ParamSuite<Fixture> and
// not straight into the cases.
#define TEST_P(Fixture, Name)                                                                      \
    class QOR_GTEST_CLASS_(Fixture, Name) : public Fixture {                                       \
    public:                                                                                        \
        void TestBody() override;                                                                  \
    };                                                                                             \
    static const plain::ParamTestRegistration Fixture##_##Name##_registration(                     \
        static_cast<const Fixture*>(nullptr), #Name,                                               \
        plain::RunTest<QOR_GTEST_CLASS_(Fixture, Name)>);                                          \
    void QOR_GTEST_CLASS_(Fixture, Name)::TestBody()
// The preprocessor splits arguments at commas outside parentheses, braces notwithstanding, so a
// values or namer expression with such a comma needs parentheses around it.
#define INSTANTIATE_TEST_SUITE_P(Prefix, Fixture, values, namer)                                   \
    static const plain::Instantiation Prefix##_##Fixture##_instantiation(                          \
        static_cast<const Fixture*>(nullptr), #Prefix, #Fixture, values, namer)

// failure: an expression giving the failure's text, empty when the check holds.
#define QOR_GTEST_CHECK_(failure, on_failure)                                                      \
    if (const std::string qor_failure = (failure); qor_failure.empty())                            \
        ;                                                                                          \
    else                                                                                           \
        on_failure plain::AssertHelper{__FILE__, __LINE__, qor_failure} = ::testing::Message()

// The empty last argument leaves nothing in front of the report, so the test goes on after a
// failure. Text streamed after the macro lands in the else branch and is evaluated only when the
// check fails.
#define EXPECT_EQ(a, b) QOR_GTEST_CHECK_(plain::EqFailure(#a, #b, (a), (b)), )
#define EXPECT_NE(a, b) QOR_GTEST_CHECK_(plain::NeFailure(#a, #b, (a), (b)), )
#define EXPECT_LT(a, b) QOR_GTEST_CHECK_(plain::LtFailure(#a, #b, (a), (b)), )
#define EXPECT_LE(a, b) QOR_GTEST_CHECK_(plain::LeFailure(#a, #b, (a), (b)), )
#define EXPECT_GT(a, b) QOR_GTEST_CHECK_(plain::GtFailure(#a, #b, (a), (b)), )
#define EXPECT_GE(a, b) QOR_GTEST_CHECK_(plain::GeFailure(#a, #b, (a), (b)), )
#define EXPECT_NEAR(a, b, tolerance)                                                               \
    QOR_GTEST_CHECK_(plain::NearFailure(#a, #b, (a), (b), (tolerance)), )
// Passing "return" makes a failure leave the current function, so the ASSERT_ macros fit only
// where a plain return is allowed. In a helper function they end the helper, not the test that
// called it.
#define ASSERT_LT(a, b) QOR_GTEST_CHECK_(plain::LtFailure(#a, #b, (a), (b)), return )
#define ASSERT_LE(a, b) QOR_GTEST_CHECK_(plain::LeFailure(#a, #b, (a), (b)), return )
#define ASSERT_GE(a, b) QOR_GTEST_CHECK_(plain::GeFailure(#a, #b, (a), (b)), return )
// format is called with the two source texts and then the two values, and must return an
// AssertionResult.
#define EXPECT_PRED_FORMAT2(format, a, b)                                                          \
    QOR_GTEST_CHECK_(plain::ResultFailure(format(#a, #b, (a), (b))), )
#define ASSERT_PRED_FORMAT2(format, a, b)                                                          \
    QOR_GTEST_CHECK_(plain::ResultFailure(format(#a, #b, (a), (b))), return )
#define GTEST_SKIP() return plain::Skipper{} = ::testing::Message()
// Compares the characters; EXPECT_EQ on two const char* would compare the addresses.
#define EXPECT_STREQ(a, b) QOR_GTEST_CHECK_(plain::StrEqFailure(#a, #b, (a), (b)), )
#define EXPECT_TRUE(c) QOR_GTEST_CHECK_(plain::BoolFailure(plain::AsCondition(c), true, #c), )
#define EXPECT_FALSE(c) QOR_GTEST_CHECK_(plain::BoolFailure(plain::AsCondition(c), false, #c), )
#define ASSERT_EQ(a, b) QOR_GTEST_CHECK_(plain::EqFailure(#a, #b, (a), (b)), return )
#define ASSERT_NE(a, b) QOR_GTEST_CHECK_(plain::NeFailure(#a, #b, (a), (b)), return )
#define ASSERT_TRUE(c)                                                                             \
    QOR_GTEST_CHECK_(plain::BoolFailure(plain::AsCondition(c), true, #c), return )
#define ASSERT_FALSE(c)                                                                            \
    QOR_GTEST_CHECK_(plain::BoolFailure(plain::AsCondition(c), false, #c), return )

// The statement runs inside a lambda that captures by reference, so it can change the test's
// variables, but a return in it leaves only the lambda. The null pointer carries the expected
// type.
#define EXPECT_THROW(statement, Exception)                                                         \
    QOR_GTEST_CHECK_(plain::ThrowFailure([&] { statement; }, #statement,                           \
                                         static_cast<const Exception*>(nullptr)), )
#define EXPECT_NO_THROW(statement)                                                                 \
    QOR_GTEST_CHECK_(plain::NoThrowFailure([&] { statement; }, #statement), )

#define SUCCEED() plain::Success{} = ::testing::Message()

// ## pastes its operands unexpanded, so __LINE__ has to pass through another macro first to become
// a number. Each trace is thus named after its line, and several can stand in one scope.
#define QOR_GTEST_CAT_(a, b) a##b
#define QOR_GTEST_TRACE_(line, message)                                                            \
    const plain::ScopedTrace QOR_GTEST_CAT_(qor_trace_, line)(__FILE__, line, plain::Text(message))
// Declares a named local object, so the trace lasts until the end of the enclosing block.
#define SCOPED_TRACE(message) QOR_GTEST_TRACE_(__LINE__, message)
