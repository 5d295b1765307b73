// The chessboard texture: a grid of tiles in up to four colours cycling along
// the diagonals, with a soft band of the edge colour along every boundary.
// The arithmetic is ChessboardImpl.h's, here on one point at a time.
//
// Bit-exact: each parenthesised step is one float operation, evaluated in the
// order written, infinite sizes included (a tile size of +inf with finite
// coordinates and edges puts every point inside tile 0). The edge colour
// stands where no tile colour is defined: a size sum that is zero, negative
// or NaN, tile coordinates that are NaN, infinite or beyond the 32-bit range
// of Floor, a tile sum beyond +-2^24, and a weight that the steps make NaN
// (an infinite edge size gives h = inf / inf). No colour outside the table
// is ever read.
#include <cstdint>
#include <initializer_list>

#include "shaders/ChessboardImpl.h"

namespace {

using shading::PlainLanes;
using shading::batch::TilePlan;

// The tile sum must stay where its float value is exact, so that the modulo
// over the colour count is exact and the table index stays in 0..count-1.
constexpr std::int64_t kMaxTileSum = std::int64_t{1} << 24;

// Inside the 32-bit range of Floor; false for NaN and infinities.
bool InFloorRange(float f) { return f >= -shading::kInt32Limit && f < shading::kInt32Limit; }

// The tile sum iu + iv + 2 within +-2^24, taken without overflow. (The
// offset 2 decides which table entry the tile at iu = iv = 0 takes: the
// first of two, the third of three or four.)
bool TileSumInRange(int iu, int iv)
{
    const std::int64_t k = std::int64_t{iu} + iv + 2;
    return k >= -kMaxTileSum && k <= kMaxTileSum;
}

QOR_NOISE_INLINE Text3DRGB TileAt(const TilePlan& plan, float x, float y)
{
    if (!plan.tiles) return plan.edge;
    shading::ColorLanes<PlainLanes> c;
    const auto inRange = [](float f) { return InFloorRange(f); };
    const auto sumInRange = [](int iu, int iv) { return TileSumInRange(iu, iv); };
    if (!shading::TileColorOf<PlainLanes>(plan, x, y, inRange, sumInRange, c)) return plan.edge;
    return {c.r, c.g, c.b};
}

QOR_NOISE_INLINE TilePlan PlanOf(float tileSizeX, float tileSizeY, float edgeSizeX, float edgeSizeY,
                                 float rowShift, float blur, Text3DRGB edgeColor,
                                 Text3DRGB tileColor1, Text3DRGB tileColor2, float tilePosition2,
                                 Text3DRGB tileColor3, float tilePosition3, Text3DRGB tileColor4,
                                 float tilePosition4)
{
    TilePlan p{};
    p.periodX = edgeSizeX + tileSizeX;
    p.periodY = edgeSizeY + tileSizeY;
    // False for NaN; +inf tiles (every finite point lies in tile 0).
    p.tiles = p.periodX > 0.0f && p.periodY > 0.0f;
    p.hx = (edgeSizeX * 0.5f) / p.periodX;
    p.hy = (edgeSizeY * 0.5f) / p.periodY;
    p.rowShift = rowShift;
    // A NaN blur is not positive: plain profile.
    p.filtered = blur > 0.0f;
    p.window = blur < 0.5f ? blur : 0.5f;
    p.edge = edgeColor;
    p.table[0] = tileColor1;
    p.count = 1;
    for (const ColorCursor& t :
         {ColorCursor{tileColor2, tilePosition2}, ColorCursor{tileColor3, tilePosition3},
          ColorCursor{tileColor4, tilePosition4}})
        if (shading::IsPresent(t.position)) p.table[p.count++] = t.color;
    p.scalar = shading::batch::TileColors;
    return p;
}

} // namespace

namespace shading {
namespace batch {

TilePlan MakeTilePlan(float tileSizeX, float tileSizeY, float edgeSizeX, float edgeSizeY,
                      float rowShift, float blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                      Text3DRGB tileColor2, float tilePosition2, Text3DRGB tileColor3,
                      float tilePosition3, Text3DRGB tileColor4, float tilePosition4)
{
    return PlanOf(tileSizeX, tileSizeY, edgeSizeX, edgeSizeY, rowShift, blur, edgeColor, tileColor1,
                  tileColor2, tilePosition2, tileColor3, tilePosition3, tileColor4, tilePosition4);
}

void TileColors(const TilePlan& plan, const float* x, const float* y, int count, Text3DRGB* out)
{
    for (int k = 0; k < count; ++k)
        out[k] = TileAt(plan, x[k], y[k]);
}

} // namespace batch
} // namespace shading

Text3DRGB Chessboard(const float& x, const float& y, const float& tileSizeX, const float& tileSizeY,
                     const float& edgeSizeX, const float& edgeSizeY, const float& rowShift,
                     const float& blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                     float /*tilePosition1: the first colour is always present*/,
                     Text3DRGB tileColor2, float tilePosition2, Text3DRGB tileColor3,
                     float tilePosition3, Text3DRGB tileColor4, float tilePosition4)
{
    const TilePlan plan =
        PlanOf(tileSizeX, tileSizeY, edgeSizeX, edgeSizeY, rowShift, blur, edgeColor, tileColor1,
               tileColor2, tilePosition2, tileColor3, tilePosition3, tileColor4, tilePosition4);
    return TileAt(plan, x, y);
}
