// The three Catmull-Rom splines on arbitrary knots, knot counts and float
// parameters: no knot outside the array is read (the knots sit in a heap
// block of exactly nknots), no undefined conversion (NaN and infinite
// parameters included), and for every parameter that is a number the value
// of the span it selects, evaluated term by term as the splines are defined.
#include <cmath>
#include <vector>

#include "ShadingFuzz.h"

namespace {

struct Window {
    bool atEnd;
    int knot[4];
    float t;
};

Window Select(float x, int nknots)
{
    const int n = nknots - 3;
    const float a = std::fabs(x) > 1.0f ? 1.0f : std::fabs(x);
    const float s = static_cast<float>(n) * a;
    int j = static_cast<int>(s);
    if (j > n) j = n;
    Window w{j == n, {}, s - static_cast<float>(j)};
    for (int i = 0; i < 4; ++i)
        w.knot[i] = x < 0.0f ? j + 3 - i : j + i;
    return w;
}

template <class Knot> float Evaluate(const Window& w, Knot knot)
{
    if (w.atEnd) return knot(w.knot[1]);
    const float k0 = knot(w.knot[0]), k1 = knot(w.knot[1]);
    const float k2 = knot(w.knot[2]), k3 = knot(w.knot[3]);
    const float c3 = (((1.5f * k1) - (0.5f * k0)) - (1.5f * k2)) + (0.5f * k3);
    const float c2 = ((k0 - (2.5f * k1)) + (k2 + k2)) - (0.5f * k3);
    const float c1 = (((0.0f * k1) - (0.5f * k0)) + (0.5f * k2)) + (0.0f * k3);
    const float c0 = (((0.0f * k0) + k1) + (0.0f * k2)) + (0.0f * k3);
    const float t = w.t;
    return (((((c3 * t) + c2) * t) + c1) * t) + c0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // Up to 40 knots; now and then any count below four, where nothing is read.
    const std::uint8_t count = in.Byte();
    int nknots = count % 41;
    if (count >= 250) {
        const int any = in.Int();
        if (any < 4) nknots = any;
    }
    const float x = in.Float();
    const std::size_t stored = nknots > 0 ? static_cast<std::size_t>(nknots) : 0;
    std::vector<float> floats(stored);
    std::vector<Text3DRGB> colors(stored);
    std::vector<unsigned char> bytes(stored);
    for (std::size_t i = 0; i < stored; ++i) {
        floats[i] = in.Float();
        colors[i] = Color(in);
        bytes[i] = in.Byte();
    }
    // Empty vectors hand out null, which fewer than four knots never touch.
    const float f = SplineFloat(x, nknots, floats.data());
    const Text3DRGB c = SplineRGB(x, nknots, colors.data());
    const float u = SplineUInt(x, nknots, bytes.data());

    if (nknots < 4) {
        FUZZ_CHECK(f == 0.0f && u == 0.0f && SameColor(c, Text3DRGB{0.0f, 0.0f, 0.0f}), "nknots=%d",
                   nknots);
        return 0;
    }
    if (std::isnan(x)) return 0;
    const Window w = Select(x, nknots);
    const float wantF = Evaluate(w, [&](int i) { return floats[static_cast<std::size_t>(i)]; });
    const Text3DRGB wantC{
        Evaluate(w, [&](int i) { return colors[static_cast<std::size_t>(i)].r; }),
        Evaluate(w, [&](int i) { return colors[static_cast<std::size_t>(i)].g; }),
        Evaluate(w, [&](int i) { return colors[static_cast<std::size_t>(i)].b; })};
    const float wantU =
        Evaluate(w, [&](int i) { return static_cast<float>(bytes[static_cast<std::size_t>(i)]); });
    FUZZ_CHECK(SameBits(f, wantF), "x=%a nknots=%d got=%a want=%a", x, nknots, f, wantF);
    FUZZ_CHECK(SameColor(c, wantC), "x=%a nknots=%d", x, nknots);
    FUZZ_CHECK(SameBits(u, wantU), "x=%a nknots=%d got=%a want=%a", x, nknots, u, wantU);
    return 0;
}
