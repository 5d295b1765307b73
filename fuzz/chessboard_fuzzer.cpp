// Chessboard on arbitrary float bit patterns: no read outside the tile colour
// table and no undefined conversion for any coordinate or size; a size sum
// that is zero, negative or NaN gives the edge colour; and inside the
// texture's other limits (tile coordinates within the 32-bit range, tile sums
// within 2^24) the colour of the tile pattern, built step by step from the
// exported primitives.
#include <cmath>

#include "ShadingFuzz.h"

namespace {

bool InIntRange(float f) { return f >= -2147483648.0f && f < 2147483648.0f; }

float Max0(float a) { return a > 0.0f ? a : 0.0f; }

// The integral of the linear edge profile up to t.
float Ramp(float t, float h)
{
    const float n = static_cast<float>(Floor(t));
    return Max0((t - n) - h) + ((1.0f - (h + h)) * n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const float x = in.Float(), y = in.Float();
    const float tileX = in.Float(), tileY = in.Float();
    const float edgeX = in.Float(), edgeY = in.Float();
    const float rowShift = in.Float(), blur = in.Float();
    const Text3DRGB edge = Color(in);
    const std::uint8_t absent = in.Byte();
    Text3DRGB tiles[4];
    float positions[4];
    for (int k = 0; k < 4; ++k) {
        tiles[k] = Color(in);
        positions[k] = (absent & (1u << k)) ? -1.0f : in.Float();
    }

    const Text3DRGB got =
        Chessboard(x, y, tileX, tileY, edgeX, edgeY, rowShift, blur, edge, tiles[0], positions[0],
                   tiles[1], positions[1], tiles[2], positions[2], tiles[3], positions[3]);

    const float periodX = edgeX + tileX;
    const float periodY = edgeY + tileY;
    if (!(periodX > 0.0f && periodY > 0.0f)) {
        FUZZ_CHECK(SameColor(got, edge), "size sums %a %a: got=(%a %a %a)", periodX, periodY, got.r,
                   got.g, got.b);
        return 0;
    }
    // An infinite sum goes through the same arithmetic, u = (x * 10) / p = 0
    // and h = 0 (the unit tests hold those cases); the reference below is
    // built for finite sums only.
    if (!std::isfinite(periodX) || !std::isfinite(periodY)) return 0;
    const float u = (x * 10.0f) / periodX;
    const float v = (y * 10.0f) / periodY;
    const float hx = (edgeX * 0.5f) / periodX;
    const float hy = (edgeY * 0.5f) / periodY;
    Text3DRGB table[4] = {tiles[0]};
    int count = 1;
    for (int k = 1; k < 4; ++k)
        if (positions[k] != -1.0f) table[count++] = tiles[k];
    const float us = Mod(v * 0.5f, 1.0f) > 0.5f ? u + rowShift : u;
    const float w = blur < 0.5f ? blur : 0.5f;
    // The filter window reaches w past the point, which must stay in range too.
    if (!InIntRange(us) || !InIntRange(v) || !InIntRange(us + 0.5f) || !InIntRange(v + 0.5f))
        return 0;
    const int iu = Floor(us);
    const int iv = Floor(v);
    const long long k = static_cast<long long>(iu) + iv + 2;
    if (k > (1 << 24) || k < -(1 << 24)) return 0;
    const float fu = us - static_cast<float>(iu);
    const float fv = v - static_cast<float>(iv);
    float ex, ey;
    if (blur > 0.0f) {
        ex = (Ramp(w + us, hx) - Ramp(us, hx)) / w;
        ey = (Ramp(w + v, hy) - Ramp(v, hy)) / w;
    } else {
        ex = Smoothstep1(0.0f, hx, fu) - Smoothstep1(1.0f - hx, 1.0f, fu);
        ey = Smoothstep1(0.0f, hy, fv) - Smoothstep1(1.0f - hy, 1.0f, fv);
    }
    const int index =
        static_cast<int>(Mod(static_cast<float>(static_cast<int>(k)), static_cast<float>(count)));
    FUZZ_CHECK(index >= 0 && index < count, "k=%lld count=%d index=%d", k, count, index);
    // A NaN blend weight, profileY * profileX, takes the edge colour.
    const float weight = ey * ex;
    const Text3DRGB want = weight != weight ? edge : MixRGB(edge, table[index], weight);
    FUZZ_CHECK(SameColor(got, want), "x=%a y=%a u'=%a v=%a got=(%a %a %a) want=(%a %a %a)", x, y,
               us, v, got.r, got.g, got.b, want.r, want.g, want.b);
    return 0;
}
