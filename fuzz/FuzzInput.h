// Arguments decoded from a fuzzer's bytes. Floats are taken as raw bit
// patterns, so NaNs with any payload, infinities, denormals and the extremes
// all come up; an input that runs short reads as zero bytes.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}

    std::uint8_t Byte()
    {
        std::uint8_t b = 0;
        Take(&b, 1);
        return b;
    }

    int Int()
    {
        std::int32_t v = 0;
        Take(&v, sizeof v);
        return v;
    }

    float Float()
    {
        float v = 0.0f;
        Take(&v, sizeof v);
        return v;
    }

    // N floats, taken in order.
    template <std::size_t N> std::array<float, N> Floats()
    {
        std::array<float, N> v{};
        for (float& f : v)
            f = Float();
        return v;
    }

    // A noise dimension in -1..4: the three dimensions and a value on each
    // side of them.
    int Dimension() { return static_cast<int>(Byte() % 6) - 1; }

    std::size_t Remaining() const { return m_Size; }
    const std::uint8_t* Rest() const { return m_Data; }

private:
    void Take(void* out, std::size_t n)
    {
        const std::size_t k = n < m_Size ? n : m_Size;
        std::memcpy(out, m_Data, k);
        m_Data += k;
        m_Size -= k;
    }

    const std::uint8_t* m_Data;
    std::size_t m_Size;
};

inline std::uint32_t Bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal to the bit, or both NaN: the arithmetic is fixed, so two ways of
// computing one value must agree exactly; NaN payloads are not part of it.
inline bool SameBits(float a, float b) { return (a != a && b != b) || Bits(a) == Bits(b); }

inline bool SameColor(float r0, float g0, float b0, float r1, float g1, float b1)
{
    return SameBits(r0, r1) && SameBits(g0, g1) && SameBits(b0, b1);
}

// A violated property: report it with the values and abort, so that libFuzzer
// saves the input.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__, __LINE__,             \
                         #condition);                                                              \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
