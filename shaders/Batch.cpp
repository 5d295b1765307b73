// Exported batch functions: the choice of lane path, the work fixed for a
// call, grids, and the texture colours after the fractal sum. The kernels
// themselves live in BatchImpl.h: instantiated here with the plain lanes, and
// in BatchKernels.cpp with the SIMD lanes of each instruction set.
#include <atomic>
#include <cstddef>
#include <iterator>

#include "shaders/BatchImpl.h"
#include "shaders/ChessboardImpl.h"
#include "shaders/CpuFeaturesInternal.h"
#include "shaders/QORMoxBatch.h"

// Each lane target's kernel table, in its lane namespace: the rows of the
// lane table that this build compiles.
namespace shading {
#define QOR_LANE(name, value, architecture, lanes, rows, flags, check)                             \
    namespace name {                                                                               \
    extern const batch::Kernels kKernels;                                                          \
    }
#include "shaders/LaneTargetsBuilt.def"
#undef QOR_LANE
} // namespace shading

namespace {

using namespace shading::batch;
using shading::cpu::Features;

// ---- Lane paths -------------------------------------------------------------

// Every path the library knows, built here or not: plain, then the lane table.
struct KnownPath {
    QORBatchPath path;
    const char* name;
};

constexpr KnownPath KnownPaths[] = {
    {BatchPathPlain, "plain"},
#define QOR_LANE(name, value, ...) {value, #name},
#include "shaders/LaneTargets.def"
#undef QOR_LANE
};

constexpr int KnownPathCount = static_cast<int>(sizeof KnownPaths / sizeof KnownPaths[0]);

// Being constexpr, the table needs no initialiser at load, so the default case below can return it
// at any time.
constexpr Kernels PlainKernels = shading::KernelsOf<shading::PlainLanes>;

// The paths built here, with their kernels and what the CPU must offer for
// each, in order of preference. Constant-initialised: nothing runs at load.
struct BuiltPath {
    QORBatchPath path;
    const Kernels* kernels;
    bool (*runs)(const Features&);
};

constexpr BuiltPath BuiltPaths[] = {
    {BatchPathPlain, &PlainKernels, [](const Features&) { return true; }},
#define QOR_LANE(name, value, architecture, lanes, rows, flags, check)                             \
    {value, &shading::name::kKernels,                                                              \
     [](const Features& f) { return static_cast<void>(f), check; }},
#include "shaders/LaneTargetsBuilt.def"
#undef QOR_LANE
};

const BuiltPath* BuiltPathOf(QORBatchPath path)
{
    for (const BuiltPath& built : BuiltPaths)
        if (built.path == path) return &built;
    return nullptr;
}

bool CpuRuns(QORBatchPath path)
{
    if (path == BatchPathPlain) return true;
    const BuiltPath* built = BuiltPathOf(path);
    return built != nullptr && built->runs(shading::cpu::Probe());
}

// The last built path the CPU runs (plain always does).
QORBatchPath BestPath()
{
    const Features f = shading::cpu::Probe();
    for (auto it = std::rbegin(BuiltPaths); it != std::rend(BuiltPaths); ++it)
        if (it->runs(f)) return it->path;
    return BatchPathPlain;
}

// Must differ from every QORBatchPath value, since the same atomic int holds either this mark or a
// path.
constexpr int Unchosen = -2;
// The path in effect; chosen on first use. Constant-initialised: no static
// initialiser runs at load.
std::atomic<int> chosenPath{Unchosen};

// Resolves the path on the first call and reads it back afterwards. Threads that arrive together
// on first use may each run BestPath, which gives them the same answer. Relaxed order is enough
// because no other data is published through this value.
QORBatchPath CurrentPath()
{
    int path = chosenPath.load(std::memory_order_relaxed);
    if (path == Unchosen) {
        path = BestPath();
        chosenPath.store(path, std::memory_order_relaxed);
    }
    return static_cast<QORBatchPath>(path);
}

const Kernels& CurrentKernels()
{
    const BuiltPath* built = BuiltPathOf(CurrentPath());
    return built != nullptr ? *built->kernels : PlainKernels;
}

// ---- Plans: the work fixed for a call -----------------------------------------

void ScalarNoise(const NoisePlan& plan, const float* x, const float* y, const float* z, int count,
                 float* out)
{
    // Passed along in NoisePlan as a pointer, which gives each kernel table access to the
    // one-point noise as built in this file. Noise has already limited the dimension to 1, 2 or 3.
    for (int k = 0; k < count; ++k)
        out[k] = plan.normalize ? shading::NormalizeGNoise(plan.dimension, x[k], y[k], z[k])
                                : shading::GNoise(plan.dimension, x[k], y[k], z[k]);
}

// The one-point counterpart for FractalPlan. It reads the octaves prepared in plan.sum, so nothing
// about them is worked out again for each point.
void ScalarFractal(const FractalPlan& plan, const float* x, const float* y, const float* z,
                   int count, float* out)
{
    for (int k = 0; k < count; ++k)
        out[k] = shading::FractalSum(plan.sum, plan.dimension, x[k], y[k], z[k]);
}

// The octaves depend on the parameters and the turbulence flag but not on the points, so one plan
// serves any number of chunks.
FractalPlan MakeFractalPlan(const QORFractalParameters& p, bool turbulence)
{
    return {p.dimension, shading::MakeOctaves(turbulence, p.octaves, p.lacunarity, p.gain),
            ScalarFractal};
}

void Fill(float* out, int count, float v)
{
    for (int k = 0; k < count; ++k)
        out[k] = v;
}

template <bool Normalize>
void NoiseOf(int dimension, const float* x, const float* y, const float* z, int count, float* out)
{
    if (count <= 0) return;
    // No lattice outside 1..3: GNoise is 0 and NormalizeGNoise 0.5.
    if (dimension < 1 || dimension > 3) return Fill(out, count, Normalize ? 0.5f : 0.0f);
    const NoisePlan plan{dimension, Normalize, ScalarNoise};
    CurrentKernels().noise(plan, x, y, z, count, out);
}

// Takes a finished plan so that chunked callers do not rebuild the octaves for each chunk. Unlike
// Noise, it passes the dimension on as it stands.
void Fractal(const FractalPlan& plan, const float* x, const float* y, const float* z, int count,
             float* out)
{
    if (count <= 0) return;
    CurrentKernels().fractal(plan, x, y, z, count, out);
}

template <bool Turbulence>
void FractalSums(const QORFractalParameters& p, const float* x, const float* y, const float* z,
                 int count, float* out)
{
    Fractal(MakeFractalPlan(p, Turbulence), x, y, z, count, out);
}

// The fade's weight Smoothstep1(0.2, 0.6, w / s), with w = 1 as the
// textures call it, is the same for every point of the call.
FadePlan MakeFadePlan(float fadeSize)
{
    // Answered first because the division below needs a nonzero size; a negative zero also
    // compares equal and ends here.
    if (fadeSize == 0.0f) return {FadePlan::One, 0.0f, 0.0f};
    // With the usual smoothstep, a fadeSize of 5 or more gives a ratio of at most 0.2 and t = 0, a
    // fadeSize of 1 gives t = 1, and 2.5 gives 0.4, halfway between the edges, so t is about 0.5
    // and the plan is a Blend with 0.5 and 0.
    const float t = shading::Smoothstep1(0.2f, 0.6f, 1.0f / fadeSize);
    if (t <= 0.0f) return {FadePlan::Value, 0.0f, 0.0f};
    if (t >= 1.0f) return {FadePlan::Zero, 0.0f, 0.0f};
    // A NaN t fails both comparisons above and arrives here, where both terms become NaN; writing
    // a plain 0 for the second would change that.
    return {FadePlan::Blend, 1.0f - t, 0.0f * t};
}

RampPlan MakeRampPlan(const ColorCursor* keys)
{
    RampPlan plan{};
    for (int k = 0; k < shading::kRampKeyCount; ++k) {
        if (!shading::IsPresent(keys[k].position)) continue;
        const int j = plan.present.count++;
        const ColorCursor* key = plan.present.key;
        plan.present.key[j] = keys[k];
        if (j == 0) continue;
        plan.delta[j] = shading::Difference(key[j].color, key[j - 1].color);
        plan.span[j] = key[j].position - key[j - 1].position;
    }
    return plan;
}

void RampColors(const RampPlan& plan, const float* t, int count, Text3DRGB* out)
{
    // No present key: black, for every value.
    if (plan.present.count == 0) {
        for (int k = 0; k < count; ++k)
            out[k] = shading::kBlack;
        return;
    }
    CurrentKernels().ramp(plan, t, count, out);
}

// ---- Chunks and grids ---------------------------------------------------------

// Points go through the textures a chunk at a time: the fractal sums of a
// chunk into a buffer on the stack, then each point's colour.
constexpr int Chunk = 256;

// The fractal sums of a chunk, faded in lanes, handed to
// finish(values, first, m).
template <typename Finish>
void FadedFractals(const FractalPlan& plan, const FadePlan& fade, const float* x, const float* y,
                   const float* z, int count, Finish finish)
{
    // One buffer serves all chunks and each stage overwrites it, so finish must use the values
    // before it returns. A count of 600 runs as chunks of 256, 256 and 88 starting at 0, 256 and
    // 512; a count of 0 runs none.
    float n[Chunk];
    for (int start = 0; start < count; start += Chunk) {
        const int m = count - start < Chunk ? count - start : Chunk;
        Fractal(plan, x + start, y + start, z + start, m, n);
        CurrentKernels().fade(fade, n, m);
        finish(n, start, m);
    }
}

// A grid coordinate: origin + index * step in double, rounded once. The
// index is a window's first index plus an offset, a whole number held
// exactly in double (any sum of ints is far below 2^53).
float GridCoordinate(float origin, double index, float step)
{
    return static_cast<float>(static_cast<double>(origin) + index * static_cast<double>(step));
}

// The 64-bit sum of two int indices as a double, exactly.
double IndexSum(int a, long long b) { return static_cast<double>(static_cast<long long>(a) + b); }

// The order is first column, first row, width, height. This window lets each whole-grid function
// be its window function started at 0, 0.
QORBatchWindow WholeGrid(const QORBatchGrid& grid) { return {0, 0, grid.width, grid.height}; }

// Calls run(x, y, z, count, first) for the window's points a chunk at a time,
// first being the index of the chunk's first result in the window.
template <typename Run>
void ForWindowChunks(const QORBatchGrid& grid, const QORBatchWindow& window, Run run)
{
    if (window.width <= 0 || window.height <= 0) return;
    float xs[Chunk], ys[Chunk], zs[Chunk];
    for (int row = 0; row < window.height; ++row) {
        const float y = GridCoordinate(grid.y0, IndexSum(window.row, row), grid.dy);
        const std::size_t rowStart =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(window.width);
        for (int column = 0; column < window.width; column += Chunk) {
            const int m = window.width - column < Chunk ? window.width - column : Chunk;
            // The chunk's first index once; each point's index is that plus k,
            // both whole numbers, so the double sum is exact.
            const double first = IndexSum(window.column, column);
            for (int k = 0; k < m; ++k) {
                xs[k] = GridCoordinate(grid.x0, first + static_cast<double>(k), grid.dx);
                ys[k] = y;
                zs[k] = grid.z0;
            }
            run(xs, ys, zs, m, rowStart + static_cast<std::size_t>(column));
        }
    }
}

// ---- Textures -----------------------------------------------------------------

void Marble(const QORMarbleParameters& p, const float* x, const float* y, const float* z, int count,
            Text3DRGB* out)
{
    // The faded fractal sum is the position looked up in the colour ramp. The plans are made at
    // each call, which for a grid window means once per chunk.
    const FractalPlan plan = MakeFractalPlan(p.fractal, p.useTurbulence != 0);
    const RampPlan ramp = MakeRampPlan(p.keys);
    FadedFractals(plan, MakeFadePlan(p.fadeSize), x, y, z, count,
                  [&](const float* t, int first, int m) { RampColors(ramp, t, m, out + first); });
}

void RockColors(const QORRockParameters& p, const float* x, const float* y, const float* z,
                int count, Text3DRGB* out)
{
    const FractalPlan plan = MakeFractalPlan(p.fractal, p.useTurbulence != 0);
    // Lerp(f, c0, c1) = ((c1 - c0) * f) + c0 per channel.
    const Text3DRGB d{p.color1.r - p.color0.r, p.color1.g - p.color0.g, p.color1.b - p.color0.b};
    // The faded sum is the blend factor: 0 gives color0. With channels 0.2 and 0.6, a factor of
    // 0.5 gives 0.4 * 0.5 + 0.2 = 0.4.
    FadedFractals(plan, MakeFadePlan(p.fadeSize), x, y, z, count,
                  [&](const float* f, int first, int m) {
                      CurrentKernels().blend(p.color0, d, f, m, out + first);
                  });
}

// The coordinate across the bands: x, y, or z for every other direction.
const float* AcrossTheBands(const QORVeinParameters& p, const float* x, const float* y,
                            const float* z)
{
    // Returns one of the caller's arrays and not a copy, so chunked callers must advance it by the
    // same start as x, y and z.
    return p.direction == DirectionX ? x : p.direction == DirectionY ? y : z;
}

// The vein textures put their flag through the shared rule in shading instead of the `!= 0` test
// that Marble and RockColors use; check that rule before replacing one test with the other.
bool VeinUsesTurbulence(const QORVeinParameters& p)
{
    return shading::VeinUsesTurbulence(p.useTurbulence);
}

// VeinPattern's band values (before the fade), one point at a time.
void VeinBandValues(const BandPlan& plan, const float* axis, int count, float* values)
{
    // Works in place: values holds the fractal sums on entry and the band values on return. The
    // absolute value mirrors the band coordinate about 0, so -3 and 3 differ only through their
    // noise.
    for (int k = 0; k < count; ++k)
        values[k] = shading::BandValue(
            shading::BandPhaseOf(values[k], std::fabs(axis[k]), plan.noiseWeight).a);
}

// The alternate colours of count points from their fractal sums n and
// coordinates across the bands, the keys packed once.
void VeinAlternateColors(const QORVeinParameters& p, const float* n, const float* axis, int count,
                         Text3DRGB* out)
{
    const shading::RampKeys keys{{p.keys[0], p.keys[1], p.keys[2], p.keys[3], p.keys[4]}};
    const shading::VeinCursors cursors = shading::PackAlternates(keys);
    for (int j = 0; j < count; ++j) {
        const shading::BandPhase phase =
            shading::BandPhaseOf(n[j], std::fabs(axis[j]), p.noiseWeight);
        // phase.m selects which alternate colours this band, while phase.a places the point within
        // it. VeinAlternate has already handled keys without alternates, so there is a cursor to
        // choose.
        const ColorCursor& k = cursors.key[shading::AlternateIndex(phase.m, cursors.count)];
        // The fade size goes in directly for each point; this texture uses neither a FadePlan nor
        // a RampPlan.
        out[j] = shading::AlternateBandColor(phase.a, shading::BandStart(k.position),
                                             p.keys[0].color, k.color, p.fadeSize);
    }
}

// The fractal sums, the band values, the fade and the ramp, each in lanes.
void Vein(const QORVeinParameters& p, const float* x, const float* y, const float* z, int count,
          Text3DRGB* out)
{
    // The stages share the buffer v, so their order is fixed: fractal sums, then band values, then
    // fade, then ramp positions. FadedFractals cannot be used here because the band step has to
    // come between the sum and the fade.
    const FractalPlan plan = MakeFractalPlan(p.fractal, VeinUsesTurbulence(p));
    const FadePlan fade = MakeFadePlan(p.fadeSize);
    const RampPlan ramp = MakeRampPlan(p.keys);
    const BandPlan band{p.noiseWeight, VeinBandValues};
    const float* axis = AcrossTheBands(p, x, y, z);
    float v[Chunk];
    for (int start = 0; start < count; start += Chunk) {
        const int m = count - start < Chunk ? count - start : Chunk;
        Fractal(plan, x + start, y + start, z + start, m, v);
        CurrentKernels().band(band, axis + start, m, v);
        CurrentKernels().fade(fade, v, m);
        RampColors(ramp, v, m, out + start);
    }
}

void VeinAlternate(const QORVeinParameters& p, const float* x, const float* y, const float* z,
                   int count, Text3DRGB* out)
{
    // With every alternate absent: the base colour throughout.
    if (!shading::HasAlternates(p.keys)) {
        // Answered before any noise is computed, since the result no longer depends on the
        // coordinates.
        for (int k = 0; k < count; ++k)
            out[k] = p.keys[0].color;
        return;
    }
    const FractalPlan plan = MakeFractalPlan(p.fractal, VeinUsesTurbulence(p));
    const float* axis = AcrossTheBands(p, x, y, z);
    float n[Chunk];
    for (int start = 0; start < count; start += Chunk) {
        const int m = count - start < Chunk ? count - start : Chunk;
        Fractal(plan, x + start, y + start, z + start, m, n);
        VeinAlternateColors(p, n, axis + start, m, out + start);
    }
}

// Reduces the tile parameters to a plan once per call. The position of tiles[0] is not passed on,
// so changing it has no effect; the other three tiles supply both colour and position.
void Tiles(const QORChessboardParameters& p, const float* x, const float* y, int count,
           Text3DRGB* out)
{
    if (count <= 0) return;
    const TilePlan plan =
        MakeTilePlan(p.tileSizeX, p.tileSizeY, p.edgeSizeX, p.edgeSizeY, p.rowShift, p.blur,
                     p.edgeColor, p.tiles[0].color, p.tiles[1].color, p.tiles[1].position,
                     p.tiles[2].color, p.tiles[2].position, p.tiles[3].color, p.tiles[3].position);
    // No tiles: the edge colour at every point.
    if (!plan.tiles) {
        for (int k = 0; k < count; ++k)
            out[k] = plan.edge;
        return;
    }
    CurrentKernels().tiles(plan, x, y, count, out);
}

void TilesAt(const QORChessboardParameters& p, const float* x, const float* y, const float*,
             int count, Text3DRGB* out)
{
    Tiles(p, x, y, count, out);
}

} // namespace

