// The digest table: one row per exported shading function. Each row draws its
// inputs from a stream seeded by its own name, so rows are independent.
#include <initializer_list>
#include <string>
#include <vector>

#include "Digest.h"
#include "shaders/QORMoxBatch.h"

namespace digest {
namespace {

// Every pair or triple of the core edge values, then count random draws.
template <typename F> void EdgePairs(F f)
{
    // Goes through the 14 core values in table order, the second argument fastest, which makes 196
    // calls.
    for (float a : CoreEdges())
        for (float b : CoreEdges())
            f(a, b);
}

template <typename F> void EdgeTriples(F f)
{
    // Fixes the first value and leaves the other two to EdgePairs: 14 times 196 is 2744 calls.
    for (float a : CoreEdges())
        EdgePairs([&](float b, float c) { f(a, b, c); });
}

template <typename F> void Repeat(int count, F f)
{
    // f is called for its effects: it draws from the stream it captured and adds to the results,
    // so the count is part of what a digest stands for.
    for (int i = 0; i < count; ++i)
        f();
}

// ---- Shading primitives ---------------------------------------------------

void EvaluateClamp(Results& out)
{
    // The edge products need no stream. They are hashed before the random draws, so this row has
    // 2744 + 20000 = 22744 values.
    EdgeTriples([&](float x, float lo, float hi) { out.Add(Clamp(x, lo, hi)); });
    Inputs in("Clamp");
    Repeat(20000, [&] {
        // The draws are made in a declaration, where they run from left to right. Written directly
        // as arguments of the call, their order would be up to the compiler and the digests could
        // differ between targets.
        const float x = in.Any(), lo = in.Any(), hi = in.Any();
        out.Add(Clamp(x, lo, hi));
    });
}

void EvaluateFloor(Results& out)
{
    // With one argument the whole edge table is affordable, instead of the shorter core table.
    for (float x : EdgeValues())
        out.Add(Floor(x));
    Inputs in("Floor");
    // A single draw has no order to fix, so it can stand inside the call.
    Repeat(30000, [&] { out.Add(Floor(in.Any())); });
}

void EvaluateMod(Results& out)
{
    EdgePairs([&](float a, float b) { out.Add(Mod(a, b)); });
    Inputs in("Mod");
    Repeat(30000, [&] {
        const float a = in.Any(), b = in.Any();
        out.Add(Mod(a, b));
    });
}

void EvaluateStep(Results& out)
{
    EdgePairs([&](float edge, float x) { out.Add(Step(edge, x)); });
    Inputs in("Step");
    Repeat(10000, [&] {
        const float edge = in.Any(), x = in.Any();
        out.Add(Step(edge, x));
    });
}

void EvaluateLerp(Results& out)
{
    // Here t comes first, while MixFloat below takes it last. The edge values reach each argument
    // either way.
    EdgeTriples([&](float t, float a, float b) { out.Add(Lerp(t, a, b)); });
    Inputs in("Lerp");
    Repeat(20000, [&] {
        const float t = in.Any(), a = in.Any(), b = in.Any();
        out.Add(Lerp(t, a, b));
    });
}

void EvaluateMixFloat(Results& out)
{
    EdgeTriples([&](float a, float b, float t) { out.Add(MixFloat(a, b, t)); });
    Inputs in("MixFloat");
    Repeat(20000, [&] {
        // The weight runs past both ends of 0..1, so the results outside the two endpoints are
        // covered too.
        const float a = in.Any(), b = in.Any(), t = in.Mostly(-0.5f, 1.5f);
        out.Add(MixFloat(a, b, t));
    });
}

void EvaluateMixRGB(Results& out)
{
    // There is no edge product here: seven float arguments would need 14^7, over 105 million
    // calls. Edge values still arrive through Colour and Mostly.
    Inputs in("MixRGB");
    Repeat(20000, [&] {
        const Text3DRGB c0 = in.Colour(), c1 = in.Colour();
        const float t = in.Mostly(-0.5f, 1.5f);
        out.Add(MixRGB(c0, c1, t));
    });
}

void EvaluateSmoothstep1(Results& out)
{
    EdgeTriples([&](float e0, float e1, float x) { out.Add(Smoothstep1(e0, e1, x)); });
    Inputs in("Smoothstep1");
    Repeat(20000, [&] {
        // The two ranges overlap, so some draws have e0 above e1 and cover reversed edges.
        const float e0 = in.Mostly(-1.0f, 1.0f), e1 = in.Mostly(-1.0f, 2.0f), x = in.Any();
        out.Add(Smoothstep1(e0, e1, x));
    });
}

void EvaluateSmoothstep2(Results& out)
{
    for (float t : EdgeValues())
        out.Add(Smoothstep2(t));
    Inputs in("Smoothstep2");
    Repeat(20000, [&] { out.Add(Smoothstep2(in.Any())); });
}

void EvaluateSmoothpulse(Results& out)
{
    Inputs in("Smoothpulse");
    Repeat(20000, [&] {
        // The four ranges overlap and rise, so the edges are often in ascending order but not in
        // every draw.
        const float e0 = in.Mostly(-1.0f, 1.0f), e1 = in.Mostly(0.0f, 2.0f);
        const float e2 = in.Mostly(0.0f, 3.0f), e3 = in.Mostly(1.0f, 4.0f);
        out.Add(Smoothpulse(e0, e1, e2, e3, in.Any()));
    });
}

void EvaluateSmoothpulseTrain(Results& out)
{
    Inputs in("SmoothpulseTrain");
    Repeat(20000, [&] {
        // The edges lie mostly within 0..1, while period and x may have whatever size or sign,
        // zero and NaN included.
        const float e0 = in.Mostly(0.0f, 0.3f), e1 = in.Mostly(0.2f, 0.5f);
        const float e2 = in.Mostly(0.4f, 0.8f), e3 = in.Mostly(0.7f, 1.0f);
        const float period = in.Any(), x = in.Any();
        out.Add(SmoothpulseTrain(e0, e1, e2, e3, period, x));
    });
}

void EvaluateFadeout(Results& out)
{
    Inputs in("Fadeout");
    Repeat(20000, [&] {
        const float v = in.Any(), f = in.Any(), w = in.Mostly(0.0f, 2.0f), s = in.Any();
        out.Add(Fadeout(v, f, w, s));
    });
}

void EvaluateLength(Results& out)
{
    EdgeTriples([&](float x, float y, float z) { out.Add(Length(x, y, z)); });
    Inputs in("Length");
    Repeat(20000, [&] {
        const float x = in.Any(), y = in.Any(), z = in.Any();
        out.Add(Length(x, y, z));
    });
}

void EvaluateNormalize2(Results& out)
{
    Inputs in("Normalize2");
    Repeat(20000, [&] {
        // The function works in place, so the drawn values are also the outputs. Both are hashed,
        // which covers the cases where the input has no usable length, such as infinities.
        float x = in.Any(), y = in.Any();
        Normalize2(&x, &y);
        out.Add(x);
        out.Add(y);
    });
}

void EvaluateNormalize3(Results& out)
{
    Inputs in("Normalize3");
    Repeat(20000, [&] {
        float x = in.Any(), y = in.Any(), z = in.Any();
        Normalize3(&x, &y, &z);
        out.Add(x);
        out.Add(y);
        out.Add(z);
    });
}

// ---- Gradient noise -------------------------------------------------------

// Mostly 1 to 3, sometimes a dimension the noise does not have.
int Dimension(Inputs& in)
{
    // Nine of the twelve entries are 1, 2 or 3. The other three ask for 0, 4 and -1, so the answer
    // to an unsupported dimension is part of the digest too.
    static const int kDimensions[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 4, -1};
    return kDimensions[in.Below(12)];
}

// A coordinate: mostly a point of an ordinary scene, sometimes anything.
float Coordinate(Inputs& in) { return in.Below(8) == 0 ? in.Any() : in.Range(-300.0f, 300.0f); }

void EvaluateGNoise(Results& out)
{
    // The edge triples run once per dimension, giving 3 times 2744 = 8232 values before the random
    // ones. All three coordinates are passed in one and two dimensions as well.
    for (int dimension = 1; dimension <= 3; ++dimension)
        EdgeTriples([&](float x, float y, float z) { out.Add(GNoise(dimension, x, y, z)); });
    Inputs in("GNoise");
    Repeat(60000, [&] {
        // The dimension is drawn first and the three coordinates follow whatever it is, so a
        // one-dimensional draw does not skip y and z.
        const int dimension = Dimension(in);
        const float x = Coordinate(in), y = Coordinate(in), z = Coordinate(in);
        out.Add(GNoise(dimension, x, y, z));
    });
}

void EvaluateNormalizeGNoise(Results& out)
{
    Inputs in("NormalizeGNoise");
    Repeat(20000, [&] {
        const int dimension = Dimension(in);
        const float x = Coordinate(in), y = Coordinate(in), z = Coordinate(in);
        out.Add(NormalizeGNoise(dimension, x, y, z));
    });
}

// ---- Fractal sums and textures --------------------------------------------

// One of a few fixed values, or now and then any value.
float Pick(Inputs& in, std::initializer_list<float> values)
{
    // One more outcome than there are values: with three values, each has a chance of one in four
    // and Any has the fourth.
    const int n = static_cast<int>(values.size());
    const int k = in.Below(n + 1);
    // An initializer_list has no index operator, hence begin()[k]. The test on k keeps the index
    // in range and lets Any run in the remaining case alone.
    return k < n ? values.begin()[k] : in.Any();
}

// The seven arguments every fractal sum takes. Octave counts stay small (a
// count from Any may reach the cap of 1024, now and then).
struct Fractal {
    int dimension;
    float x, y, z, octaves, lacunarity, gain;
};

Fractal DrawFractal(Inputs& in)
{
    // One statement per member fixes the order of the draws. Moving a line here changes the inputs
    // of every row that uses fractal arguments, including the batch rows.
    Fractal f{};
    f.dimension = Dimension(in);
    f.x = in.Mostly(-20.0f, 20.0f);
    f.y = in.Mostly(-20.0f, 20.0f);
    f.z = in.Mostly(-20.0f, 20.0f);
    // Half of the counts are fractional values below 8. The other half come from fixed cases such
    // as none, negative, almost none and whole, and one in eight of those comes from Any.
    f.octaves = in.Below(2) == 0 ? in.Range(0.0f, 8.0f)
                                 : Pick(in, {0.0f, -1.0f, 0.01f, 1.0f, 2.5f, 3.0f, 6.0f});
    // The list holds 1.0, where the frequency stays the same from octave to octave, beside a
    // lacunarity of 2 and one slightly below it.
    f.lacunarity = in.Below(2) == 0 ? in.Range(0.5f, 3.0f) : Pick(in, {2.0f, 1.9f, 1.0f});
    f.gain = in.Below(2) == 0 ? in.Range(-1.0f, 1.0f) : Pick(in, {0.5f, 0.0f, -0.5f, 1.0f});
    return f;
}

float FadeSize(Inputs& in)
{
    // The sizes include zero and negative ones, so the digest also covers what a texture does
    // without a usable fade distance.
    return in.Below(2) == 0 ? in.Range(-2.0f, 12.0f) : Pick(in, {0.0f, 1.0f, 5.0f, 10.0f, -1.0f});
}

// Five ramp keys: mostly ascending positions (absent keys among them), else
// any positions at all.
struct Ramp {
    ColorCursor keys[5];
};

Ramp DrawRamp(Inputs& in)
{
    Ramp ramp{};
    // Three ramps in four are ordered. The rest take each position from Inputs::Position, in no
    // order.
    const bool ordered = in.Below(4) != 0;
    // Half of the ordered ramps start exactly at 0. The others start a little before or after it,
    // which leaves lookups below the first key.
    float position = in.Below(2) == 0 ? 0.0f : in.Range(-0.2f, 0.3f);
    for (ColorCursor& key : ramp.keys) {
        key.color = in.Colour();
        if (ordered) {
            // An absent key is stored as -1, but the running position is kept. If the second key
            // is absent and the position is 0.2, the third still continues from 0.2, so the
            // present keys stay in ascending order.
            key.position = in.Below(6) == 0 ? -1.0f : position;
            // A step may be 0, which puts two keys in the same place, and four steps of nearly 0.4
            // can carry the last key beyond 1.
            position = position + in.Range(0.0f, 0.4f);
        } else {
            key.position = in.Position();
        }
    }
    return ramp;
}

void EvaluateFbm(Results& out)
{
    Inputs in("Fbm");
    // Fewer rounds than for the primitives, since one sum calls for noise once per octave.
    Repeat(10000, [&] {
        const Fractal f = DrawFractal(in);
        out.Add(Fbm(f.dimension, f.x, f.y, f.z, f.octaves, f.lacunarity, f.gain));
    });
}

void EvaluateTurbulence(Results& out)
{
    Inputs in("Turbulence");
    Repeat(10000, [&] {
        const Fractal f = DrawFractal(in);
        out.Add(Turbulence(f.dimension, f.x, f.y, f.z, f.octaves, f.lacunarity, f.gain));
    });
}

void EvaluateComputeRampColor(Results& out)
{
    Inputs in("ComputeRampColor");
    Repeat(20000, [&] {
        const Ramp ramp = DrawRamp(in);
        // Reaches a quarter beyond both ends of the usual range, so lookups before the first and
        // after the last key occur.
        const float x = in.Mostly(-0.25f, 1.25f);
        out.Add(ComputeRampColor(x, ramp.keys));
        // At a key's own position too.
        const float atKey = ramp.keys[in.Below(5)].position;
        // Meeting a key exactly is the boundary between two segments, which random positions would
        // hardly hit. The position may also be -1 or an edge value. With two colours per round,
        // the row has 20000 * 2 * 3 = 120000 values.
        out.Add(ComputeRampColor(atKey, ramp.keys));
    });
}

// A flag byte of the marble and rock textures: any non-zero selects Turbulence.
unsigned char TurbulenceByte(Inputs& in)
{
    // 2 and 255 are there so that a comparison with exactly 1 would show in the digest.
    static const unsigned char kBytes[] = {0, 1, 2, 255};
    return kBytes[in.Below(4)];
}

void EvaluateMarbleShader(Results& out)
{
    Inputs in("MarbleShader");
    Repeat(8000, [&] {
        // The parts are drawn in a fixed order: fractal, flag, fade, ramp. Each is completed
        // before the call, so the long argument list contains no draws.
        const Fractal f = DrawFractal(in);
        const unsigned char turbulence = TurbulenceByte(in);
        const float fade = FadeSize(in);
        const Ramp r = DrawRamp(in);
        const ColorCursor* k = r.keys;
        out.Add(MarbleShader(f.dimension, f.x, f.y, f.z, turbulence, f.octaves, f.lacunarity,
                             f.gain, fade, k[0].color, k[0].position, k[1].color, k[1].position,
                             k[2].color, k[2].position, k[3].color, k[3].position, k[4].color,
                             k[4].position));
    });
}

void EvaluateRock(Results& out)
{
    Inputs in("Rock");
    Repeat(8000, [&] {
        const Fractal f = DrawFractal(in);
        const unsigned char turbulence = TurbulenceByte(in);
        const float fade = FadeSize(in);
        // Rock blends two colours instead of using a ramp, so this row draws no key positions.
        const Text3DRGB c0 = in.Colour(), c1 = in.Colour();
        out.Add(Rock(f.dimension, f.x, f.y, f.z, turbulence, f.octaves, f.lacunarity, f.gain, fade,
                     c0, c1));
    });
}

// The vein textures' arguments besides the fractal sum's.
struct Vein {
    QORDirectionText3D direction;
    int turbulence;
    float noiseWeight, fadeSize;
    Ramp ramp;
};

Vein DrawVein(Inputs& in)
{
    // 0, 1 and 2 are mixed with 5 and -1, so the digest also records what a direction outside that
    // run gives.
    static const int kDirections[] = {0, 1, 2, 5, -1};
    // 256 and 257 have the low bytes 0 and 1. Code that reads the flag as a single byte and code
    // that reads the whole int therefore disagree on 256, and the digest shows which is used.
    static const int kFlags[] = {0, 1, 2, 257, 256, -1};
    Vein v{};
    v.direction = static_cast<QORDirectionText3D>(kDirections[in.Below(5)]);
    v.turbulence = kFlags[in.Below(6)];
    // A quarter of the draws switch the noise off exactly, which leaves the plain vein pattern.
    v.noiseWeight = in.Below(4) == 0 ? 0.0f : in.Mostly(-2.0f, 2.0f);
    v.fadeSize = FadeSize(in);
    v.ramp = DrawRamp(in);
    return v;
}

template <typename Texture> void EvaluateVeins(const char* seed, Texture texture, Results& out)
{
    // The seed is passed in by the row, since both vein textures share this body. Each must give
    // its own name to keep its inputs independent of the other's.
    Inputs in(seed);
    Repeat(8000, [&] {
        const Fractal f = DrawFractal(in);
        const Vein v = DrawVein(in);
        const ColorCursor* k = v.ramp.keys;
        // The direction stands second, after the dimension, unlike the marble and rock calls. The
        // five keys are spread out as alternating colour and position.
        out.Add(texture(f.dimension, v.direction, f.x, f.y, f.z, v.turbulence, v.noiseWeight,
                        f.octaves, f.lacunarity, f.gain, v.fadeSize, k[0].color, k[0].position,
                        k[1].color, k[1].position, k[2].color, k[2].position, k[3].color,
                        k[3].position, k[4].color, k[4].position));
    });
}

void EvaluateVeinPattern(Results& out) { EvaluateVeins("VeinPattern", VeinPattern, out); }

void EvaluateVeinAlternateColorPattern(Results& out)
{
    // Same arguments as the row above, but another seed, so the two textures are not evaluated on
    // the same points.
    EvaluateVeins("VeinAlternateColorPattern", VeinAlternateColorPattern, out);
}

// ---- Chessboard -----------------------------------------------------------

float PresenceMark(Inputs& in) { return Pick(in, {-1.0f, 0.0f, 0.5f, 1.0f}); }

void EvaluateChessboard(Results& out)
{
    Inputs in("Chessboard");
    Repeat(20000, [&] {
        const float x = in.Mostly(-5.0f, 5.0f), y = in.Mostly(-5.0f, 5.0f);
        // Tile sizes are mostly positive. Mostly now and then gives an edge value, so zero,
        // negative and infinite tiles occur as well.
        const float tileX = in.Mostly(0.1f, 3.0f), tileY = in.Mostly(0.1f, 3.0f);
        // One draw in four has no edge at all on this axis, independently of the other axis.
        const float edgeX = in.Below(4) == 0 ? 0.0f : in.Mostly(0.0f, 1.0f);
        const float edgeY = in.Below(4) == 0 ? 0.0f : in.Mostly(0.0f, 1.0f);
        const float rowShift = in.Below(2) == 0 ? Pick(in, {0.0f, 0.5f}) : in.Range(-1.0f, 1.0f);
        // Besides ordinary blur widths, the fixed picks cover no blur, a negative one and a wide
        // one.
        const float blur = in.Below(2) == 0 ? Pick(in, {0.0f, -1.0f, 0.8f}) : in.Range(0.0f, 0.6f);
        // Colours and marks are drawn in groups first and paired up in the call. Drawing each mark
        // beside its colour would give other inputs.
        const Text3DRGB edge = in.Colour(), c1 = in.Colour(), c2 = in.Colour();
        const Text3DRGB c3 = in.Colour(), c4 = in.Colour();
        const float p1 = PresenceMark(in), p2 = PresenceMark(in);
        const float p3 = PresenceMark(in), p4 = PresenceMark(in);
        out.Add(Chessboard(x, y, tileX, tileY, edgeX, edgeY, rowShift, blur, edge, c1, p1, c2, p2,
                           c3, p3, c4, p4));
    });
}

// ---- Batch evaluation -----------------------------------------------------

// The points of one batch call: up to 40 of them, so that counts below,
// at and above every lane width occur.
struct Points {
    // The three arrays have the same length, because DrawPoints adds to them together. Count may
    // therefore look at x alone.
    std::vector<float> x, y, z;
    int Count() const { return static_cast<int>(x.size()); }
};

template <typename Draw> Points DrawPoints(Inputs& in, Draw draw)
{
    Points p;
    // Gives 0 to 40. With 0 the batch function is called with a count of zero and pointers that
    // may be null.
    const int n = in.Below(41);
    for (int k = 0; k < n; ++k) {
        // The coordinates are drawn point by point, so a point's three values are neighbours in
        // the stream.
        p.x.push_back(draw());
        p.y.push_back(draw());
        p.z.push_back(draw());
    }
    return p;
}

Points DrawScenePoints(Inputs& in)
{
    return DrawPoints(in, [&] { return in.Mostly(-20.0f, 20.0f); });
}

// A small grid: steps of either sign, now and then 0.
QORBatchGrid DrawGrid(Inputs& in)
{
    QORBatchGrid g{};
    g.x0 = in.Mostly(-20.0f, 20.0f);
    g.y0 = in.Mostly(-20.0f, 20.0f);
    g.z0 = in.Mostly(-20.0f, 20.0f);
    // A step of exactly 0 repeats one coordinate along the whole axis.
    g.dx = in.Below(8) == 0 ? 0.0f : in.Range(-0.5f, 0.5f);
    g.dy = in.Below(8) == 0 ? 0.0f : in.Range(-0.5f, 0.5f);
    // Width is 0 to 23 and height 0 to 4, so a grid has at most 92 points. A zero in either gives
    // an empty grid, for which the grid function is still called.
    g.width = in.Below(24);
    g.height = in.Below(5);
    return g;
}

int GridCount(const QORBatchGrid& g)
{
    // The tests keep the result from being negative, as AddResults converts it to an unsigned
    // size.
    return g.width > 0 && g.height > 0 ? g.width * g.height : 0;
}

// The results of one call that writes n values of T.
template <typename T, typename Call> void AddResults(Results& out, int n, Call call)
{
    // The values start at zero and n must match what the call writes. A larger write would run
    // past the buffer, and a smaller one would leave zeros in the hash.
    std::vector<T> values(static_cast<std::size_t>(n));
    call(values.data());
    // T selects the Add overload, so a colour adds three values here and a float one.
    for (const T& v : values)
        out.Add(v);
}

template <typename Call> void AddFloats(Results& out, int n, Call call)
{
    AddResults<float>(out, n, call);
}

template <typename Call> void AddColors(Results& out, int n, Call call)
{
    AddResults<Text3DRGB>(out, n, call);
}

// A point array, then a grid, of one noise function per draw.
template <typename Batch, typename Grid>
void EvaluateNoiseBatch(const char* seed, Batch batch, Grid grid, Results& out)
{
    Inputs in(seed);
    Repeat(800, [&] {
        // One dimension serves both the point array and the grid of a round. All the points of a
        // batch share it.
        const int dimension = Dimension(in);
        const Points p = DrawPoints(in, [&] { return Coordinate(in); });
        AddFloats(out, p.Count(), [&](float* r) {
            batch(dimension, p.x.data(), p.y.data(), p.z.data(), p.Count(), r);
        });
        const QORBatchGrid g = DrawGrid(in);
        // The grid results go into the same hash as the array results, so a change in either
        // function alters this row's digest.
        AddFloats(out, GridCount(g), [&](float* r) { grid(dimension, g, r); });
    });
}

void EvaluateGNoiseBatch(Results& out)
{
    // The row carries the name of the array function but covers GNoiseGrid too, so the grid
    // function has no row of its own.
    EvaluateNoiseBatch("GNoiseBatch", GNoiseBatch, GNoiseGrid, out);
}

void EvaluateNormalizeGNoiseBatch(Results& out)
{
    EvaluateNoiseBatch("NormalizeGNoiseBatch", NormalizeGNoiseBatch, NormalizeGNoiseGrid, out);
}

QORFractalParameters FractalParameters(const Fractal& f)
{
    // The point drawn by DrawFractal is dropped, since a batch takes its points from arrays. Its
    // draws still use up words of the stream.
    return {f.dimension, f.octaves, f.lacunarity, f.gain};
}

template <typename Batch, typename Grid>
void EvaluateFractalBatch(const char* seed, Batch batch, Grid grid, Results& out)
{
    Inputs in(seed);
    // Fewer rounds than for plain noise: a round evaluates up to 40 + 92 points, each a sum over
    // several octaves.
    Repeat(300, [&] {
        const QORFractalParameters f = FractalParameters(DrawFractal(in));
        const Points p = DrawScenePoints(in);
        AddFloats(out, p.Count(),
                  [&](float* r) { batch(f, p.x.data(), p.y.data(), p.z.data(), p.Count(), r); });
        const QORBatchGrid g = DrawGrid(in);
        AddFloats(out, GridCount(g), [&](float* r) { grid(f, g, r); });
    });
}

void EvaluateFbmBatch(Results& out) { EvaluateFractalBatch("FbmBatch", FbmBatch, FbmGrid, out); }

void EvaluateTurbulenceBatch(Results& out)
{
    EvaluateFractalBatch("TurbulenceBatch", TurbulenceBatch, TurbulenceGrid, out);
}

// A texture's parameters drawn once per call, then a point array and a grid.
template <typename Draw, typename Batch, typename Grid>
void EvaluateTextureBatch(const char* seed, Draw draw, Batch batch, Grid grid, Results& out)
{
    Inputs in(seed);
    Repeat(250, [&] {
        // The type depends on the texture, hence auto. Keeping the parameters constant during a
        // round matches how the batch functions take them, once per call.
        const auto params = draw(in);
        const Points p = DrawScenePoints(in);
        AddColors(out, p.Count(), [&](Text3DRGB* r) {
            batch(params, p.x.data(), p.y.data(), p.z.data(), p.Count(), r);
        });
        const QORBatchGrid g = DrawGrid(in);
        AddColors(out, GridCount(g), [&](Text3DRGB* r) { grid(params, g, r); });
    });
}

QORMarbleParameters DrawMarble(Inputs& in)
{
    QORMarbleParameters m{};
    // The order fractal, flag, fade, ramp is the same as in EvaluateMarbleShader. The inputs
    // differ all the same, because the seeds do.
    m.fractal = FractalParameters(DrawFractal(in));
    m.useTurbulence = TurbulenceByte(in);
    m.fadeSize = FadeSize(in);
    const Ramp r = DrawRamp(in);
    for (int k = 0; k < 5; ++k)
        m.keys[k] = r.keys[k];
    return m;
}

QORRockParameters DrawRock(Inputs& in)
{
    QORRockParameters r{};
    r.fractal = FractalParameters(DrawFractal(in));
    r.useTurbulence = TurbulenceByte(in);
    r.fadeSize = FadeSize(in);
    // Two statements, so that color0 is drawn before color1.
    r.color0 = in.Colour();
    r.color1 = in.Colour();
    return r;
}

QORVeinParameters DrawVeinParameters(Inputs& in)
{
    QORVeinParameters p{};
    // The fractal is finished before the vein is drawn, as in EvaluateVeins. The members are then
    // copied across without further draws.
    p.fractal = FractalParameters(DrawFractal(in));
    const Vein v = DrawVein(in);
    p.direction = v.direction;
    p.useTurbulence = v.turbulence;
    p.noiseWeight = v.noiseWeight;
    p.fadeSize = v.fadeSize;
    for (int k = 0; k < 5; ++k)
        p.keys[k] = v.ramp.keys[k];
    return p;
}

void EvaluateMarbleShaderBatch(Results& out)
{
    EvaluateTextureBatch("MarbleShaderBatch", DrawMarble, MarbleShaderBatch, MarbleShaderGrid, out);
}

void EvaluateRockBatch(Results& out)
{
    EvaluateTextureBatch("RockBatch", DrawRock, RockBatch, RockGrid, out);
}

void EvaluateVeinPatternBatch(Results& out)
{
    EvaluateTextureBatch("VeinPatternBatch", DrawVeinParameters, VeinPatternBatch, VeinPatternGrid,
                         out);
}

void EvaluateVeinAlternateColorPatternBatch(Results& out)
{
    // Shares DrawVeinParameters with the row above. The two textures take the same parameter type
    // and differ in the functions called.
    EvaluateTextureBatch("VeinAlternateColorPatternBatch", DrawVeinParameters,
                         VeinAlternateColorPatternBatch, VeinAlternateColorPatternGrid, out);
}

void EvaluateChessboardBatch(Results& out)
{
    Inputs in("ChessboardBatch");
    Repeat(400, [&] {
        QORChessboardParameters c{};
        // The ranges are those of the scalar chessboard row, but here each tile's colour and mark
        // are drawn together.
        c.tileSizeX = in.Mostly(0.1f, 3.0f);
        c.tileSizeY = in.Mostly(0.1f, 3.0f);
        c.edgeSizeX = in.Below(4) == 0 ? 0.0f : in.Mostly(0.0f, 1.0f);
        c.edgeSizeY = in.Below(4) == 0 ? 0.0f : in.Mostly(0.0f, 1.0f);
        c.rowShift = in.Below(2) == 0 ? Pick(in, {0.0f, 0.5f}) : in.Range(-1.0f, 1.0f);
        c.blur = in.Below(2) == 0 ? Pick(in, {0.0f, -1.0f, 0.8f}) : in.Range(0.0f, 0.6f);
        c.edgeColor = in.Colour();
        // The braces evaluate from left to right, so a tile's colour is drawn before its presence
        // mark.
        for (ColorCursor& t : c.tiles)
            t = {in.Colour(), PresenceMark(in)};
        // DrawPoints fills z as well, though a chessboard reads x and y alone. The unused draws
        // are part of the stream, and leaving them out would change the later inputs.
        const Points p = DrawPoints(in, [&] { return in.Mostly(-5.0f, 5.0f); });
        AddColors(out, p.Count(),
                  [&](Text3DRGB* r) { ChessboardBatch(c, p.x.data(), p.y.data(), p.Count(), r); });
        const QORBatchGrid g = DrawGrid(in);
        AddColors(out, GridCount(g), [&](Text3DRGB* r) { ChessboardGrid(c, g, r); });
    });
}

// ---- Colour models --------------------------------------------------------

// A colour component: mostly in 0..1, with exact greys and the ends.
float Component(Inputs& in)
{
    // One draw in four comes from the list, which holds the exact ends 0 and 1. The others reach
    // slightly outside the range.
    return in.Below(4) == 0 ? Pick(in, {0.0f, 1.0f, 0.5f, 0.25f}) : in.Mostly(-0.1f, 1.1f);
}

float Hue(Inputs& in, float lo, float hi)
{
    // The multiples of 60 degrees are where the usual hue formulas change from one sector to the
    // next, and random hues would rarely land on them.
    return in.Below(4) == 0 ? Pick(in, {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f, 360.0f})
                            : in.Mostly(lo, hi);
}

// The three results of a conversion; each starts at a value that no
// conversion gives, so that an output left unwritten shows in the digest.
struct Triple {
    float a = -7.0f, b = -7.0f, c = -7.0f;
};

void AddTriple(Results& out, const Triple& t)
{
    // The outputs are hashed in argument order, so two results swapped with each other would
    // change the digest.
    out.Add(t.a);
    out.Add(t.b);
    out.Add(t.c);
}

template <typename Convert> void EvaluateFromRGB(const char* seed, Convert convert, Results& out)
{
    Inputs in(seed);
    Repeat(20000, [&] {
        const float r = Component(in);
        // Copying a neighbour makes exact ties, which decide which component counts as the
        // largest. g equals r and b equals g in at least one case in eight each, so pure greys
        // occur as well.
        const float g = in.Below(8) == 0 ? r : Component(in);
        const float b = in.Below(8) == 0 ? g : Component(in);
        Triple t;
        convert(r, g, b, t.a, t.b, t.c);
        AddTriple(out, t);
    });
}

// The two conversions share a body but not a seed, so they are evaluated on different colours.
void EvaluateRGBtoHLS(Results& out) { EvaluateFromRGB("RGBtoHLS", RGBtoHLS, out); }
void EvaluateRGBtoHSV(Results& out) { EvaluateFromRGB("RGBtoHSV", RGBtoHSV, out); }

void EvaluateHLStoRGB(Results& out)
{
    Inputs in("HLStoRGB");
    Repeat(20000, [&] {
        // This hue spans several full turns either way. The HSV row below stays near a single
        // turn, from -30 to 390.
        const float h = Hue(in, -1000.0f, 1000.0f), l = Component(in), s = Component(in);
        Triple t;
        HLStoRGB(h, l, s, t.a, t.b, t.c);
        AddTriple(out, t);
    });
}

void EvaluateHSVtoRGB(Results& out)
{
    Inputs in("HSVtoRGB");
    Repeat(20000, [&] {
        const float h = Hue(in, -30.0f, 390.0f), s = Component(in), v = Component(in);
        Triple t;
        HSVtoRGB(h, s, v, t.a, t.b, t.c);
        AddTriple(out, t);
    });
}

// ---- Splines --------------------------------------------------------------

constexpr int kMostKnots = 17;

int KnotCount(Inputs& in)
{
    // No entry may exceed kMostKnots, because the knot arrays have that size. Small and negative
    // counts are included for their own results, and 4 is listed twice to come up more often.
    static const int kCounts[] = {-1, 0, 3, 4, 4, 5, 6, 9, kMostKnots};
    return kCounts[in.Below(9)];
}

float SplineParameter(Inputs& in)
{
    // The fixed picks hold both ends, both zeros and values beyond the ends, and the ordinary
    // draws reach a little past 1 on either side.
    return in.Below(4) == 0 ? Pick(in, {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f})
                            : in.Mostly(-1.2f, 1.2f);
}

void EvaluateSplineFloat(Results& out)
{
    Inputs in("SplineFloat");
    Repeat(20000, [&] {
        // All 17 knots are filled before the count is known. None is ever read unset, and the
        // number of knots drawn does not depend on the count.
        float knots[kMostKnots];
        for (float& k : knots)
            k = in.Mostly(-2.0f, 2.0f);
        const int n = KnotCount(in);
        // The parameter is the one draw inside the call. The count has its own statement above, so
        // their order is fixed.
        out.Add(SplineFloat(SplineParameter(in), n, knots));
    });
}

void EvaluateSplineRGB(Results& out)
{
    Inputs in("SplineRGB");
    Repeat(20000, [&] {
        // Each knot is a whole colour, drawn three components at a time, and the result adds three
        // values.
        Text3DRGB knots[kMostKnots];
        for (Text3DRGB& k : knots)
            k = in.Colour();
        const int n = KnotCount(in);
        out.Add(SplineRGB(SplineParameter(in), n, knots));
    });
}

void EvaluateSplineUInt(Results& out)
{
    Inputs in("SplineUInt");
    Repeat(20000, [&] {
        unsigned char knots[kMostKnots];
        // The low byte of a word gives the full range 0 to 255.
        for (unsigned char& k : knots)
            k = static_cast<unsigned char>(in.Bits() & 0xffu);
        const int n = KnotCount(in);
        out.Add(SplineUInt(SplineParameter(in), n, knots));
    });
}

// ---- Text readers ---------------------------------------------------------

// An exponent: its letter, then mostly a sign and digits, now and then a
// partial one ("e", "e+") that the scan takes and reads as no exponent.
std::string ExponentText(Inputs& in, char letter, int most)
{
    // Half of the exponents use the capital letter: 'p' is 112, and 112 - 97 + 65 = 80 is 'P'.
    std::string text(1, in.Below(2) == 0 ? letter : static_cast<char>(letter - 'a' + 'A'));
    // One in eight stops after the letter and one in eight after the sign. The others get a number
    // from 0 to most, so with 50 "e-37" is possible.
    const int form = in.Below(8);
    if (form == 0) return text;
    text += in.Below(2) == 0 ? '-' : '+';
    if (form == 1) return text;
    return text + std::to_string(in.Below(most + 1));
}

// A hexadecimal float: "0x", hex digits with an optional point, an optional
// binary exponent reaching the subnormals and beyond the float range.
std::string HexText(Inputs& in)
{
    static const char kHexDigits[] = "0123456789abcdefABCDEF";
    std::string text = in.Below(2) == 0 ? "0x" : "0X";
    const int whole = in.Below(4);
    for (int i = 0; i < whole; ++i)
        text += kHexDigits[in.Below(22)];
    // Without digits before the point there must be at least one after it, otherwise "0x." alone
    // could result.
    const int fraction = whole == 0 ? 1 + in.Below(7) : in.Below(7);
    // A point may also come with no digits after it, as in "0x1A.", which is a valid form too.
    if (fraction > 0 || in.Below(4) == 0) text += '.';
    for (int i = 0; i < fraction; ++i)
        text += kHexDigits[in.Below(22)];
    // An exponent of up to 160 either way passes both limits of a float, whose smallest subnormal
    // is 2^-149 and whose largest value is just below 2^128.
    if (in.Below(2) == 0) text += ExponentText(in, 'p', 160);
    return text;
}

// A number as a parameter text holds it: optional sign, then mostly decimal
// digits with an optional fraction and exponent, sometimes a hexadecimal
// float or a spelling of infinity or NaN (whole, or cut short), all built
// from the stream's integers.
std::string NumberText(Inputs& in)
{
    static const char* const kWords[] = {"inf", "INF",    "infinity", "Infinity", "nan",
                                         "NaN", "nan(1)", "infin",    "na"};
    std::string text;
    // A quarter of the numbers get a minus and a quarter a plus. The sign also goes before
    // hexadecimal forms and words, as in "-inf".
    const int sign = in.Below(4);
    if (sign == 0) text += '-';
    if (sign == 1) text += '+';
    // One number in eight is hexadecimal and one in eight is a word. The remaining six are
    // decimal.
    const int form = in.Below(8);
    if (form == 0) return text + HexText(in);
    if (form == 1) return text + kWords[in.Below(9)];
    const int whole = in.Below(4);
    for (int i = 0; i < whole; ++i)
        text += static_cast<char>('0' + in.Below(10));
    // As in HexText, a number without whole digits gets at least one fraction digit, so ".5" can
    // occur but a lone point cannot.
    const int fraction = whole == 0 ? 1 + in.Below(9) : in.Below(9);
    if (fraction > 0 || in.Below(4) == 0) text += '.';
    for (int i = 0; i < fraction; ++i)
        text += static_cast<char>('0' + in.Below(10));
    // Exponents up to 50 overflow a float, which ends near 3.4e38, and also underflow to zero.
    if (in.Below(4) == 0) text += ExponentText(in, 'e', 50);
    return text;
}

// Between the components of a vector or colour: blanks, tabs, line breaks,
// commas with and without blanks, and now and then something that stops the
// scan.
std::string Separator(Inputs& in)
{
    static const char* const kSeparators[] = {" ", "  ", "\t", "\n", ",", ", ", " ,", ";", "/"};
    return kSeparators[in.Below(9)];
}

// count numbers joined by separators, with leading blanks or a trailing word
// now and then, or a word, blanks or nothing alone.
std::string ParameterText(Inputs& in, int count)
{
    static const char* const kWordsAlone[] = {"abc", "", " ", " \t\n ", ",1"};
    // One text in sixteen has no regular number list. It may be empty, blank, a plain word, or
    // begin with a comma.
    if (in.Below(16) == 0) return kWordsAlone[in.Below(5)];
    std::string text = in.Below(4) == 0 ? " " : "";
    // One text in four has a different count: for three components it holds 1 to 4 numbers, so
    // both missing and surplus ones are covered.
    const int numbers = in.Below(4) == 0 ? 1 + in.Below(count + 1) : count;
    for (int i = 0; i < numbers; ++i) {
        // Nothing goes before the first number, so leading blanks come from the choice above
        // alone.
        if (i > 0) text += Separator(in);
        text += NumberText(in);
    }
    if (in.Below(8) == 0) text += " end";
    return text;
}

// The outputs start at a value no text here gives, so that an output left
// unwritten shows in the digest.
constexpr float kUnwritten = -7.0f;

void EvaluateSscanfScalar(Results& out)
{
    Inputs in("sscanfScalar");
    Repeat(10000, [&] {
        float value = kUnwritten;
        // The temporary text lives until the end of this statement, so the pointer from c_str()
        // stays valid during the scan. The return value is hashed first, and the output is read in
        // the next statement, after the scan has finished.
        out.Add(sscanfScalar(ParameterText(in, 1).c_str(), &value));
        out.Add(value);
    });
}

void EvaluateSscanfVector(Results& out)
{
    Inputs in("sscanfVector");
    Repeat(10000, [&] {
        // All three components are hashed even when the scan stops early. How many were written
        // before the stop is therefore part of the digest, next to the return value.
        float v[3] = {kUnwritten, kUnwritten, kUnwritten};
        out.Add(sscanfVector(ParameterText(in, 3).c_str(), &v[0], &v[1], &v[2]));
        for (float c : v)
            out.Add(c);
    });
}

void EvaluateSscanfColor(Results& out)
{
    Inputs in("sscanfColor");
    Repeat(10000, [&] {
        // Four components here, so a text may hold up to five numbers.
        float v[4] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten};
        out.Add(sscanfColor(ParameterText(in, 4).c_str(), &v[0], &v[1], &v[2], &v[3]));
        for (float c : v)
            out.Add(c);
    });
}

} // namespace

