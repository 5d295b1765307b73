// The shading primitives and the gradient noise on arbitrary float bit
// patterns: no undefined behaviour, no read outside the tables, and the
// ranges and edge rules that hold for every input.
#include <cmath>

#include "FuzzInput.h"
#include "shaders/QORMoxShading.h"

namespace {

// Below 2^31 in magnitude the integer part fits the lattice index.
bool OnLattice(float c) { return std::isfinite(c) && std::fabs(c) < 2147483648.0f; }

// An infinity equals its own floor and passes here; NaN does not.
bool Integral(float c) { return std::floor(c) == c; }

// |GNoise| <= 1/2, sqrt(2)/2, sqrt(3)/2 for unit gradients; the gradients are
// unit to six decimals, and each corner term and blend rounds once more.
constexpr float kBound[4] = {0.0f, 0.5f, 0.70710678f, 0.8660254f};
constexpr float kSlack = 1e-5f;

void CheckNoise(int dimension, float x, float y, float z)
{
    const float n = GNoise(dimension, x, y, z);
    const float m = NormalizeGNoise(dimension, x, y, z);
    // The remap takes -1..1 to 0..1, so n = -0.5 must give exactly 0.25.
    FUZZ_CHECK(SameBits(m, (n + 1.0f) * 0.5f), "d=%d x=%a y=%a z=%a n=%a m=%a", dimension, x, y, z,
               n, m);
    FUZZ_CHECK(std::isnan(m) || (m >= 0.0f && m <= 1.0f), "d=%d x=%a y=%a z=%a m=%a", dimension, x,
               y, z, m);
    // Returning here also keeps the code below in bounds: dimension is the loop limit over the
    // three entries of used and the index into kBound.
    if (dimension < 1 || dimension > 3) {
        FUZZ_CHECK(n == 0.0f, "d=%d x=%a y=%a z=%a n=%a", dimension, x, y, z, n);
        return;
    }

    // Coordinates the dimension does not use take no part.
    if (dimension == 1)
        FUZZ_CHECK(SameBits(n, GNoise(1, x, 0.0f, 0.0f)), "x=%a y=%a z=%a", x, y, z);
    if (dimension == 2) FUZZ_CHECK(SameBits(n, GNoise(2, x, y, 0.0f)), "x=%a y=%a z=%a", x, y, z);

    const float used[3] = {x, y, z};
    bool anyNaN = false;
    bool allOnLattice = true;
    bool allIntegral = true;
    for (int k = 0; k < dimension; ++k) {
        anyNaN = anyNaN || std::isnan(used[k]);
        allOnLattice = allOnLattice && OnLattice(used[k]);
        // OnLattice is asked again because Integral alone would count an infinity as a lattice
        // point.
        allIntegral = allIntegral && OnLattice(used[k]) && Integral(used[k]);
    }
    if (anyNaN) FUZZ_CHECK(std::isnan(n), "d=%d x=%a y=%a z=%a n=%a", dimension, x, y, z, n);
    if (allOnLattice)
        FUZZ_CHECK(std::fabs(n) <= kBound[dimension] + kSlack, "d=%d x=%a y=%a z=%a n=%a",
                   dimension, x, y, z, n);
    // At a lattice point the offset to its own corner is zero and the other corners have no blend
    // weight, so the noise vanishes.
    if (allIntegral) FUZZ_CHECK(n == 0.0f, "d=%d x=%a y=%a z=%a n=%a", dimension, x, y, z, n);
}

void CheckPrimitives(float a, float b, float c, float d, float e, float f)
{
    const int n = Floor(a);
    if (OnLattice(a)) {
        // Compared in double because n + 1 can overflow int and float drops the 1 from 2^24 on:
        // 16777216.0f + 1.0f is 16777216.0f again, and the upper test would fail.
        FUZZ_CHECK(static_cast<double>(n) <= a && a < static_cast<double>(n) + 1.0, "x=%a n=%d", a,
                   n);
    } else if (std::isnan(a)) {
        FUZZ_CHECK(n == 0, "x=%a n=%d", a, n);
    } else {
        // Infinities and magnitudes from 2^31 up must saturate. -2^31 itself also lands here and
        // still gets its exact value.
        FUZZ_CHECK(n == (a > 0.0f ? 2147483647 : -2147483647 - 1), "x=%a n=%d", a, n);
    }

    const float step = Step(a, b);
    FUZZ_CHECK(step == 0.0f || step == 1.0f, "edge=%a x=%a r=%a", a, b, step);

    const float clamped = Clamp(a, b, c);
    // With b > c no result could satisfy both limits, so crossed limits are left unchecked.
    if (!std::isnan(a) && !std::isnan(b) && !std::isnan(c) && b <= c)
        FUZZ_CHECK(clamped >= b && clamped <= c, "x=%a lo=%a hi=%a r=%a", a, b, c, clamped);

    const float mixed = MixFloat(a, b, c);
    // The end value must come back untouched even if the other end is infinite or NaN, where a +
    // (b - a) * 0 would give NaN. A NaN weight fails both comparisons and is not checked.
    if (c <= 0.0f) FUZZ_CHECK(SameBits(mixed, a), "a=%a b=%a t=%a r=%a", a, b, c, mixed);
    if (c >= 1.0f) FUZZ_CHECK(SameBits(mixed, b), "a=%a b=%a t=%a r=%a", a, b, c, mixed);
    const Text3DRGB c0{a, b, c};
    const Text3DRGB c1{d, e, f};
    // d is both c1's red and the weight, so d = 3 must return a red of 3.
    const Text3DRGB rgb = MixRGB(c0, c1, d);
    if (d <= 0.0f) FUZZ_CHECK(SameBits(rgb.r, a) && SameBits(rgb.b, c), "t=%a", d);
    if (d >= 1.0f) FUZZ_CHECK(SameBits(rgb.r, d) && SameBits(rgb.b, f), "t=%a", d);
    (void)Lerp(a, b, c);

    const float s1 = Smoothstep1(a, b, c);
    FUZZ_CHECK(std::isnan(s1) || (s1 >= 0.0f && s1 <= 1.0f), "e0=%a e1=%a x=%a r=%a", a, b, c, s1);
    (void)Smoothstep2(a);
    (void)Smoothpulse(a, b, c, d, e);
    (void)SmoothpulseTrain(a, b, c, d, e, f);
    (void)Mod(a, b);
    // Holds for a NaN or infinite a as well.
    FUZZ_CHECK(Mod(a, 0.0f) == 0.0f, "a=%a", a);

    FUZZ_CHECK(Fadeout(a, b, c, 0.0f) == 1.0f, "v=%a f=%a w=%a", a, b, c);
    (void)Fadeout(a, b, c, d);

    const float length = Length(a, b, c);
    FUZZ_CHECK(std::isnan(length) || length >= 0.0f, "x=%a y=%a z=%a r=%a", a, b, c, length);
    float x = a, y = b, z = c;
    Normalize3(&x, &y, &z);
    // Normalize3 works in place, so x and y are reloaded before the two-component call.
    x = d;
    y = e;
    Normalize2(&x, &y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int dimension = in.Dimension();
    const auto [x, y, z, u, v, w] = in.Floats<6>();
    CheckNoise(dimension, x, y, z);
    CheckPrimitives(x, y, z, u, v, w);
    return 0;
}
