// Gradient noise in lanes, inline, for the library's own sources: the lattice
// cell of a coordinate, the permuted indices, the x edges and the 1-, 2- and
// 3-D noise, written once over a lane type (LanesImpl.h). The single-point
// functions (PointNoiseImpl.h) are their one-lane instances; the batch
// kernels instantiate the same templates with wider lanes.
#pragma once

#include <cmath>
#include <cstdint>

#include "shaders/LanesImpl.h"

QOR_LANES_BEGIN

// One coordinate's lattice cell: the low eight bits of its lower index, the
// offset to it and to the upper index (f - 1), the Hermite weight.
template <class L> struct AxisLanes {
    typename L::I i;
    typename L::F f, f1, w;
};

template <class L> QOR_NOISE_INLINE AxisLanes<L> MakeAxis(typename L::I i, typename L::F f)
{
    using F = typename L::F;
    return {i, f, f - F(1.0f), Smoothstep2(f)};
}

// The cell of a coordinate inside the lattice (|c| < 2^31): floor by
// truncation, one less where that rose above c (a negative non-integer).
// Below 2^24 the conversion back is exact, above it c is an integer, so the
// comparison is exact too. The correction is subtracted as a 0 or 1, not
// branched on: half of all points are negative, and a mispredicted branch per
// axis would cost more than the whole lattice term.
template <class L> QOR_NOISE_INLINE AxisLanes<L> AxisOf(typename L::F c)
{
    using F = typename L::F;
    using I = typename L::I;
    const I n = L::Truncate(c);
    const I i = L::DecrementWhere(n, c < L::ToFloat(n));
    const F f = c - L::ToFloat(i);
    return MakeAxis<L>(i & I(255), f);
}

using LatticeAxis = AxisLanes<PlainLanes>;

// Beyond +-2^31 every float is an integer, so the point lies on a lattice
// plane: the cell index is the coordinate itself modulo 2^32 (the same
// wrapping the in-range indices get) and the offset is 0. The remainder is
// exact in double. An infinite coordinate lies on a plane too, in cell 0 like
// every float from 2^55 on (all multiples of 2^32), so a point that the
// octaves of a fractal sum scale beyond the float range adds nothing more to
// the sum, which stays finite. A NaN coordinate takes cell 0, its offset
// c - 0 staying NaN.
inline LatticeAxis OffLatticeAxis(float c)
{
    if (c != c) return MakeAxis<PlainLanes>(0, c - 0.0f);
    if (c - c != 0.0f) return MakeAxis<PlainLanes>(0, 0.0f);
    const double wrapped = std::fmod(static_cast<double>(c), 4294967296.0);
    const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
    return MakeAxis<PlainLanes>(static_cast<std::int32_t>(i & 255u), 0.0f);
}

// The cell of any coordinate, the single-point functions' axis.
QOR_NOISE_INLINE LatticeAxis Axis(float c)
{
    if (PlainLanes::AllInLattice(c)) return AxisOf<PlainLanes>(c);
    return OffLatticeAxis(c);
}

// Perm[i] and Perm[i + 1] of a lattice axis's low byte i.
template <class L> struct PermLanes {
    typename L::I lower, upper;
};

template <class L> QOR_NOISE_INLINE PermLanes<L> PermOf(typename L::I i)
{
    using I = typename L::I;
    const I pair = L::PermPair(i);
    return {pair & I(0xFFFF), pair >> 16};
}

// The x edge of the corners ix and ix + 1 of hash h: each corner's term,
// interpolated along x.
template <class L> QOR_NOISE_INLINE typename L::F Edge1(const AxisLanes<L>& a, typename L::I h)
{
    const RowPairLanes<typename L::F> r = L::Rows(h);
    return Lerp(a.w, r.lower.gx * a.f, r.upper.gx * a.f1);
}

template <class L>
QOR_NOISE_INLINE typename L::F Edge2(const AxisLanes<L>& a, typename L::I h, typename L::F fy)
{
    const RowPairLanes<typename L::F> r = L::Rows(h);
    return Lerp(a.w, Dot2(r.lower.gx, r.lower.gy, a.f, fy), Dot2(r.upper.gx, r.upper.gy, a.f1, fy));
}

template <class L>
QOR_NOISE_INLINE typename L::F Edge3Of(const AxisLanes<L>& a, const RowPairLanes<typename L::F>& r,
                                       typename L::F fy, typename L::F fz)
{
    return Lerp(a.w, Dot3(r.lower.gx, r.lower.gy, r.lower.gz, a.f, fy, fz),
                Dot3(r.upper.gx, r.upper.gy, r.upper.gz, a.f1, fy, fz));
}

template <class L>
QOR_NOISE_INLINE typename L::F Edge3(const AxisLanes<L>& a, typename L::I h, typename L::F fy,
                                     typename L::F fz)
{
    return Edge3Of<L>(a, L::Rows(h), fy, fz);
}

