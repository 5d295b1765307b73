// The lane floor, under every family of the library: what a lane type is (the
// contract, checked at compile time), the one-float lane type PlainLanes, the
// colour lanes, and the one loop over groups of points with its zero-padded
// last group.
//
// A lane type L holds one point a lane. Each lane performs the float
// operations of its point in the order the templates write them (Lerp,
// Smoothstep2, Dot2 and Dot3 are the same templates for every type), so a
// lane's bits are those of the one-lane instance.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "shaders/NoiseTablesImpl.h"

QOR_LANES_BEGIN

// The gradients of one hash row in every lane, and of a row and the next.
template <typename F> struct GradientRowLanes {
    F gx, gy, gz;
};

template <typename F> struct RowPairLanes {
    GradientRowLanes<F> lower, upper;
};

// c ? a : b for a float or a double, chosen on the bit patterns with an
// integer select, so that the compiler has no reason to branch; both are
// computed before. For selections that are as good as random.
template <typename V> inline V SelectBits(bool c, V a, V b)
{
    using Bits = std::conditional_t<sizeof(V) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(Bits) == sizeof(V), "a float or a double");
    Bits ba, bb;
    std::memcpy(&ba, &a, sizeof ba);
    std::memcpy(&bb, &b, sizeof bb);
    const Bits r = c ? ba : bb;
    V v;
    std::memcpy(&v, &r, sizeof v);
    return v;
}

// ---- The contract -----------------------------------------------------------
//
// Types: F (float lanes), I (int32 lanes), M (lane masks), D and DM (double
// lanes, half as many as F's, and their masks), and Size, the lanes a group.
// Each member below, with the signature given (over those types), does what
// PlainLanes' does, lane by lane:
//   Load, Store           a group from / to Size floats, no alignment asked
//   Abs                   |v|
//   AllInLattice          |v| < 2^31 in every lane (false for NaN)
//   Truncate, ToFloat     toward zero to int32 and back, inside the lattice
//   DecrementWhere        n - 1 where m holds
//   Select, AndNot, Or    a where m else b; a and not b; a or b
//   IsNaN                 v != v
//   Widen, Narrow         a group to two halves of doubles and back
//   TruncateD, SelectD    toward zero (within the 32-bit range), selection
//   AllTurnsInRange       both halves within +-2^31
//   Divide                the correctly rounded quotient
//   PermPair              Perm[i] | Perm[i + 1] << 16 of each lane's byte i
//   Rows                  the hashed gradient rows h and h + 1 of each lane
//   SharedLane            whether every lane holds the same value, and that value
#define QOR_LANE_CONTRACT(X)                                                                       \
    X(Load, F (*)(const float*))                                                                   \
    X(Store, void (*)(float*, F))                                                                  \
    X(Abs, F (*)(F))                                                                               \
    X(AllInLattice, bool (*)(F))                                                                   \
    X(Truncate, I (*)(F))                                                                          \
    X(ToFloat, F (*)(I))                                                                           \
    X(DecrementWhere, I (*)(I, M))                                                                 \
    X(Select, F (*)(M, F, F))                                                                      \
    X(AndNot, M (*)(M, M))                                                                         \
    X(Or, M (*)(M, M))                                                                             \
    X(IsNaN, M (*)(F))                                                                             \
    X(Widen, void (*)(F, D&, D&))                                                                  \
    X(Narrow, F (*)(D, D))                                                                         \
    X(TruncateD, D (*)(D))                                                                         \
    X(SelectD, D (*)(DM, D, D))                                                                    \
    X(AllTurnsInRange, bool (*)(D, D))                                                             \
    X(Divide, F (*)(F, F))                                                                         \
    X(PermPair, I (*)(I))                                                                          \
    X(Rows, RowPairLanes<F> (*)(I))                                                                \
    X(SharedLane, bool (*)(I, std::int32_t&))

namespace lane_contract {

template <class L, class = void> struct HasTypes : std::false_type {
};
template <class L>
struct HasTypes<L, std::void_t<typename L::F, typename L::I, typename L::M, typename L::D,
                               typename L::DM, decltype(L::Size)>> : std::true_type {
};

// Has<name><L>: L has a static member `name` of the contract's signature.
#define QOR_LANE_MEMBER_CHECK(name, signature)                                                     \
    template <class L, class = void> struct Has##name : std::false_type {                          \
    };                                                                                             \
    template <class L>                                                                             \
    struct Has##name<L, std::void_t<decltype(Signed##name<L>(&L::name))>> : std::true_type {       \
    };
#define QOR_LANE_MEMBER_SIGNATURE(name, signature)                                                 \
    template <class L, class F = typename L::F, class I = typename L::I, class M = typename L::M,  \
              class D = typename L::D, class DM = typename L::DM>                                  \
    void Signed##name(signature);
QOR_LANE_CONTRACT(QOR_LANE_MEMBER_SIGNATURE)
QOR_LANE_CONTRACT(QOR_LANE_MEMBER_CHECK)
#undef QOR_LANE_MEMBER_SIGNATURE
#undef QOR_LANE_MEMBER_CHECK

} // namespace lane_contract

