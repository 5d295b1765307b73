// The golden digest: every exported shading function evaluated over a fixed,
// generated set of inputs, its results hashed bit for bit, one SHA-256 per
// function. The same digests on every target mean the same bits everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Sha256.h"
#include "shaders/QORMoxShading.h"

namespace digest {

// Collects the results of one function: each float as its IEEE bit pattern
// (any NaN as one canonical NaN, see Add), each int as its two's-complement
// value, as four little-endian bytes.
class Results {
public:
    Results() = default;
    // Also writes each value's bits, one hexadecimal word per line, to dump:
    // for finding which results of a function differ between two targets.
    // (C stdio, so that targets whose C++ library has no compiled streams
    // build it too.)
    explicit Results(std::FILE* dump) : m_Dump(dump) {}

    void Add(float v);
    void Add(int v);
    void Add(Text3DRGB c);
    std::size_t Count() const { return m_Count; }
    std::string Hex() { return ToHex(m_Hash.Finish()); }

private:
    void AddBits(std::uint32_t bits);

    Sha256 m_Hash;
    std::size_t m_Count = 0;
    std::FILE* m_Dump = nullptr;
};

// A deterministic stream of inputs, the same on every target: integer
// arithmetic only, and float values built by exact conversions and by float
// operations that round the same everywhere.
class Inputs {
public:
    // Each function's stream is seeded by its name, so that adding a function
    // leaves the inputs of the others as they were.
    explicit Inputs(const char* seed);

    std::uint32_t Bits();
    // A uniform integer in [0, n).
    int Below(int n);
    // A value in [lo, hi): lo + (hi - lo) * k / 2^24.
    float Range(float lo, float hi);
    // One of the edge values: zeros, ones, halves, bounds of the 32-bit range,
    // the smallest and largest floats, infinities and NaN.
    float Edge();
    // Mostly ordinary values at several scales, with edges and raw bit patterns.
    float Any();
    // Mostly Range(lo, hi), now and then an edge value.
    float Mostly(float lo, float hi);
    Text3DRGB Colour();
    // A ramp position: mostly in 0..1, sometimes -1 (absent) or out of range.
    float Position();

private:
    std::uint64_t m_State;
};

// The edge values that Inputs::Edge draws from, for exhaustive tables.
const std::vector<float>& EdgeValues();
// A few of them, for products over several arguments.
const std::vector<float>& CoreEdges();

// One function of the library: its name and the evaluation of its inputs.
struct Row {
    const char* function;
    void (*evaluate)(Results& out);
};

const std::vector<Row>& Rows();

// "<function> <values> <sha256>", the line format of expected.txt.
std::string Line(const Row& row);

} // namespace digest
