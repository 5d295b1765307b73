// Times GNoise 3D and Fbm of 8 octaves one point a call against their batch
// forms on every lane path, over the same points: one line a row,
//   <row> <single|path> <nanoseconds a point>
// each the median of the repetitions. The same source is built natively (the
// bench preset) and for WebAssembly (the wasm preset), so that
// wasm_bench.mjs sets the two side by side from one run on one machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "shaders/QORMoxBatch.h"

namespace {

constexpr int kPoints = 4096;
constexpr int kRepetitions = 9;
constexpr double kMinSeconds = 0.05;

struct Points {
    std::vector<float> x, y, z, out;
};

// Points spread over many lattice cells, the same on every target.
Points MakePoints()
{
    Points p{std::vector<float>(kPoints), std::vector<float>(kPoints), std::vector<float>(kPoints),
             std::vector<float>(kPoints)};
    unsigned state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (128.0f / 16777216.0f) - 64.0f;
    };
    for (int k = 0; k < kPoints; ++k) {
        p.x[static_cast<std::size_t>(k)] = next();
        p.y[static_cast<std::size_t>(k)] = next();
        p.z[static_cast<std::size_t>(k)] = next();
    }
    return p;
}

// The median over the repetitions of the time a point, each repetition
// running the whole set as often as fills kMinSeconds.
double NanosecondsAPoint(const std::function<void()>& run)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int r = 0; r < kRepetitions; ++r) {
        long long rounds = 0;
        const Clock::time_point start = Clock::now();
        double seconds = 0;
        do {
            run();
            ++rounds;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        } while (seconds < kMinSeconds);
        times.push_back(seconds * 1e9 / static_cast<double>(rounds * kPoints));
    }
    std::nth_element(times.begin(), times.begin() + kRepetitions / 2, times.end());
    return times[kRepetitions / 2];
}

float checksum = 0.0f;

void Report(const char* row, const char* variant, const std::function<void()>& run, Points& p)
{
    const double ns = NanosecondsAPoint(run);
    checksum += p.out[kPoints / 2];
    std::printf("%s %s %.3f\n", row, variant, ns);
}

} // namespace

int main()
{
    Points p = MakePoints();
    const float *x = p.x.data(), *y = p.y.data(), *z = p.z.data();
    float* out = p.out.data();
    const QORFractalParameters fbm{3, 8.0f, 2.0f, 0.5f};

    Report(
        "GNoise3D", "single",
        [&] {
            for (int k = 0; k < kPoints; ++k)
                out[k] = GNoise(3, x[k], y[k], z[k]);
        },
        p);
    Report(
        "Fbm8", "single",
        [&] {
            for (int k = 0; k < kPoints; ++k)
                out[k] = Fbm(3, x[k], y[k], z[k], fbm.octaves, fbm.lacunarity, fbm.gain);
        },
        p);

    std::vector<QORBatchPath> paths(static_cast<std::size_t>(BatchPaths(nullptr, 0)));
    BatchPaths(paths.data(), static_cast<int>(paths.size()));
    for (QORBatchPath path : paths) {
        if (!IsBatchPathAvailable(path)) continue;
        SetBatchPath(path);
        Report(
            "GNoise3D", BatchPathName(path), [&] { GNoiseBatch(3, x, y, z, kPoints, out); }, p);
        Report(
            "Fbm8", BatchPathName(path), [&] { FbmBatch(fbm, x, y, z, kPoints, out); }, p);
    }
    SetBatchPath(BatchPathBest);
    std::fprintf(stderr, "checksum %g\n", static_cast<double>(checksum));
    return 0;
}