template <class L> QOR_NOISE_INLINE typename L::F Noise1(const AxisLanes<L>& a)
{
    return Edge1<L>(a, a.i);
}

// The rows at iy and iy + 1, each interpolated along x, then along y.
template <class L>
QOR_NOISE_INLINE typename L::F Noise2(const AxisLanes<L>& a, const AxisLanes<L>& b)
{
    const PermLanes<L> p = PermOf<L>(b.i);
    const typename L::F lo = Edge2<L>(a, a.i + p.lower, b.f);
    const typename L::F hi = Edge2<L>(a, a.i + p.upper, b.f1);
    return Lerp(b.w, lo, hi);
}

// The x edge of each (y, z) corner pair, then the faces at iz and iz + 1
// along y, then along z, each from the lower corner to the upper one. The
// corner (ix, iy, iz) takes gradient row Perm[(ix + Perm[iy] + Perm[iz]) & 255]:
// the second lookup is folded into kHashedGradients.
//
// rows(h) gives the gradient rows h and h + 1 of each lane's hash h, in lanes.
template <class L, typename H, typename Rows>
QOR_NOISE_INLINE typename L::F Noise3Of(const AxisLanes<L>& a, const AxisLanes<L>& b,
                                        const AxisLanes<L>& c, H y0, H y1, H z0, H z1, Rows rows)
{
    using F = typename L::F;
    const F face0 =
        Lerp(b.w, Edge3Of<L>(a, rows(z0 + y0), b.f, c.f), Edge3Of<L>(a, rows(z0 + y1), b.f1, c.f));
    const F face1 = Lerp(b.w, Edge3Of<L>(a, rows(z1 + y0), b.f, c.f1),
                         Edge3Of<L>(a, rows(z1 + y1), b.f1, c.f1));
    return Lerp(c.w, face0, face1);
}

// The rows h and h + 1 of one hash in every lane.
template <class L> QOR_NOISE_INLINE RowPairLanes<typename L::F> SharedRows(unsigned h)
{
    using F = typename L::F;
    const NoiseGradient& r = kHashedGradients.row[h];
    const NoiseGradient& s = kHashedGradients.row[h + 1];
    return {{F(r.gx), F(r.gy), F(r.gz)}, {F(s.gx), F(s.gy), F(s.gz)}};
}

// Where every lane lies in the same lattice cell (neighbouring points of a
// grid row), the corners' hashes are the same in every lane: formed once and
// their rows read once and broadcast, with no lane-by-lane fetch. The x cell
// is asked first, which random points almost never share.
template <class L>
QOR_NOISE_INLINE typename L::F Noise3(const AxisLanes<L>& a, const AxisLanes<L>& b,
                                      const AxisLanes<L>& c)
{
    using I = typename L::I;
    if constexpr (L::Size > 1) {
        std::int32_t ix, iy, iz;
        if (L::SharedLane(a.i, ix) && L::SharedLane(b.i, iy) && L::SharedLane(c.i, iz)) {
            const unsigned x = static_cast<unsigned>(ix), y = static_cast<unsigned>(iy),
                           z = static_cast<unsigned>(iz);
            return Noise3Of<L>(a, b, c, Perm(y), Perm(y + 1u), x + Perm(z), x + Perm(z + 1u),
                               [](unsigned h) { return SharedRows<L>(h); });
        }
    }
    const PermLanes<L> py = PermOf<L>(b.i), pz = PermOf<L>(c.i);
    return Noise3Of<L>(a, b, c, py.lower, py.upper, I(a.i + pz.lower), I(a.i + pz.upper),
                       [](I h) { return L::Rows(h); });
}

// ---- The dimension as an axis count -------------------------------------------

// The coordinates the noise of D axes uses all lie inside the lattice.
template <class L, int D>
QOR_NOISE_INLINE bool InLattice(typename L::F x, typename L::F y, typename L::F z)
{
    return (D < 1 || L::AllInLattice(x)) && (D < 2 || L::AllInLattice(y)) &&
           (D < 3 || L::AllInLattice(z));
}

// The noise of D axes of coordinates inside the lattice; 0 without one.
template <class L, int D>
QOR_NOISE_INLINE typename L::F LatticeNoise(typename L::F x, typename L::F y, typename L::F z)
{
    if constexpr (D == 1) return Noise1<L>(AxisOf<L>(x));
    if constexpr (D == 2) return Noise2<L>(AxisOf<L>(x), AxisOf<L>(y));
    if constexpr (D == 3) return Noise3<L>(AxisOf<L>(x), AxisOf<L>(y), AxisOf<L>(z));
    return typename L::F(0.0f);
}

QOR_LANES_END
