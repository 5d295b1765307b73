#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <locale.h>
#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

// Written into outputs beforehand, to see which ones a call leaves alone.
constexpr float kUntouched = -7.25f;

// Every component with exactly the expected bits (a NaN only matches the same NaN).
::testing::AssertionResult SameFloats(const std::vector<float>& actual,
                                      const std::vector<float>& expected)
{
    using testing_support::Bits;
    using testing_support::Show;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (Bits(actual[i]) != Bits(expected[i]))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << Show(actual[i]) << " vs " << Show(expected[i]);
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* text;
    int result;
    std::vector<float> values; // kUntouched where nothing is written
};

TEST(sscanfScalar, ReadsOneFloat)
{
    const Case cases[] = {
        {"0.5", 1, {0.5f}},           {"  -2.25e1xyz", 1, {-22.5f}},
        {"abc", 0, {kUntouched}},     {"", -1, {kUntouched}},
        {" \t\n ", -1, {kUntouched}}, {"0,5", 1, {0.0f}}, // the "C" decimal point only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float value = kUntouched;
        EXPECT_EQ(sscanfScalar(c.text, &value), c.result);
        EXPECT_TRUE(SameFloats({value}, c.values));
    }
}

TEST(sscanfVector, ReadsBlankOrCommaSeparatedComponents)
{
    const Case cases[] = {
        {"1 2 3", 3, {1, 2, 3}},
        {"1\t2\n3", 3, {1, 2, 3}},
        {"  0.1   0.2 0.3  ", 3, {0.1f, 0.2f, 0.3f}},
        {"1,2,3", 3, {1, 2, 3}},
        {"1, 2,\t3", 3, {1, 2, 3}},
        // The first attempt stores 1 and stops at the comma, the second at the blank.
        {"1 ,2,3", 1, {1, kUntouched, kUntouched}},
        // The first stores 1 and 2 and gives 2; the second stores 1 and gives 1.
        {"1 2", 1, {1, 2, kUntouched}},
        {"1,2", 2, {1, 2, kUntouched}},
        {"x 2 3", 0, {kUntouched, kUntouched, kUntouched}},
        {"", -1, {kUntouched, kUntouched, kUntouched}},
        {"   ", -1, {kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float x = kUntouched, y = kUntouched, z = kUntouched;
        EXPECT_EQ(sscanfVector(c.text, &x, &y, &z), c.result);
        EXPECT_TRUE(SameFloats({x, y, z}, c.values));
    }
}

TEST(sscanfColor, ReadsBlankOrCommaSeparatedComponents)
{
    const Case cases[] = {
        {"0.1 0.2 0.3 0.4", 4, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"0.1,0.2, 0.3,0.4", 4, {0.1f, 0.2f, 0.3f, 0.4f}},
        // Three of four: the comma attempt runs, stores r again and gives 1.
        {"1 2 3", 1, {1, 2, 3, kUntouched}},
        {"1,2,3", 3, {1, 2, 3, kUntouched}},
        {"", -1, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float r = kUntouched, g = kUntouched, b = kUntouched, a = kUntouched;
        EXPECT_EQ(sscanfColor(c.text, &r, &g, &b, &a), c.result);
        EXPECT_TRUE(SameFloats({r, g, b, a}, c.values));
    }
}

TEST(TextReaders, NullTextReadsAsEmpty)
{
    float v[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(sscanfScalar(nullptr, &v[0]), -1);
    EXPECT_EQ(sscanfVector(nullptr, &v[0], &v[1], &v[2]), -1);
    EXPECT_EQ(sscanfColor(nullptr, &v[0], &v[1], &v[2], &v[3]), -1);
    EXPECT_TRUE(
        SameFloats({v[0], v[1], v[2], v[3]}, {kUntouched, kUntouched, kUntouched, kUntouched}));
}

// A null output stops each scan before its component: the result counts the
// components stored before it, or is -1 when the text ends first.
TEST(TextReaders, NullOutputStopsTheScanBeforeItsComponent)
{
    struct NullCase {
        const char* text;
        int nullAt; // index of the null output
        int result;
        std::vector<float> values;
    };
    const NullCase vectorCases[] = {
        {"1 2 3", 1, 1, {1, kUntouched, kUntouched}},
        {"1 2 3", 2, 1, {1, 2, kUntouched}}, // the comma attempt gives 1
        {"1,2,3", 2, 2, {1, 2, kUntouched}},
        {"1 2 3", 0, 0, {kUntouched, kUntouched, kUntouched}},
        {"", 0, -1, {kUntouched, kUntouched, kUntouched}},
        {"  ", 1, -1, {kUntouched, kUntouched, kUntouched}},
        {"abc", 0, 0, {kUntouched, kUntouched, kUntouched}},
    };
    for (const NullCase& c : vectorCases) {
        SCOPED_TRACE(::testing::Message() << "vector \"" << c.text << "\" null at " << c.nullAt);
        float v[3] = {kUntouched, kUntouched, kUntouched};
        float* out[3] = {&v[0], &v[1], &v[2]};
        out[c.nullAt] = nullptr;
        EXPECT_EQ(sscanfVector(c.text, out[0], out[1], out[2]), c.result);
        EXPECT_TRUE(SameFloats({v[0], v[1], v[2]}, c.values));
    }
    const NullCase colorCases[] = {
        {"1 2 3 4", 3, 1, {1, 2, 3, kUntouched}},
        {"1,2,3,4", 3, 3, {1, 2, 3, kUntouched}},
        {"1 2 3 4", 0, 0, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const NullCase& c : colorCases) {
        SCOPED_TRACE(::testing::Message() << "colour \"" << c.text << "\" null at " << c.nullAt);
        float v[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        float* out[4] = {&v[0], &v[1], &v[2], &v[3]};
        out[c.nullAt] = nullptr;
        EXPECT_EQ(sscanfColor(c.text, out[0], out[1], out[2], out[3]), c.result);
        EXPECT_TRUE(SameFloats({v[0], v[1], v[2], v[3]}, c.values));
    }
    EXPECT_EQ(sscanfScalar("0.5", nullptr), 0);
    EXPECT_EQ(sscanfScalar(" ", nullptr), -1);
}

#if defined(_WIN32)

bool HasCommaDecimal(const char* name)
{
    const _locale_t loc = _create_locale(LC_NUMERIC, name);
    if (loc == nullptr) return false;
    const bool comma = _atof_l("0,5", loc) == 0.5;
    _free_locale(loc);
    return comma;
}

// A numeric locale whose decimal separator is a comma; empty when there is none.
class CommaLocale {
public:
    static const std::string& Name()
    {
        static const std::string name = Find();
        return name;
    }

private:
    static std::string Find()
    {
        for (const char* name : {"de-DE", "German_Germany.1252", "fr-FR", "French_France.1252"}) {
            if (HasCommaDecimal(name)) return name;
        }
        return {};
    }
};

#else

bool HasCommaDecimal(const char* name)
{
    const locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return false;
    const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, loc), ",") == 0;
    freelocale(loc);
    return comma;
}

// A numeric locale whose decimal separator is a comma: an installed one, or
// de_DE.UTF-8 generated by localedef into a temporary folder that LOCPATH
// then names. Empty when neither is possible. Made once per test program,
// before any thread starts; the folder is removed at exit.
class CommaLocale {
public:
    static const std::string& Name()
    {
        static const CommaLocale instance;
        return instance.name_;
    }

private:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "fr_FR", "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8"}) {
            if (HasCommaDecimal(name)) {
                name_ = name;
                return;
            }
        }
        Generate();
    }

    void Generate()
    {
        std::string folder =
            (std::filesystem::temp_directory_path() / "qor-locale-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        setenv("LOCPATH", folder.c_str(), 1);
        if (HasCommaDecimal("de_DE.UTF-8")) name_ = "de_DE.UTF-8";
    }

    ~CommaLocale()
    {
        if (folder_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string name_;
    std::string folder_;
};

#endif

// The locale tests; skipped only when no comma-decimal locale can be had.
class TextReadersInLocales : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (CommaLocale::Name().empty())
            GTEST_SKIP() << "no comma-decimal locale is installed, nor could one be generated";
    }
};

// Restores the global numeric locale when a test ends.
class GlobalNumericLocale {
public:
    GlobalNumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~GlobalNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(TextReadersInLocales, ReadPointDecimalsUnderACommaLocale)
{
    const GlobalNumericLocale restore;
    const char* set = std::setlocale(LC_NUMERIC, CommaLocale::Name().c_str());
    ASSERT_NE(set, nullptr);
    const std::string name = set;
    // The locale is in force: a bare scan reads the comma as the decimal point.
    float check = 0.0f;
    ASSERT_EQ(std::sscanf("0,5", "%f", &check), 1);
    ASSERT_EQ(check, 0.5f);

    float x = kUntouched, y = kUntouched, z = kUntouched;
    EXPECT_EQ(sscanfVector("0.1 0.2 0.3", &x, &y, &z), 3);
    EXPECT_TRUE(SameFloats({x, y, z}, {0.1f, 0.2f, 0.3f}));
    float r, g, b, a;
    EXPECT_EQ(sscanfColor("0.1,0.2,0.3,0.4", &r, &g, &b, &a), 4);
    EXPECT_TRUE(SameFloats({r, g, b, a}, {0.1f, 0.2f, 0.3f, 0.4f}));
    float s = kUntouched;
    EXPECT_EQ(sscanfScalar("2.5", &s), 1);
    EXPECT_EQ(s, 2.5f);

    // The process's locale is still the comma locale.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), name);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

#if !defined(_WIN32)
TEST_F(TextReadersInLocales, RestoreTheCallingThreadsOwnLocale)
{
    const locale_t comma =
        newlocale(LC_ALL_MASK, CommaLocale::Name().c_str(), static_cast<locale_t>(0));
    ASSERT_NE(comma, static_cast<locale_t>(0));
    const locale_t before = uselocale(comma);

    float x = kUntouched, y = kUntouched, z = kUntouched;
    EXPECT_EQ(sscanfVector("0.1 0.2 0.3", &x, &y, &z), 3);
    EXPECT_TRUE(SameFloats({x, y, z}, {0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), comma);

    uselocale(before);
    freelocale(comma);
}
#endif

TEST_F(TextReadersInLocales, ThreadsParseWhileTheGlobalNumericLocaleChanges)
{
    const GlobalNumericLocale restore;
    const std::string name = CommaLocale::Name();
    std::atomic<bool> stop{false};
    std::atomic<int> switches{0};
    std::thread switcher([&] {
        while (!stop.load()) {
            std::setlocale(LC_NUMERIC, name.c_str());
            std::setlocale(LC_NUMERIC, "C");
            switches.fetch_add(1);
        }
    });

    constexpr int kThreads = 4;
    constexpr int kIterations = 20000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> parsers;
    for (int t = 0; t < kThreads; ++t) {
        parsers.emplace_back([&] {
            for (int i = 0; i < kIterations; ++i) {
                float x = 0, y = 0, z = 0, r = 0, g = 0, b = 0, a = 0, s = 0;
                const bool right = sscanfVector("0.1 0.2 0.3", &x, &y, &z) == 3 && x == 0.1f &&
                                   y == 0.2f && z == 0.3f &&
                                   sscanfColor("1.5,2.25, 3.125,0.5", &r, &g, &b, &a) == 4 &&
                                   r == 1.5f && g == 2.25f && b == 3.125f && a == 0.5f &&
                                   sscanfScalar("-0.75", &s) == 1 && s == -0.75f;
                if (!right) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& p : parsers)
        p.join();
    stop.store(true);
    switcher.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(switches.load(), 0);
}

} // namespace
