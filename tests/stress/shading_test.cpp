// Many threads evaluating the shading functions at once while another thread
// keeps switching the process's numeric locale: every result must equal the
// single-threaded one, bit for bit: every texture, the noise and fractal sums,
// the ramp, colour models, splines and text readers. Bounded by a fixed number
// of rounds.
#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 150;
constexpr int kPoints = 48;

using Results = std::vector<std::uint32_t>;

// Stores the bit pattern, because comparing floats would call 0.0 and -0.0 equal and would call a
// NaN different from itself. Comparing two Results vectors is then an exact comparison.
void Put(Results& out, float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
}

// A fixed spread of points with fractional parts, negative and positive.
float Coordinate(int i, int axis) { return static_cast<float>(i * (7 + axis) - 150) * 0.173f; }

// Only red varies with i, repeating every ten: Grey(3) and Grey(13) are both {0.3, 0.5, 0.25}.
Text3DRGB Grey(int i) { return {0.1f * static_cast<float>(i % 10), 0.5f, 0.25f}; }

void PutColor(Results& out, Text3DRGB c)
{
    Put(out, c.r);
    Put(out, c.g);
    Put(out, c.b);
}

// Records four sums for each of dimensions 1 to 3 at 48 points, 576 values in a fixed order. A
// sweep must append the same number of values in the same order on each run, since the results are
// compared position by position.
void NoiseSweep(Results& out)
{
    for (int i = 0; i < kPoints; ++i) {
        const float x = Coordinate(i, 0), y = Coordinate(i, 1), z = Coordinate(i, 2);
        for (int d = 1; d <= 3; ++d) {
            Put(out, GNoise(d, x, y, z));
            Put(out, NormalizeGNoise(d, x, y, z));
            Put(out, Fbm(d, x, y, z, 5.5f, 2.0f, 0.5f));
            Put(out, Turbulence(d, x, y, z, 4.0f, 2.1f, 0.6f));
        }
    }
}

// The third key's position of -1 marks it as absent, so lookups meet a gap in the middle of the
// list as well as ordinary keys.
const ColorCursor kRamp[5] = {{{0.1f, 0.1f, 0.1f}, 0.0f},
                              {{0.8f, 0.7f, 0.6f}, 0.3f},
                              {{0.3f, 0.3f, 0.35f}, -1.0f},
                              {{0.9f, 0.9f, 0.9f}, 0.8f},
                              {{0.2f, 0.1f, 0.1f}, 1.0f}};

void TextureSweep(Results& out)
{
    const ColorCursor* k = kRamp;
    for (int i = 0; i < kPoints; ++i) {
        const float x = Coordinate(i, 0), y = Coordinate(i, 1), z = Coordinate(i, 2);
        // Alternates the turbulence argument between 0 and 1 from point to point, so one sweep
        // takes both settings.
        const unsigned char turbulence = static_cast<unsigned char>(i % 2);
        PutColor(out, ComputeRampColor(static_cast<float>(i) / static_cast<float>(kPoints), k));
        PutColor(out,
                 MarbleShader(3, x, y, z, turbulence, 4.0f, 2.0f, 0.5f, 10.0f, k[0].color,
                              k[0].position, k[1].color, k[1].position, k[2].color, k[2].position,
                              k[3].color, k[3].position, k[4].color, k[4].position));
        PutColor(out, Rock(3, x, y, z, turbulence, 4.0f, 2.0f, 0.5f, 3.0f, Grey(i), Grey(i + 3)));
        // Cycles through the direction values 0, 1 and 2, so each direction gets 16 of the 48
        // points.
        const QORDirectionText3D axis = static_cast<QORDirectionText3D>(i % 3);
        PutColor(out,
                 VeinPattern(3, axis, x, y, z, i % 2, 0.7f, 3.0f, 2.0f, 0.5f, 10.0f, k[0].color,
                             k[0].position, k[1].color, k[1].position, k[2].color, k[2].position,
                             k[3].color, k[3].position, k[4].color, k[4].position));
        PutColor(out, VeinAlternateColorPattern(
                          3, axis, x, y, z, i % 2, 0.7f, 3.0f, 2.0f, 0.5f, 4.0f, k[0].color, 0.0f,
                          k[1].color, 0.5f, k[2].color, -1.0f, k[3].color, 0.3f, k[4].color, 0.8f));
        // The blur cycles through 0, 0.2 and 0.4. In the call below, the third tile colour is
        // present for even i and has the absent position -1 for odd i, and the fourth is absent
        // throughout.
        const float tile = 1.0f, edge = 0.2f, shift = 0.5f, blur = static_cast<float>(i % 3) * 0.2f;
        PutColor(out, Chessboard(x, y, tile, tile, edge, edge, shift, blur, Grey(1), Grey(2), 0.0f,
                                 Grey(5), 0.0f, Grey(7), i % 2 ? -1.0f : 0.0f, Grey(9), -1.0f));
    }
}

