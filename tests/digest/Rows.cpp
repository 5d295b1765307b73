// The digest table: one row per exported shading function. Each row draws its
// inputs from a stream seeded by its own name, so rows are independent.
#include "Digest.h"

namespace digest {
namespace {

// Every pair or triple of the core edge values, then count random draws.
template <typename F> void EdgePairs(F f)
{
    for (float a : CoreEdges())
        for (float b : CoreEdges())
            f(a, b);
}

template <typename F> void EdgeTriples(F f)
{
    for (float a : CoreEdges())
        EdgePairs([&](float b, float c) { f(a, b, c); });
}

template <typename F> void Repeat(int count, F f)
{
    for (int i = 0; i < count; ++i)
        f();
}

// ---- Shading primitives ---------------------------------------------------

void EvaluateClamp(Results& out)
{
    EdgeTriples([&](float x, float lo, float hi) { out.Add(Clamp(x, lo, hi)); });
    Inputs in("Clamp");
    Repeat(20000, [&] {
        const float x = in.Any(), lo = in.Any(), hi = in.Any();
        out.Add(Clamp(x, lo, hi));
    });
}

void EvaluateFloor(Results& out)
{
    for (float x : EdgeValues())
        out.Add(Floor(x));
    Inputs in("Floor");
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
        const float a = in.Any(), b = in.Any(), t = in.Mostly(-0.5f, 1.5f);
        out.Add(MixFloat(a, b, t));
    });
}

void EvaluateMixRGB(Results& out)
{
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
        const float e0 = in.Mostly(-1.0f, 1.0f), e1 = in.Mostly(0.0f, 2.0f);
        const float e2 = in.Mostly(0.0f, 3.0f), e3 = in.Mostly(1.0f, 4.0f);
        out.Add(Smoothpulse(e0, e1, e2, e3, in.Any()));
    });
}

void EvaluateSmoothpulseTrain(Results& out)
{
    Inputs in("SmoothpulseTrain");
    Repeat(20000, [&] {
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
    static const int kDimensions[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 4, -1};
    return kDimensions[in.Below(12)];
}

// A coordinate: mostly a point of an ordinary scene, sometimes anything.
float Coordinate(Inputs& in) { return in.Below(8) == 0 ? in.Any() : in.Range(-300.0f, 300.0f); }

void EvaluateGNoise(Results& out)
{
    for (int dimension = 1; dimension <= 3; ++dimension)
        EdgeTriples([&](float x, float y, float z) { out.Add(GNoise(dimension, x, y, z)); });
    Inputs in("GNoise");
    Repeat(60000, [&] {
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

} // namespace

const std::vector<Row>& Rows()
{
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
    };
    return rows;
}

} // namespace digest
