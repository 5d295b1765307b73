// The batch functions over the same sample points as the single-point
// benchmarks (one call for all 4096 points per iteration), on the path the
// dispatch chooses and, for the noise and the 8-octave Fbm, on every path
// the machine runs.
#include "BenchSupport.h"

#include <string>
#include <vector>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"

namespace {

// The sample points as three coordinate arrays.
struct Arrays {
    // The three arrays always have the same length, and index i across them is one sample point,
    // the layout the batch functions take as bare pointers.
    std::vector<float> x, y, z;
};

// Built on the first call and shared by reference afterwards, so each batch row reads the same
// memory and the conversion from Point happens once, outside the timed loops.
const Arrays& SampleArrays()
{
    static const Arrays arrays = [] {
        Arrays a;
        for (const bench::Point& p : bench::SamplePoints()) {
            a.x.push_back(p.x);
            a.y.push_back(p.y);
            a.z.push_back(p.z);
        }
        return a;
    }();
    return arrays;
}

// Times call(x, y, z, count, out) over all sample points per iteration, on
// the given path (BatchPathBest: the dispatch's choice).
template <typename T, typename Call>
void PerBatch(benchmark::State& state, QORBatchPath path, Call call)
{
    // This check comes before SetBatchPath so that a refused path leaves the current choice as it
    // was. The run is then reported as an error, and TableReporter skips it.
    if (!IsBatchPathAvailable(path)) {
        state.SkipWithError("path not available on this machine");
        return;
    }
    // The path is a setting that outlives this function, not an argument of the call, so it has to
    // be in place before the loop and put back after it.
    SetBatchPath(path);
    const Arrays& a = SampleArrays();
    const int count = static_cast<int>(a.x.size());
    // Allocated once before the loop, so the timing covers the batch call and not the allocation.
    // T is float for the noise rows and Text3DRGB for the textures.
    std::vector<T> out(a.x.size());
    for (auto _ : state) {
        call(a.x.data(), a.y.data(), a.z.data(), count, out.data());
        // This makes the buffer's address visible to the optimizer's eyes, and ClobberMemory below
        // then makes its contents count as read. Without the pair the compiler could drop writes
        // that nothing uses.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Read before the path is reset, so the label names the path that was really timed. With
    // BatchPathBest that is the one GetBatchPath reports for the dispatch's choice.
    state.SetLabel(BatchPathName(GetBatchPath()));
    // PerGrid and the closing line of the table use whatever path is in force, so a path left
    // behind here would change their results.
    SetBatchPath(BatchPathBest);
    // Counting points rather than calls makes the figure comparable with the single-point rows. A
    // call that takes 40.96 microseconds for 4096 points gives 1e8 items per second, which the
    // table shows as 10 ns per sample.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// Repeats by hand the 8 octaves, lacunarity 2 and gain 0.5 of BenchSupport.h. Change both
// together, or the batch to single-point ratios compare different work.
constexpr QORFractalParameters Fractal8{3, 8.0f, 2.0f, 0.5f};
constexpr float kFadeSize = 10.0f;
constexpr Text3DRGB C0{0.1f, 0.1f, 0.2f}, C1{0.8f, 0.7f, 0.6f}, C2{0.3f, 0.2f, 0.1f},
    C3{0.9f, 0.9f, 0.85f}, C4{0.5f, 0.4f, 0.3f};
// The same colours and positions as the keys in TextureBench.cpp, so both forms walk the same
// ramp.
constexpr ColorCursor Keys[5] = {{C0, 0.0f}, {C1, 0.25f}, {C2, 0.5f}, {C3, 0.75f}, {C4, 1.0f}};

// Takes a path as an extra argument, so it has no BENCHMARK line; PerPathRegistered registers it
// once for each path.
void GNoise3DBatch(benchmark::State& state, QORBatchPath path)
{
    PerBatch<float>(state, path,
                    [](const float* x, const float* y, const float* z, int n, float* out) {
                        GNoiseBatch(3, x, y, z, n, out);
                    });
}

void Fbm8Batch(benchmark::State& state, QORBatchPath path)
{
    PerBatch<float>(state, path,
                    [](const float* x, const float* y, const float* z, int n, float* out) {
                        FbmBatch(Fractal8, x, y, z, n, out);
                    });
}

void NormalizeGNoise3DBatch(benchmark::State& state)
{
    PerBatch<float>(state, BatchPathBest,
                    [](const float* x, const float* y, const float* z, int n, float* out) {
                        NormalizeGNoiseBatch(3, x, y, z, n, out);
                    });
}
BENCHMARK(NormalizeGNoise3DBatch);

void Turbulence8Batch(benchmark::State& state)
{
    PerBatch<float>(state, BatchPathBest,
                    [](const float* x, const float* y, const float* z, int n, float* out) {
                        TurbulenceBatch(Fractal8, x, y, z, n, out);
                    });
}
BENCHMARK(Turbulence8Batch);

void MarbleShaderBatchFbm(benchmark::State& state)
{
    // Filled once before timing starts. The lambda below may hold it by reference because PerBatch
    // finishes its loop before it returns.
    const QORMarbleParameters p{
        Fractal8, 0, kFadeSize, {Keys[0], Keys[1], Keys[2], Keys[3], Keys[4]}};
    PerBatch<Text3DRGB>(state, BatchPathBest,
                        [&p](const float* x, const float* y, const float* z, int n,
                             Text3DRGB* out) { MarbleShaderBatch(p, x, y, z, n, out); });
}
// The name given here is the key by which the table in BenchMain.cpp finds the result, so the two
// strings must stay identical.
BENCHMARK(MarbleShaderBatchFbm)->Name("MarbleShaderBatch");

void RockBatchFbm(benchmark::State& state)
{
    const QORRockParameters p{Fractal8, 0, kFadeSize, C0, C3};
    PerBatch<Text3DRGB>(state, BatchPathBest,
                        [&p](const float* x, const float* y, const float* z, int n,
                             Text3DRGB* out) { RockBatch(p, x, y, z, n, out); });
}
BENCHMARK(RockBatchFbm)->Name("RockBatch");

// Shared by both vein rows, with the direction, the 2 and the 0.5 that the single-point vein
// benchmarks pass.
const QORVeinParameters Veins{Fractal8, DirectionZ, 2,
                              0.5f,     kFadeSize,  {Keys[0], Keys[1], Keys[2], Keys[3], Keys[4]}};

void VeinPatternBatchFbm(benchmark::State& state)
{
    PerBatch<Text3DRGB>(state, BatchPathBest,
                        [](const float* x, const float* y, const float* z, int n, Text3DRGB* out) {
                            VeinPatternBatch(Veins, x, y, z, n, out);
                        });
}
BENCHMARK(VeinPatternBatchFbm)->Name("VeinPatternBatch");

void VeinAlternateBatchFbm(benchmark::State& state)
{
    PerBatch<Text3DRGB>(state, BatchPathBest,
                        [](const float* x, const float* y, const float* z, int n, Text3DRGB* out) {
                            VeinAlternateColorPatternBatch(Veins, x, y, z, n, out);
                        });
}
BENCHMARK(VeinAlternateBatchFbm)->Name("VeinAlternateBatch");

// The tiles of the single-point Chessboard row (TextureBench.cpp).
void ChessboardBatchPlain(benchmark::State& state, QORBatchPath path)
{
    const QORChessboardParameters p{
        1.5f, 1.0f, 0.1f, 0.1f, 0.5f, 0.0f, C0, {{C1, 0.0f}, {C2, 0.33f}, {C3, 0.66f}, {C4, 1.0f}}};
    PerBatch<Text3DRGB>(state, path,
                        [&p](const float* x, const float* y, const float*, int n, Text3DRGB* out) {
                            // The pattern lies in the x, y plane, so the z array that PerBatch
                            // hands over goes unused.
                            ChessboardBatch(p, x, y, n, out);
                        });
}

// The tool's default image: 1024 columns over 4 plane units at a fixed z, four
// of its rows (4096 points) an iteration.
constexpr QORBatchGrid ImageRows{-2.0f, 1.0f, 0.37f, 4.0f / 1024.0f, -4.0f / 1024.0f, 1024, 4};

// Sets no path of its own and relies on PerBatch having restored BatchPathBest. The grid describes
// its points by start and step, so no coordinate arrays are read: x runs from -2 in steps of 1/256
// to about 1.996.
template <typename Call> void PerGrid(benchmark::State& state, Call call)
{
    // 1024 times 4 gives 4096 results, as many as the sample points, so grid and array rows do
    // equal amounts of work per iteration.
    std::vector<float> out(static_cast<std::size_t>(ImageRows.width * ImageRows.height));
    for (auto _ : state) {
        call(ImageRows, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(BatchPathName(GetBatchPath()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}

void GNoise3DGrid(benchmark::State& state)
{
    PerGrid(state, [](const QORBatchGrid& grid, float* out) { GNoiseGrid(3, grid, out); });
}
BENCHMARK(GNoise3DGrid);

void Fbm8Grid(benchmark::State& state)
{
    PerGrid(state, [](const QORBatchGrid& grid, float* out) { FbmGrid(Fractal8, grid, out); });
}
BENCHMARK(Fbm8Grid);

// The noise, the 8-octave Fbm and the chessboard on the dispatch's choice,
// and on every path the library lists (named "<row>/<path>"; a path this
// machine does not run reports an error).
const bool PerPathRegistered = [] {
    // With no buffer, BatchPaths only returns how many paths there are; the extra slot at the
    // front is for BatchPathBest. If it lists three, the vector holds four and the call below may
    // fill three.
    std::vector<QORBatchPath> paths(static_cast<std::size_t>(BatchPaths(nullptr, 0)) + 1);
    paths[0] = BatchPathBest;
    BatchPaths(paths.data() + 1, static_cast<int>(paths.size()) - 1);
    for (QORBatchPath path : paths) {
        // The dispatch's row keeps the bare name, and the others become, for example,
        // GNoise3DBatch/avx2. PrintPathRows builds the same string to look the result up.
        const std::string suffix =
            path == BatchPathBest ? "" : std::string("/") + BatchPathName(path);
        benchmark::RegisterBenchmark(("GNoise3DBatch" + suffix).c_str(), GNoise3DBatch, path);
        benchmark::RegisterBenchmark(("Fbm8Batch" + suffix).c_str(), Fbm8Batch, path);
        benchmark::RegisterBenchmark(("ChessboardBatch" + suffix).c_str(), ChessboardBatchPlain,
                                     path);
    }
    // The value itself carries nothing. Initializing a namespace-scope variable is what runs the
    // registrations before main starts the suite.
    return true;
}();

} // namespace