// ---- Exported -------------------------------------------------------------------

bool IsBatchPathAvailable(QORBatchPath path) { return path == BatchPathBest || CpuRuns(path); }

// Returns the path in effect afterwards, which is how a caller sees a refusal: a path this machine
// cannot run leaves the choice as it was. BatchPathBest is resolved to a concrete path before it
// is stored, so it is never what comes back.
QORBatchPath SetBatchPath(QORBatchPath path)
{
    if (path == BatchPathBest)
        chosenPath.store(BestPath(), std::memory_order_relaxed);
    else if (CpuRuns(path))
        chosenPath.store(path, std::memory_order_relaxed);
    return CurrentPath();
}

// On first use this also makes the choice and stores it.
QORBatchPath GetBatchPath() { return CurrentPath(); }

const char* BatchPathName(QORBatchPath path)
{
    if (path == BatchPathBest) return "best";
    for (const KnownPath& known : KnownPaths)
        if (known.path == path) return known.name;
    return "unknown";
}

int BatchPaths(QORBatchPath* paths, int capacity)
{
    for (int k = 0; k < KnownPathCount && k < capacity; ++k)
        paths[k] = KnownPaths[k].path;
    return KnownPathCount;
}

// ---- The exported forms ---------------------------------------------------------
//
// Each texture's three forms from its evaluation eval(p, x, y, z, count, out):
// Batch over arrays, Grid over a whole grid, GridWindow over a window of one.
// (Macros, since each form is an exported function of its own name.)

