// Gradient noise and the fractal sums, beside stb_perlin and libnoise over the
// same points.
#include "BenchSupport.h"

#include "shaders/PointNoiseImpl.h"
#include "shaders/QORMoxShading.h"

#ifdef QOR_BENCH_HAVE_STB
#include <stb_perlin.h>
#endif
#ifdef QOR_BENCH_HAVE_LIBNOISE
#include <noise.h>
#endif

namespace {

using bench::kGain;
using bench::kLacunarity;
using bench::kOctaves;
using bench::PerSample;
using bench::Point;
using bench::SamplePoints;

void GNoise1D(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) { return GNoise(1, p.x, p.y, p.z); });
}
BENCHMARK(GNoise1D);

void GNoise2D(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) { return GNoise(2, p.x, p.y, p.z); });
}
BENCHMARK(GNoise2D);

void GNoise3D(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) { return GNoise(3, p.x, p.y, p.z); });
}
BENCHMARK(GNoise3D);

// The two lane forms of the single-point 3D noise, both inlined here: its
// four x edges side by side (the corner lanes, GNoise's form) and one corner
// at a time (the one-lane instance of the batch's template). The library
// keeps the corner lanes only while they are the faster.
void GNoise3DCorners(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return shading::GNoise3Of<shading::NativeCorners>(p.x, p.y, p.z);
    });
}
BENCHMARK(GNoise3DCorners);

void GNoise3DOneLane(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return shading::Noise3<shading::PlainLanes>(shading::Axis(p.x), shading::Axis(p.y),
                                                    shading::Axis(p.z));
    });
}
BENCHMARK(GNoise3DOneLane);

void Fbm8(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return Fbm(3, p.x, p.y, p.z, static_cast<float>(kOctaves), kLacunarity, kGain);
    });
}
BENCHMARK(Fbm8);

// One octave: the noise of GNoise3D plus what a fractal call costs besides.
void Fbm1(benchmark::State& state)
{
    PerSample(state, SamplePoints(),
              [](const Point& p) { return Fbm(3, p.x, p.y, p.z, 1.0f, kLacunarity, kGain); });
}
BENCHMARK(Fbm1);

void Turbulence8(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return Turbulence(3, p.x, p.y, p.z, static_cast<float>(kOctaves), kLacunarity, kGain);
    });
}
BENCHMARK(Turbulence8);

#ifdef QOR_BENCH_HAVE_STB
void StbPerlinNoise3(benchmark::State& state)
{
    PerSample(state, SamplePoints(),
              [](const Point& p) { return stb_perlin_noise3(p.x, p.y, p.z, 0, 0, 0); });
}
BENCHMARK(StbPerlinNoise3);

void StbPerlinFbm8(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return stb_perlin_fbm_noise3(p.x, p.y, p.z, kLacunarity, kGain, kOctaves);
    });
}
BENCHMARK(StbPerlinFbm8);

void StbPerlinTurbulence8(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return stb_perlin_turbulence_noise3(p.x, p.y, p.z, kLacunarity, kGain, kOctaves);
    });
}
BENCHMARK(StbPerlinTurbulence8);
#endif

#ifdef QOR_BENCH_HAVE_LIBNOISE
// libnoise computes in double; its points are the same floats, widened.
void LibnoiseGradient3D(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return noise::GradientCoherentNoise3D(static_cast<double>(p.x), static_cast<double>(p.y),
                                              static_cast<double>(p.z), 0, noise::QUALITY_STD);
    });
}
BENCHMARK(LibnoiseGradient3D);

void LibnoisePerlin(benchmark::State& state, int octaves)
{
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(octaves);
    perlin.SetLacunarity(static_cast<double>(kLacunarity));
    perlin.SetPersistence(static_cast<double>(kGain));
    PerSample(state, SamplePoints(), [&perlin](const Point& p) {
        return perlin.GetValue(static_cast<double>(p.x), static_cast<double>(p.y),
                               static_cast<double>(p.z));
    });
}

void LibnoisePerlin1(benchmark::State& state) { LibnoisePerlin(state, 1); }
BENCHMARK(LibnoisePerlin1);

void LibnoisePerlin8(benchmark::State& state) { LibnoisePerlin(state, kOctaves); }
BENCHMARK(LibnoisePerlin8);
#endif

} // namespace
