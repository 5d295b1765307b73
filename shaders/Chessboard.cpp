// The chessboard texture: a grid of tiles in up to four colours cycling along
// the diagonals, with a soft band of the edge colour along every boundary.
//
// Bit-exact inside its limits; each parenthesised step is one float operation,
// evaluated in the order written. Outside them (a size sum that is not
// positive and finite, tile coordinates that are NaN, infinite or beyond the
// 32-bit range of Floor, a tile sum beyond +-2^24) the result is the edge
// colour, and no colour outside the table is ever read.
#include <cmath>
#include <cstdint>

#include "shaders/ShadingMathImpl.h"

namespace {

// The tile sum must stay where its float value is exact, so that the modulo
// over the colour count is exact and the table index stays in 0..count-1.
constexpr std::int64_t kMaxTileSum = std::int64_t{1} << 24;

// The offset added to the tile sum: it decides which table entry the tile at
// iu = iv = 0 takes (the first of two, the third of three or four).
constexpr int kTileSumOffset = 2;

struct TileTable {
    Text3DRGB colors[4];
    int count;
};

void AddIfPresent(TileTable& table, Text3DRGB color, float position)
{
    if (shading::IsPresent(position)) table.colors[table.count++] = color;
}

// A tile period that tiles the plane: positive and finite; false for NaN.
bool HasTiles(float period) { return period > 0.0f && std::isfinite(period); }

// Inside the 32-bit range of Floor; false for NaN and infinities.
bool InFloorRange(float f) { return f >= -shading::kInt32Limit && f < shading::kInt32Limit; }

float Max0(float a) { return a > 0.0f ? a : 0.0f; }

float PlainProfile(float f, float h)
{
    return shading::Smoothstep1(0.0f, h, f) - shading::Smoothstep1(1.0f - h, 1.0f, f);
}

// The ramp of the filtered profile: 1 - 2h for each whole period below t,
// plus max(0, frac - h). That term has no upper bound (it is not limited to
// 1 - 2h), so the ramp drops by h at each boundary and a window just past one
// can average below 0.
float Ramp(float t, float h)
{
    const float n = shading::ToFloat(shading::Floor(t));
    return Max0((t - n) - h) + ((1.0f - (h + h)) * n);
}

// The profile averaged over the window running forward from t; unclamped.
float FilteredProfile(float t, float h, float w) { return (Ramp(w + t, h) - Ramp(t, h)) / w; }

} // namespace

Text3DRGB Chessboard(const float& x, const float& y, const float& tileSizeX, const float& tileSizeY,
                     const float& edgeSizeX, const float& edgeSizeY, const float& rowShift,
                     const float& blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                     float /*tilePosition1: the first colour is always present*/,
                     Text3DRGB tileColor2, float tilePosition2, Text3DRGB tileColor3,
                     float tilePosition3, Text3DRGB tileColor4, float tilePosition4)
{
    const float periodX = edgeSizeX + tileSizeX;
    const float periodY = edgeSizeY + tileSizeY;
    // A size sum that is zero, negative, NaN or infinite (an infinite size
    // among them) has no tiles: the edge colour.
    if (!HasTiles(periodX) || !HasTiles(periodY)) return edgeColor;

    const float u = (x * 10.0f) / periodX;
    const float v = (y * 10.0f) / periodY;
    const float hx = (edgeSizeX * 0.5f) / periodX;
    const float hy = (edgeSizeY * 0.5f) / periodY;

    TileTable table{{tileColor1}, 1};
    AddIfPresent(table, tileColor2, tilePosition2);
    AddIfPresent(table, tileColor3, tilePosition3);
    AddIfPresent(table, tileColor4, tilePosition4);

    // Rows with an odd index are shifted, except exactly at their lower boundary.
    const float us = shading::Mod(v * 0.5f, 1.0f) > 0.5f ? u + rowShift : u;

    // NaN, infinite or huge tile coordinates, and tile sums whose float value
    // is no longer exact, have no tile colour: the edge colour.
    if (!InFloorRange(us) || !InFloorRange(v)) return edgeColor;
    const int iu = shading::Floor(us);
    const int iv = shading::Floor(v);
    const std::int64_t k = std::int64_t{iu} + iv + kTileSumOffset;
    if (k < -kMaxTileSum || k > kMaxTileSum) return edgeColor;

    const float fu = us - shading::ToFloat(iu);
    const float fv = v - shading::ToFloat(iv);

    float edgeX;
    float edgeY;
    // A NaN blur is not positive: plain profile.
    if (blur > 0.0f) {
        const float w = blur < 0.5f ? blur : 0.5f;
        edgeX = FilteredProfile(us, hx, w);
        edgeY = FilteredProfile(v, hy, w);
    } else {
        edgeX = PlainProfile(fu, hx);
        edgeY = PlainProfile(fv, hy);
    }

    // |k| <= 2^24, so float(k) is exact and the modulo lies in 0..count-1.
    const float sum = shading::ToFloat(static_cast<int>(k));
    const int index = shading::TruncateToInt(shading::Mod(sum, shading::ToFloat(table.count)));
    return shading::MixRGB(edgeColor, table.colors[index], edgeY * edgeX);
}
