/*
 * Computes SHA-256 over data fed in pieces and renders the digest as lowercase hex. Update
 * collects input into blocks and hands each full one to Compress, which folds it into m_State.
 * Finish pads through that same Update path, then serialises the state. Call Update as often as
 * needed, then Finish once: it leaves the padding mixed into the state and does not reset it.
 */
#include "Sha256.h"

namespace digest {
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay within 1 to 31, because a shift by 32 is undefined; the callers here use 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t LoadBigEndian(const unsigned char* p)
{
    // Widening before the shift matters: an unsigned char would promote to signed int, and a byte
    // of 0x80 or more shifted by 24 would reach the sign bit.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void StoreBigEndian(std::uint64_t v, unsigned char* p, int bytes)
{
    // Fills from the last byte backwards, so the lowest byte of v lands at the end.
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xffu);
        v >>= 8;
    }
}

} // namespace

Sha256::Sha256()
    : m_State{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256::Compress(const unsigned char* block)
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBigEndian(block + 4 * i);
    // Each later word depends on words up to 16 places back, so the schedule must be filled in
    // ascending order.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
    std::uint32_t e = m_State[4], f = m_State[5], g = m_State[6], h = m_State[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
        const std::uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The shift runs from h down to a so that each variable is read before it is overwritten;
        // e needs the old d.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
    m_State[4] += e;
    m_State[5] += f;
    m_State[6] += g;
    m_State[7] += h;
}

void Sha256::Update(const unsigned char* data, std::size_t size)
{
    m_Length += size;
    while (size > 0) {
        // Fills only the space left: 100 bytes into an empty 64-byte buffer compress one block and
        // leave 36 waiting.
        std::size_t take = m_Buffer.size() - m_Buffered;
        if (take > size) take = size;
        for (std::size_t i = 0; i < take; ++i)
            m_Buffer[m_Buffered + i] = data[i];
        m_Buffered += take;
        data += take;
        size -= take;
        // Emptying a full buffer at once means m_Buffered is below the block size whenever Update
        // returns.
        if (m_Buffered == m_Buffer.size()) {
            Compress(m_Buffer.data());
            m_Buffered = 0;
        }
    }
}

std::array<unsigned char, 32> Sha256::Finish()
{
    // Padding: one 1 bit, zeros, then the message length in bits (big-endian),
    // ending on a block boundary.
    unsigned char tail[72] = {0x80};
    // Counts the 0x80 byte too. With 55 bytes buffered it is 1 and the padding fits this block;
    // with 56 it is 64, spilling into a second block and using all 72 bytes of tail.
    const std::size_t zeros = (m_Buffered < 56 ? 56 : 120) - m_Buffered;
    // Must precede the Update call, which adds the padding to m_Length.
    StoreBigEndian(m_Length * 8, tail + zeros, 8);
    Update(tail, zeros + 8);

    std::array<unsigned char, 32> out{};
    for (std::size_t i = 0; i < m_State.size(); ++i)
        StoreBigEndian(m_State[i], out.data() + 4 * i, 4);
    return out;
}

std::string ToHex(const std::array<unsigned char, 32>& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        // High nibble first, so 0xa5 becomes "a5".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

} // namespace digest