const std::vector<Row>& Rows()
{
    // The name must match the key in expected.txt, and a name ending in "Batch" also makes the row
    // run on the available lane paths. The order of the rows does not affect the digests, because
    // each evaluation starts its own stream.
    static const std::vector<Row> rows = {
        {"Clamp", EvaluateClamp},
        {"Floor", EvaluateFloor},
        {"Mod", EvaluateMod},
        {"Step", EvaluateStep},
        {"Lerp", EvaluateLerp},
        {"MixFloat", EvaluateMixFloat},
        {"MixRGB", EvaluateMixRGB},
        {"Smoothstep1", EvaluateSmoothstep1},
        {"Smoothstep2", EvaluateSmoothstep2},
        {"Smoothpulse", EvaluateSmoothpulse},
        {"SmoothpulseTrain", EvaluateSmoothpulseTrain},
        {"Fadeout", EvaluateFadeout},
        {"Length", EvaluateLength},
        {"Normalize2", EvaluateNormalize2},
        {"Normalize3", EvaluateNormalize3},
        {"GNoise", EvaluateGNoise},
        {"NormalizeGNoise", EvaluateNormalizeGNoise},
        {"Fbm", EvaluateFbm},
        {"Turbulence", EvaluateTurbulence},
        {"ComputeRampColor", EvaluateComputeRampColor},
        {"MarbleShader", EvaluateMarbleShader},
        {"Rock", EvaluateRock},
        {"VeinPattern", EvaluateVeinPattern},
        {"VeinAlternateColorPattern", EvaluateVeinAlternateColorPattern},
        {"Chessboard", EvaluateChessboard},
        {"GNoiseBatch", EvaluateGNoiseBatch},
        {"NormalizeGNoiseBatch", EvaluateNormalizeGNoiseBatch},
        {"FbmBatch", EvaluateFbmBatch},
        {"TurbulenceBatch", EvaluateTurbulenceBatch},
        {"MarbleShaderBatch", EvaluateMarbleShaderBatch},
        {"RockBatch", EvaluateRockBatch},
        {"VeinPatternBatch", EvaluateVeinPatternBatch},
        {"VeinAlternateColorPatternBatch", EvaluateVeinAlternateColorPatternBatch},
        {"ChessboardBatch", EvaluateChessboardBatch},
        {"RGBtoHLS", EvaluateRGBtoHLS},
        {"HLStoRGB", EvaluateHLStoRGB},
        {"RGBtoHSV", EvaluateRGBtoHSV},
        {"HSVtoRGB", EvaluateHSVtoRGB},
        {"SplineFloat", EvaluateSplineFloat},
        {"SplineRGB", EvaluateSplineRGB},
        {"SplineUInt", EvaluateSplineUInt},
        {"sscanfScalar", EvaluateSscanfScalar},
        {"sscanfVector", EvaluateSscanfVector},
        {"sscanfColor", EvaluateSscanfColor},
    };
    return rows;
}

} // namespace digest
