// How moxpreview's render scales with its threads: a 4096 x 4096 marble
// rendered and written as a PNG into memory, at 1, 2, 4 and 8 threads and at
// one a core. Not pinned: the figure is the speed-up over one thread, which
// needs free cores to mean anything.
//
// And what a texture on an object costs beside the flat image: 1024 x 1024
// marble on one thread, flat, on the plane object and on the sphere, as time
// per texture sample; the sphere's rays, lighting and scattered points
// should cost little beside the texture ("of flat" at most 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/Objects.h"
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

constexpr int kObjectSide = 1024;

// ns a texture sample of the flat render, for the rows after it.
double flatNanoseconds = 0.0;

void Report(benchmark::State& state, double seconds, double samples, bool flat)
{
    const double ns = seconds * 1e9 / samples;
    if (flat) flatNanoseconds = ns;
    state.counters["ns/sample"] = ns;
    state.counters["Msamples"] = samples / 1e6;
    if (flatNanoseconds > 0.0) state.counters["of flat"] = ns / flatNanoseconds;
}

// The marble's values and its texture.
std::optional<Values> MarbleValues(benchmark::State& state)
{
    std::string error;
    auto values = ResolveValues(*FindTexture("marble"), {}, nullptr, "", error);
    if (!values) state.SkipWithError(error.c_str());
    return values;
}

void MarbleFlat(benchmark::State& state)
{
    const auto values = MarbleValues(state);
    if (!values) return;
    const Sampler sample = MakeSampler(*FindTexture("marble"), *values);
    const Region region = values->GetRegion(kRegionOption);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderImage(sample, region, kObjectSide, kObjectSide, 1));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    Report(state, seconds, static_cast<double>(kObjectSide) * kObjectSide, true);
}

void MarbleObject(benchmark::State& state, const char* object)
{
    const auto values = MarbleValues(state);
    if (!values) return;
    const std::string side = std::to_string(kObjectSide);
    auto parsed = ParseCommandLine(
        {"render", "marble", "--object", object, "--size", side, "-o", "unused.png"}, 1, "");
    const RenderRequest& r = std::get<RenderRequest>(std::get<ParsedCommandLine>(parsed).request);
    ObjectScene scene = MakeObjectScene(r, *values, nullptr, nullptr);
    // The samples counted once, outside the timed runs.
    std::atomic<long long> samples{0};
    const SolidSampler colour = scene.colour;
    ObjectScene counting = scene;
    counting.colour = [&](const float* x, const float* y, const float* z, int count,
                          Text3DRGB* out) {
        samples += count;
        colour(x, y, z, count, out);
    };
    RenderObjectImage(counting, 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderObjectImage(scene, 1));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    Report(state, seconds, static_cast<double>(samples.load()), false);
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

BENCHMARK(MarbleFlat)->Name("Render 1024^2 marble flat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MarbleObject, plane, "plane")
    ->Name("Render 1024^2 marble on the plane")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MarbleObject, sphere, "sphere")
    ->Name("Render 1024^2 marble on the sphere")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
