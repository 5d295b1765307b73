// How moxpreview's render scales with its threads: a 4096 x 4096 marble
// rendered and written as a PNG into memory, at 1, 2, 4 and 8 threads and at
// one a core. Not pinned: the figure is the speed-up over one thread, which
// needs free cores to mean anything.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/Render.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;

constexpr int kSide = 4096;

// Counts the bytes and keeps none, so the bench measures rendering and
// encoding, not memory.
class CountingSink : public ByteSink {
public:
    bool Write(const void*, std::size_t size) override
    {
        at_ += size;
        return true;
    }
    std::uint64_t Position() const override { return at_; }

private:
    std::uint64_t at_ = 0;
};

void MarblePng(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const TextureSpec& marble = *FindTexture("marble");
    std::string error;
    const auto values = ResolveValues(marble, {}, nullptr, "", error);
    if (!values) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Sampler sample = MakeSampler(marble, *values);
    const Region region = values->GetRegion(kRegionOption);
    const RowSource rows{kSide, kSide, [&](int row, float* rgb) {
                             RenderRow(sample, region, kSide, kSide, false, row, rgb);
                         }};
    std::uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CountingSink sink;
        WriteImage(rows, OutputSettings(FileFormat::Png), threads, sink);
        bytes = sink.Position();
    }
    // The speed-up over the one-thread run before it, as a share of linear.
    static double oneThread = 0.0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    if (threads == 1) oneThread = seconds;
    if (oneThread > 0.0) state.counters["of linear"] = oneThread / (seconds * threads);
    state.counters["threads"] = threads;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

} // namespace

BENCHMARK(MarblePng)
    ->Name("Render 4096^2 marble PNG")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(Cores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