// Fails to compile, naming the member, where L leaves out a member of the
// contract or gives it another signature.
template <class L> constexpr bool CheckLaneContract()
{
    static_assert(lane_contract::HasTypes<L>::value, "a lane type names F, I, M, D, DM and Size");
#define QOR_LANE_MEMBER_ASSERT(name, signature)                                                    \
    static_assert(lane_contract::Has##name<L>::value,                                              \
                  "a lane type provides " #name " as " #signature);
    QOR_LANE_CONTRACT(QOR_LANE_MEMBER_ASSERT)
#undef QOR_LANE_MEMBER_ASSERT
    return true;
}

// ---- One float a lane ---------------------------------------------------------

// The single-point functions and the plain batch path: the reference for
// what every member of the contract does.
struct PlainLanes {
    using F = float;
    using I = std::int32_t;
    using M = bool;
    static constexpr int Size = 1;

    static F Load(const float* p) { return *p; }
    static void Store(float* p, F v) { *p = v; }
    static F Abs(F v) { return std::fabs(v); }
    // |v| < kInt32Limit in every lane; false for NaN.
    static bool AllInLattice(F v) { return std::fabs(v) < kInt32Limit; }
    // Truncation toward zero; only ever applied inside the lattice.
    static I Truncate(F v) { return static_cast<I>(v); }
    static F ToFloat(I i) { return static_cast<F>(i); }
    // n - 1 where m holds, else n.
    static I DecrementWhere(I n, M m) { return n - static_cast<I>(m); }
    static F Select(M m, F a, F b) { return AsWritten(m) ? a : b; }
    static M AndNot(M a, M b) { return a && !b; }
    static M Or(M a, M b) { return a || b; }
    static M IsNaN(F v) { return v != v; }
    // Double lanes: a group of floats widens to two halves of doubles (here
    // one double and an unused one) and narrows back, rounding to nearest.
    using D = double;
    using DM = bool;
    static void Widen(F v, D& lo, D& hi)
    {
        lo = static_cast<D>(v);
        hi = 0.0;
    }
    static F Narrow(D lo, D) { return static_cast<F>(lo); }
    // Truncation toward zero; only applied within the 32-bit range.
    static D TruncateD(D v) { return static_cast<D>(static_cast<std::int32_t>(v)); }
    // Without a branch: the vein band's halves are as good as random.
    static D SelectD(DM m, D a, D b) { return SelectBits(m, a, b); }
    static bool AllTurnsInRange(D lo, D)
    {
        return std::fabs(lo) < static_cast<double>(kInt32Limit);
    }
    // The correctly rounded quotient, as the scalar division gives it.
    static F Divide(F a, F b) { return a / b; }
    static I PermPair(I i) { return PermutationPairs.entry[i]; }
    // Rows h and h + 1 of the hashed gradients: the corners ix and ix + 1.
    static RowPairLanes<F> Rows(I h)
    {
        const NoiseGradient& a = kHashedGradients.row[h];
        const NoiseGradient& b = kHashedGradients.row[h + 1];
        return {{a.gx, a.gy, a.gz}, {b.gx, b.gy, b.gz}};
    }
    static bool SharedLane(I i, std::int32_t& value)
    {
        value = i;
        return true;
    }
};

static_assert(CheckLaneContract<PlainLanes>());

// ---- Colours in lanes -----------------------------------------------------------

template <class L> struct ColorLanes {
    typename L::F r, g, b;
};

template <class L>
QOR_NOISE_INLINE ColorLanes<L> SelectColor(typename L::M m, const ColorLanes<L>& a,
                                           const ColorLanes<L>& b)
{
    return {L::Select(m, a.r, b.r), L::Select(m, a.g, b.g), L::Select(m, a.b, b.b)};
}

template <class L> QOR_NOISE_INLINE ColorLanes<L> Splat(Text3DRGB c)
{
    using F = typename L::F;
    return {F(c.r), F(c.g), F(c.b)};
}

template <class L> QOR_NOISE_INLINE void StoreColors(const ColorLanes<L>& c, Text3DRGB* out)
{
    if constexpr (L::Size == 1) {
        *out = {c.r, c.g, c.b};
    } else {
        float r[L::Size], g[L::Size], b[L::Size];
        L::Store(r, c.r);
        L::Store(g, c.g);
        L::Store(b, c.b);
        for (int k = 0; k < L::Size; ++k)
            out[k] = {r[k], g[k], b[k]};
    }
}

// ---- Groups ---------------------------------------------------------------------

// The last, partial group: each input's rest values copied into a
// zero-padded group, and group called on those copies and a padded output.
template <int N, typename T, typename Group, std::size_t... J, typename... In>
inline bool PaddedGroup(Group& group, int rest, T* out, std::index_sequence<J...>, const In*... in)
{
    const float* inputs[] = {in...};
    float padded[sizeof...(In)][N] = {};
    for (std::size_t a = 0; a < sizeof...(In); ++a)
        for (int j = 0; j < rest; ++j)
            padded[a][j] = inputs[a][j];
    return group(static_cast<const float*>(padded[J])..., out);
}

// The one loop over groups: group(in + k..., out + k) for each whole group of
// L::Size points k, then for the last, partial one through zero-padded
// copies, so that nothing is read or written past count. group returns false
// for a group it hands back; those points, k to k + n - 1, go through
// scalar(k, n), which writes their results itself.
template <class L, typename T, typename Group, typename Scalar, typename... In>
inline void ForEachGroup(int count, Group group, Scalar scalar, T* out, const In*... in)
{
    constexpr int N = L::Size;
    int k = 0;
    for (; k + N <= count; k += N)
        if (!group((in + k)..., out + k)) scalar(k, N);
    const int rest = count - k;
    if (rest <= 0) return;
    T po[N] = {};
    if (!PaddedGroup<N>(group, rest, po, std::index_sequence_for<In...>(), (in + k)...))
        return scalar(k, rest);
    for (int j = 0; j < rest; ++j)
        out[k + j] = po[j];
}

// For kernels that never hand a group back.
struct NoScalar {
    void operator()(int, int) const {}
};

QOR_LANES_END
