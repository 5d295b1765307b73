// ComputeRampColor on five arbitrary keys: no read outside the five records,
// and wherever the blend is defined (a value outside 0..1, a value at the
// first present key, a value between two present keys) the result is the
// colour it defines, bit for bit.
#include <cmath>
#include <memory>

#include "ShadingFuzz.h"

namespace {

float Channel(float from, float to, float offset, float span)
{
    return (((to - from) * offset) / span) + from;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // Exactly five records on the heap, so that a sixth read is reported.
    const std::unique_ptr<ColorCursor[]> block(new ColorCursor[5]);
    ColorCursor* const keys = block.get();
    const std::uint8_t absent = in.Byte();
    for (int k = 0; k < 5; ++k) {
        keys[k].color = {in.Float(), in.Float(), in.Float()};
        keys[k].position = in.Float();
        if (absent & (1u << k)) keys[k].position = -1.0f;
    }
    // Now and then the value sits exactly on a key.
    const std::uint8_t pick = in.Byte();
    float x = in.Float();
    if (pick < 5 * 16) x = keys[pick % 5].position;

    const Text3DRGB got = ComputeRampColor(x, keys);

    ColorCursor present[5];
    int n = 0;
    for (int k = 0; k < 5; ++k)
        if (keys[k].position != -1.0f) present[n++] = keys[k];
    if (n == 0) return 0;
    if (x < 0.0f || x > 1.0f) {
        FUZZ_CHECK(SameColor(got, present[0].color), "x=%a", x);
        return 0;
    }
    if (std::isnan(x)) return 0;
    int j = 0;
    while (j < n && !(present[j].position >= x))
        ++j;
    if (j == 0 && present[0].position == x) FUZZ_CHECK(SameColor(got, present[0].color), "x=%a", x);
    if (j >= 1 && j < n) {
        const ColorCursor& p = present[j - 1];
        const ColorCursor& q = present[j];
        const float span = q.position - p.position;
        const float offset = x - p.position;
        const Text3DRGB want{Channel(p.color.r, q.color.r, offset, span),
                             Channel(p.color.g, q.color.g, offset, span),
                             Channel(p.color.b, q.color.b, offset, span)};
        FUZZ_CHECK(SameColor(got, want), "x=%a j=%d got=(%a %a %a) want=(%a %a %a)", x, j, got.r,
                   got.g, got.b, want.r, want.g, want.b);
    }
    return 0;
}
