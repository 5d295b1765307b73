// What every benchmark shares: a fixed pseudo-random set of sample points and
// the loop that times one function over all of them, per sample.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bench {

struct Point {
    float x, y, z;
};

// The sample count: a few thousand points, so no result folds to a constant
// and the points stay in the first-level cache beside the tables.
inline constexpr int kSampleCount = 4096;

// The fractal parameters of every 8-octave benchmark, ours and the peers'
// (which take a whole octave count).
inline constexpr int kOctaves = 8;
inline constexpr float kLacunarity = 2.0f;
inline constexpr float kGain = 0.5f;

// kSampleCount points drawn uniformly from the cube [-extent, extent]^3 by a
// fixed linear congruential generator: the same points in every run, for ours
// and for the peers alike.
std::vector<Point> MakePoints(float extent, std::uint32_t seed = 20261222u);

// The points of the noise and texture benchmarks: mostly non-integral,
// negative and positive, over many lattice cells.
const std::vector<Point>& SamplePoints();

// Values in [lo, hi], one per sample, from the same generator.
std::vector<float> MakeValues(float lo, float hi, std::uint32_t seed);

// Times f(point) over every sample point per iteration and reports items
// (samples) per second, so the table can show nanoseconds per sample.
template <typename F>
void PerSample(benchmark::State& state, const std::vector<Point>& points, F&& f)
{
    for (auto _ : state) {
        for (const Point& p : points) {
            auto v = f(p);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

// The same over any sequence of inputs.
template <typename T, typename F>
void PerItem(benchmark::State& state, const std::vector<T>& items, F&& f)
{
    for (auto _ : state) {
        for (const T& item : items) {
            auto v = f(item);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items.size()));
}

} // namespace bench
