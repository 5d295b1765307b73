// Many threads evaluating the shading functions at once while another thread
// keeps switching the process's numeric locale: every result must equal the
// single-threaded one, bit for bit. Bounded by a fixed number of rounds.
#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <locale.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 12;
constexpr int kPoints = 48;

using Results = std::vector<std::uint32_t>;

void Put(Results& out, float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
}

// A fixed spread of points with fractional parts, negative and positive.
float Coordinate(int i, int axis) { return static_cast<float>(i * (7 + axis) - 150) * 0.173f; }

void NoiseSweep(Results& out)
{
    for (int i = 0; i < kPoints; ++i) {
        const float x = Coordinate(i, 0), y = Coordinate(i, 1), z = Coordinate(i, 2);
        for (int d = 1; d <= 3; ++d) {
            Put(out, GNoise(d, x, y, z));
            Put(out, NormalizeGNoise(d, x, y, z));
        }
    }
}

struct Family {
    const char* name;
    void (*sweep)(Results&);
};

const Family kFamilies[] = {
    {"gradient noise", NoiseSweep},
};

// A locale whose decimal separator is a comma, so that anything following the
// process's numeric locale would read "0.5" differently; null if none exists.
const char* CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (locale_t l = newlocale(LC_NUMERIC_MASK, name, nullptr)) {
            freelocale(l);
            return name;
        }
    }
    return nullptr;
}

TEST(ShadingStress, ResultsDoNotDependOnThreadsOrTheProcessLocale)
{
    std::vector<Results> expected;
    for (const Family& family : kFamilies) {
        expected.emplace_back();
        family.sweep(expected.back());
    }

    const char* comma = CommaLocale();
    if (!comma) std::cerr << "no decimal-comma locale installed; switching C and C.UTF-8\n";
    const char* other = comma ? comma : "C.UTF-8";

    std::atomic<bool> done{false};
    std::atomic<long> switches{0};
    std::thread switcher([&] {
        while (!done.load()) {
            std::setlocale(LC_NUMERIC, other);
            std::setlocale(LC_NUMERIC, "C");
            ++switches;
        }
    });

    std::atomic<int> mismatches[sizeof kFamilies / sizeof kFamilies[0]] = {};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            Results got;
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at another family, so different code runs at once.
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    const std::size_t f = (k + static_cast<std::size_t>(t)) % expected.size();
                    got.clear();
                    kFamilies[f].sweep(got);
                    if (got != expected[f]) ++mismatches[f];
                }
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    done = true;
    switcher.join();
    std::setlocale(LC_NUMERIC, "C");

    for (std::size_t f = 0; f < expected.size(); ++f)
        EXPECT_EQ(mismatches[f].load(), 0) << kFamilies[f].name;
    EXPECT_GT(switches.load(), 0);
}

} // namespace
