// The textures over the sample points, each beside the 8-octave fractal sum it
// calls (NoiseBench.cpp): the ramp and the band arithmetic should cost little
// next to the noise.
#include "BenchSupport.h"

#include "shaders/QORMoxShading.h"

namespace {

using bench::PerSample;
using bench::Point;
using bench::SamplePoints;

using bench::kGain;
using bench::kLacunarity;
// The library takes the octave count as a float.
constexpr float kOctaves = bench::kOctaves;
// Above 5 the fade leaves the pattern value as it is, so every sample goes
// through the whole ramp.
constexpr float kFadeSize = 10.0f;

// Five present keys, ascending, over the whole 0..1 range.
constexpr Text3DRGB C0{0.1f, 0.1f, 0.2f}, C1{0.8f, 0.7f, 0.6f}, C2{0.3f, 0.2f, 0.1f},
    C3{0.9f, 0.9f, 0.85f}, C4{0.5f, 0.4f, 0.3f};
constexpr float kP0 = 0.0f, kP1 = 0.25f, kP2 = 0.5f, kP3 = 0.75f, kP4 = 1.0f;

void MarbleShaderFbm(benchmark::State& state)
{
    const unsigned char fbm = 0;
    PerSample(state, SamplePoints(), [&fbm](const Point& p) {
        return MarbleShader(3, p.x, p.y, p.z, fbm, kOctaves, kLacunarity, kGain, kFadeSize, C0, kP0,
                            C1, kP1, C2, kP2, C3, kP3, C4, kP4);
    });
}
BENCHMARK(MarbleShaderFbm)->Name("MarbleShader");

void RockFbm(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return Rock(3, p.x, p.y, p.z, 0, kOctaves, kLacunarity, kGain, kFadeSize, C0, C3);
    });
}
BENCHMARK(RockFbm)->Name("Rock");

void VeinPatternFbm(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return VeinPattern(3, DirectionZ, p.x, p.y, p.z, 2, 0.5f, kOctaves, kLacunarity, kGain,
                           kFadeSize, C0, kP0, C1, kP1, C2, kP2, C3, kP3, C4, kP4);
    });
}
BENCHMARK(VeinPatternFbm)->Name("VeinPattern");

void VeinAlternateFbm(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) {
        return VeinAlternateColorPattern(3, DirectionZ, p.x, p.y, p.z, 2, 0.5f, kOctaves,
                                         kLacunarity, kGain, kFadeSize, C0, kP0, C1, kP1, C2, kP2,
                                         C3, kP3, C4, kP4);
    });
}
BENCHMARK(VeinAlternateFbm)->Name("VeinAlternate");

// Tiles of 1.5 x 1 with edges of 0.1, every other row shifted by half a tile,
// four tile colours.
Text3DRGB Tiles(const Point& p, float blur)
{
    const float tileX = 1.5f, tileY = 1.0f, edgeX = 0.1f, edgeY = 0.1f, shift = 0.5f;
    return Chessboard(p.x, p.y, tileX, tileY, edgeX, edgeY, shift, blur, C0, C1, 0.0f, C2, 0.33f,
                      C3, 0.66f, C4, 1.0f);
}

void ChessboardPlain(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) { return Tiles(p, 0.0f); });
}
BENCHMARK(ChessboardPlain)->Name("Chessboard");

void ChessboardFiltered(benchmark::State& state)
{
    PerSample(state, SamplePoints(), [](const Point& p) { return Tiles(p, 0.2f); });
}
BENCHMARK(ChessboardFiltered)->Name("ChessboardBlur");

void Ramp(benchmark::State& state)
{
    const ColorCursor keys[5] = {{C0, kP0}, {C1, kP1}, {C2, kP2}, {C3, kP3}, {C4, kP4}};
    const std::vector<float> values = bench::MakeValues(0.0f, 1.0f, 11u);
    bench::PerItem(state, values, [&keys](float v) { return ComputeRampColor(v, keys); });
}
BENCHMARK(Ramp)->Name("ComputeRampColor");

} // namespace