void ColorSweep(Results& out)
{
    // The knots are locals rather than shared constants, so each call passes arrays that no other
    // thread touches.
    float knots[6] = {0.0f, 0.3f, 0.9f, 0.4f, 1.0f, 0.2f};
    Text3DRGB colorKnots[5] = {Grey(1), Grey(4), Grey(2), Grey(8), Grey(6)};
    unsigned char byteKnots[4] = {255, 0, 40, 200};
    for (int i = 0; i < kPoints; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(kPoints);
        float a, b, c;
        RGBtoHLS(u, 1.0f - u, 0.3f, a, b, c);
        Put(out, a), Put(out, b), Put(out, c);
        // The hue runs from -360 to 345 degrees as u goes from 0 to 47/48, so negative hues are
        // covered too.
        HLStoRGB(u * 720.0f - 360.0f, 0.4f, 0.7f, a, b, c);
        Put(out, a), Put(out, b), Put(out, c);
        RGBtoHSV(0.2f, u, 0.9f, a, b, c);
        Put(out, a), Put(out, b), Put(out, c);
        // Any output the next call left unwritten would be recorded as -1 and not as a leftover of
        // the conversion above.
        a = b = c = -1.0f;
        HSVtoRGB(u * 400.0f - 20.0f, 0.8f, 0.6f, a, b, c);
        Put(out, a), Put(out, b), Put(out, c);
        // Runs from -1.25 to about 1.2, so the splines are evaluated below 0 and above 1 as well
        // as between.
        const float x = u * 2.5f - 1.25f;
        Put(out, SplineFloat(x, 6, knots));
        PutColor(out, SplineRGB(x, 5, colorKnots));
        Put(out, SplineUInt(x, 4, byteKnots));
    }
}

// Texts whose numbers a reader following a decimal-comma locale would read
// differently.
const char* const kTexts[] = {"0.5",
                              "1.25 -2.5 3.75",
                              "0.1,0.2,0.3",
                              "0.1 0.2 0.3 0.4",
                              "2.5e-3, 7.25, -0.125, 1.5",
                              "nan 1e30 -0.0",
                              "3.14159",
                              "  6.5\t7.75\n8.125"};

void TextSweep(Results& out)
{
    for (const char* text : kTexts) {
        // The -9 fill makes components that a reader does not write show up as a fixed value
        // instead of an indeterminate one. The readers' return values are recorded too, so a
        // changed return value counts as a mismatch even when the floats agree.
        float v[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
        out.push_back(static_cast<std::uint32_t>(sscanfScalar(text, &v[0])));
        out.push_back(static_cast<std::uint32_t>(sscanfVector(text, &v[1], &v[2], &v[3])));
        for (float f : v)
            Put(out, f);
        float c[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
        out.push_back(static_cast<std::uint32_t>(sscanfColor(text, &c[0], &c[1], &c[2], &c[3])));
        for (float f : c)
            Put(out, f);
    }
}

struct Family {
    const char* name;
    void (*sweep)(Results&);
};

const Family kFamilies[] = {
    {"noise and fractal sums", NoiseSweep},
    {"ramp and textures", TextureSweep},
    {"colour models and splines", ColorSweep},
    {"text readers", TextSweep},
};

// The numeric locale the switching thread alternates with "C": one whose
// decimal separator is a comma where the machine has one (POSIX and Windows
// names), so that anything following the process's numeric locale would read
// "0.5" differently; otherwise another locale that exists. Standard C only.
struct OtherLocale {
    const char* name;
    bool decimalComma;
};

// Tries the names in order and stops at the first locale with a decimal comma. Failing that, it
// keeps the first name that could be set, or "C" if none could. The process is left in "C", and
// the returned name points to a string literal, so it stays valid.
OtherLocale FindOtherLocale()
{
    OtherLocale found{"C", false};
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de-DE",
                             "German_Germany.1252", "C.UTF-8", ""}) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
        // localeconv describes the locale that was set just above, so this must be read before the
        // next setlocale call.
        const bool comma = std::localeconv()->decimal_point[0] == ',';
        // The content comparison with "C" means nothing has been found yet. A later locale without
        // a comma therefore does not replace an earlier one, but one with a comma does.
        if (comma || found.name == std::string("C")) found = {name, comma};
        if (comma) break;
    }
    std::setlocale(LC_NUMERIC, "C");
    return found;
}

TEST(ShadingStress, ResultsDoNotDependOnThreadsOrTheProcessLocale)
{
    // The reference results are computed on this thread alone, before any switching starts, and
    // are only read once the workers run.
    std::vector<Results> expected;
    for (const Family& family : kFamilies) {
        expected.emplace_back();
        family.sweep(expected.back());
    }

    const OtherLocale other = FindOtherLocale();
    if (!other.decimalComma)
        std::cerr << "no decimal-comma locale installed; switching C and \"" << other.name
                  << "\"\n";

    std::atomic<bool> done{false};
    std::atomic<long> switches{0};
    // Each pass sets the other locale and then "C", so the thread ends with "C" in force whenever
    // it sees done.
    std::thread switcher([&] {
        while (!done.load()) {
            std::setlocale(LC_NUMERIC, other.name);
            std::setlocale(LC_NUMERIC, "C");
            ++switches;
        }
    });

    // One counter for each family, so a failure names the family that went wrong. The workers
    // count here, and the expectations are checked on the main thread after they have finished.
    std::atomic<int> mismatches[sizeof kFamilies / sizeof kFamilies[0]] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            // Every worker starts at once, and only once the locale is switching.
            ++ready;
            // Waiting for the first switch as well keeps the workers from finishing before the
            // switcher has been scheduled at all.
            while (ready.load() < kThreads || switches.load() == 0)
                std::this_thread::yield();
            Results got;
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at another family, so different code runs at once.
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    // Thread 5, for example, takes the four families in the order 1, 2, 3, 0.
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
    // Set only after the workers have been joined, so the locale keeps switching for as long as
    // any of them is computing.
    done = true;
    switcher.join();
    std::setlocale(LC_NUMERIC, "C");

    for (std::size_t f = 0; f < expected.size(); ++f)
        EXPECT_EQ(mismatches[f].load(), 0) << kFamilies[f].name;
}

} // namespace
