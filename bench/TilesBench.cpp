// Splines, colour models and the parameter-text readers.
#include "BenchSupport.h"

#include <cstdio>
#include <string>

#include "shaders/QORMoxShading.h"

namespace {

using bench::MakeValues;
using bench::PerItem;

// Registers benchmarks for the splines, colour conversions and vector-text readers. Each builds
// its inputs from MakeValues under a fixed seed, then passes them to PerItem with a lambda that
// makes one call and returns its result. The four conversions share one template, and the two text
// readers share one set of strings, so their figures can be compared.
constexpr int kKnots = 8;

void SplineFloatBench(benchmark::State& state)
{
    float knots[kKnots] = {0.0f, 0.2f, 0.9f, 0.4f, 0.6f, 0.1f, 0.8f, 1.0f};
    PerItem(state, MakeValues(0.0f, 1.0f, 21u),
            [&knots](float x) { return SplineFloat(x, kKnots, knots); });
}
// The function carries the suffix because SplineFloat is already the function it measures; Name
// reports it without.
BENCHMARK(SplineFloatBench)->Name("SplineFloat");

void SplineRGBBench(benchmark::State& state)
{
    // The lambda below captures this array by reference, so PerItem must finish with it before the
    // function returns.
    Text3DRGB knots[kKnots] = {{0, 0, 0},       {0.2f, 0.1f, 0}, {0.9f, 0.5f, 0.1f},
                               {0.4f, 0.4f, 1}, {0.6f, 0, 0.3f}, {0.1f, 0.7f, 0.2f},
                               {0.8f, 0.8f, 0}, {1, 1, 1}};
    PerItem(state, MakeValues(0.0f, 1.0f, 22u),
            [&knots](float x) { return SplineRGB(x, kKnots, knots); });
}
BENCHMARK(SplineRGBBench)->Name("SplineRGB");

void SplineUIntBench(benchmark::State& state)
{
    unsigned char knots[kKnots] = {0, 40, 230, 100, 150, 20, 200, 255};
    PerItem(state, MakeValues(0.0f, 1.0f, 23u),
            [&knots](float x) { return SplineUInt(x, kKnots, knots); });
}
BENCHMARK(SplineUIntBench)->Name("SplineUInt");

// Colour triples: RGB in 0..1 for the forward conversions, hue in degrees with
// lightness or value and saturation in 0..1 for the inverse ones.
struct Triple {
    float a, b, c;
};

// Only the first component is scaled by hueRange: 1 for RGB input, 360 for hue in degrees.
std::vector<Triple> Triples(float hueRange, std::uint32_t seed)
{
    const std::vector<float> a = MakeValues(0.0f, hueRange, seed);
    // b and c ask for the same range, so only their seeds tell the two calls apart.
    const std::vector<float> b = MakeValues(0.0f, 1.0f, seed + 1u);
    const std::vector<float> c = MakeValues(0.0f, 1.0f, seed + 2u);
    std::vector<Triple> t(a.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = {a[i], b[i], c[i]};
    return t;
}

// The conversion is a template argument, so each one gets its own instantiation with a target
// fixed at compile time.
template <void (*Convert)(float, float, float, float&, float&, float&)>
void Conversion(benchmark::State& state, float hueRange, std::uint32_t seed)
{
    PerItem(state, Triples(hueRange, seed), [](const Triple& t) {
        Triple out{};
        Convert(t.a, t.b, t.c, out.a, out.b, out.c);
        return out;
    });
}

void RGBtoHLSBench(benchmark::State& state) { Conversion<RGBtoHLS>(state, 1.0f, 31u); }
BENCHMARK(RGBtoHLSBench)->Name("RGBtoHLS");
void HLStoRGBBench(benchmark::State& state) { Conversion<HLStoRGB>(state, 360.0f, 32u); }
BENCHMARK(HLStoRGBBench)->Name("HLStoRGB");
void RGBtoHSVBench(benchmark::State& state) { Conversion<RGBtoHSV>(state, 1.0f, 33u); }
BENCHMARK(RGBtoHSVBench)->Name("RGBtoHSV");
void HSVtoRGBBench(benchmark::State& state) { Conversion<HSVtoRGB>(state, 360.0f, 34u); }
BENCHMARK(HSVtoRGBBench)->Name("HSVtoRGB");

// Vector parameters as the application writes them: three blank-separated
// decimals of a few digits each.
const std::vector<std::string>& VectorTexts()
{
    // Built on the first call and kept, so both readers scan identical strings.
    static const std::vector<std::string> texts = [] {
        const std::vector<float> v = MakeValues(-100.0f, 100.0f, 41u);
        std::vector<std::string> t;
        // Stops before an incomplete group: of 8 values, 0 to 5 make two texts and the last two
        // are dropped.
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            // The longest number has the form -1.234e-05, 10 characters, so three with two blanks
            // and the terminator need 33.
            char text[64];
            std::snprintf(text, sizeof text, "%.4g %.4g %.4g", static_cast<double>(v[i]),
                          static_cast<double>(v[i + 1]), static_cast<double>(v[i + 2]));
            t.emplace_back(text);
        }
        return t;
    }();
    return texts;
}

struct Vector {
    float x, y, z;
    // The reader's return value; for sscanf that is the number of fields converted, 3 for a
    // complete text.
    int read;
};

void SscanfVectorBench(benchmark::State& state)
{
    PerItem(state, VectorTexts(), [](const std::string& text) {
        Vector v{};
        v.read = sscanfVector(text.c_str(), &v.x, &v.y, &v.z);
        return v;
    });
}
BENCHMARK(SscanfVectorBench)->Name("sscanfVector");

// The C library's own scan of the same texts, in the process's locale ("C",
// as the program never sets one).
void BareSscanf(benchmark::State& state)
{
    PerItem(state, VectorTexts(), [](const std::string& text) {
        Vector v{};
        v.read = std::sscanf(text.c_str(), "%f %f %f", &v.x, &v.y, &v.z);
        return v;
    });
}
BENCHMARK(BareSscanf)->Name("BareSscanf3");

} // namespace
