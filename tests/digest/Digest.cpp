/*
 * Turns floats, ints and colours into 32-bit words fed to a running SHA-256, and supplies the
 * seeded numbers that the evaluated functions are called with. Line joins the two: it makes a
 * fresh Results, lets the row fill it, then writes name, count and hash. The drawing methods take
 * their randomness from Bits, which advances one state word, so the number and order of draws
 * decide what later draws give. Changing an edge table therefore changes digests as well.
 */
#include "Digest.h"

#include <cstring>
#include <limits>

namespace digest {

void Results::AddBits(std::uint32_t bits)
{
    // Shifts pick the bytes by value, so the hash does not depend on the byte order of the
    // machine. 1.0f, with bits 0x3f800000, is hashed as 00 00 80 3f.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    m_Hash.Update(bytes, sizeof bytes);
    ++m_Count;
    if (m_Dump != nullptr) std::fprintf(m_Dump, "%x\n", static_cast<unsigned>(bits));
}

// Every NaN counts as one canonical quiet NaN. The library defines when a
// result is NaN, not which NaN: a NaN that an operation creates (0 * inf,
// inf - inf, sqrt(-1)) is 0xffc00000 on x86-64 and 0x7fc00000 on aarch64, the
// two processors' default NaNs, and that is the only difference between them.
void Results::Add(float v)
{
    // memcpy reads the bit pattern without breaking the aliasing rules. Zeros keep their sign:
    // 0.0f gives 0 and -0.0f gives 0x80000000, so a wrong sign of zero changes the digest.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    AddBits(v != v ? 0x7fc00000u : bits);
}

void Results::Add(int v) { AddBits(static_cast<std::uint32_t>(v)); }

// A colour counts as three values, hashed in the order r, g, b.
void Results::Add(Text3DRGB c)
{
    Add(c.r);
    Add(c.g);
    Add(c.b);
}

// The cast to unsigned char keeps bytes above 0x7f from being sign-extended, which would make the
// seed depend on whether char is signed. An empty seed leaves the starting constant as the state.
Inputs::Inputs(const char* seed) : m_State(0xcbf29ce484222325u)
{
    // FNV-1a of the seed text.
    for (const char* p = seed; *p != '\0'; ++p)
        m_State = (m_State ^ static_cast<unsigned char>(*p)) * 0x100000001b3u;
}

std::uint32_t Inputs::Bits()
{
    // SplitMix64, upper half.
    m_State += 0x9e3779b97f4a7c15u;
    // The mixing works on a copy. The state itself moves on by the constant alone, wrapping modulo
    // 2^64.
    std::uint64_t z = m_State;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Takes one word. n must be positive, since 0 would divide by zero. A word of 10 with n = 4 gives
// 2.
int Inputs::Below(int n) { return static_cast<int>(Bits() % static_cast<std::uint32_t>(n)); }

float Inputs::Range(float lo, float hi)
{
    // k / 2^24 is exact: k has 24 bits and the scale is a power of two.
    const float unit = static_cast<float>(Bits() >> 8) * 5.9604644775390625e-8f;
    // For Range(-1, 1), k = 0 gives -1 and k = 2^23 gives unit 0.5 and so 0.
    return lo + ((hi - lo) * unit);
}

// Built on the first call and shared afterwards. Edge picks by index, so inserting, removing or
// reordering values changes the inputs of functions that draw from it.
const std::vector<float>& EdgeValues()
{
    using limits = std::numeric_limits<float>;
    static const std::vector<float> values = {0.0f,
                                              -0.0f,
                                              1.0f,
                                              -1.0f,
                                              0.5f,
                                              -0.5f,
                                              0.25f,
                                              0.75f,
                                              2.0f,
                                              -2.0f,
                                              3.0f,
                                              0.2f,
                                              0.6f,
                                              0.40000004f,
                                              0.99999994f,
                                              1.0000001f,
                                              5.0f,
                                              60.0f,
                                              120.0f,
                                              240.0f,
                                              360.0f,
                                              -360.0f,
                                              255.0f,
                                              256.0f,
                                              -256.5f,
                                              1e-7f,
                                              -1e-7f,
                                              8388607.5f,
                                              -8388607.5f,
                                              16777216.0f,
                                              2147483520.0f,
                                              -2147483648.0f,
                                              2147483648.0f,
                                              -2147483904.0f,
                                              1e30f,
                                              -1e30f,
                                              limits::min(),
                                              -limits::min(),
                                              limits::denorm_min(),
                                              -limits::denorm_min(),
                                              limits::max(),
                                              -limits::max(),
                                              limits::infinity(),
                                              -limits::infinity(),
                                              limits::quiet_NaN()};
    return values;
}

// Kept short because it is used in products: its 14 values make 196 pairs and 2744 triples.
const std::vector<float>& CoreEdges()
{
    using limits = std::numeric_limits<float>;
    static const std::vector<float> values = {0.0f,
                                              -0.0f,
                                              1.0f,
                                              -1.0f,
                                              0.5f,
                                              2.0f,
                                              -0.25f,
                                              1e-7f,
                                              limits::denorm_min(),
                                              1e30f,
                                              3e9f,
                                              limits::infinity(),
                                              -limits::infinity(),
                                              limits::quiet_NaN()};
    return values;
}

float Inputs::Edge()
{
    const std::vector<float>& values = EdgeValues();
    return values[static_cast<std::size_t>(Below(static_cast<int>(values.size())))];
}

float Inputs::Any()
{
    static const float kScales[] = {1.0f, 4.0f, 32.0f, 1000.0f, 1e6f};
    // Of 16 outcomes, 0 and 1 give an edge value, 2 gives a raw bit pattern and the other 13 give
    // an ordinary number.
    const int pick = Below(16);
    if (pick < 2) return Edge();
    if (pick == 2) {
        // Raw bits can form whatever float exists, including subnormals, infinities and NaNs with
        // unusual payloads.
        const std::uint32_t bits = Bits();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    const float scale = kScales[Below(5)];
    return Range(-scale, scale);
}

// The conditional evaluates one side alone, so a call takes two words: one for the choice and one
// for the value.
float Inputs::Mostly(float lo, float hi) { return Below(16) == 0 ? Edge() : Range(lo, hi); }

Text3DRGB Inputs::Colour()
{
    // Braced initialisers are evaluated from left to right, so the three draws keep their order
    // with every compiler.
    if (Below(8) == 0) return {Edge(), Edge(), Edge()};
    return {Range(-0.25f, 1.25f), Range(-0.25f, 1.25f), Range(-0.25f, 1.25f)};
}

float Inputs::Position()
{
    switch (Below(8)) {
    case 0: return -1.0f;
    case 1: return Edge();
    default: return Range(0.0f, 1.0f);
    }
}

std::string Line(const Row& row)
{
    // Hex() finishes the hash, so a Results serves for one row and is read after the evaluation is
    // complete.
    Results out;
    row.evaluate(out);
    return std::string(row.function) + ' ' + std::to_string(out.Count()) + ' ' + out.Hex();
}

} // namespace digest