#define QOR_GRID_FORMS(Name, Params, Result, eval)                                                 \
    void Name##Grid(Params p, const QORBatchGrid& grid, Result* out)                               \
    {                                                                                              \
        Name##GridWindow(p, grid, WholeGrid(grid), out);                                           \
    }                                                                                              \
    void Name##GridWindow(Params p, const QORBatchGrid& grid, const QORBatchWindow& window,        \
                          Result* out)                                                             \
    {                                                                                              \
        ForWindowChunks(grid, window,                                                              \
                        [&](const float* x, const float* y, const float* z, int n,                 \
                            std::size_t first) { eval(p, x, y, z, n, out + first); });             \
    }

#define QOR_BATCH_FORMS(Name, Params, Result, eval)                                                \
    void Name##Batch(Params p, const float* x, const float* y, const float* z, int count,          \
                     Result* out)                                                                  \
    {                                                                                              \
        eval(p, x, y, z, count, out);                                                              \
    }                                                                                              \
    QOR_GRID_FORMS(Name, Params, Result, eval)

QOR_BATCH_FORMS(GNoise, int, float, NoiseOf<false>)
QOR_BATCH_FORMS(NormalizeGNoise, int, float, NoiseOf<true>)
QOR_BATCH_FORMS(Fbm, const QORFractalParameters&, float, FractalSums<false>)
QOR_BATCH_FORMS(Turbulence, const QORFractalParameters&, float, FractalSums<true>)
QOR_BATCH_FORMS(MarbleShader, const QORMarbleParameters&, Text3DRGB, Marble)
QOR_BATCH_FORMS(Rock, const QORRockParameters&, Text3DRGB, RockColors)
QOR_BATCH_FORMS(VeinPattern, const QORVeinParameters&, Text3DRGB, Vein)
QOR_BATCH_FORMS(VeinAlternateColorPattern, const QORVeinParameters&, Text3DRGB, VeinAlternate)
// A 2D texture: its arrays form takes no z.
QOR_GRID_FORMS(Chessboard, const QORChessboardParameters&, Text3DRGB, TilesAt)

void ChessboardBatch(const QORChessboardParameters& p, const float* x, const float* y, int count,
                     Text3DRGB* out)
{
    Tiles(p, x, y, count, out);
}
