// SHA-256 (FIPS 180-4), small and portable: the digest program hashes the
// result bits of each function with it. Not for security use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace digest {

class Sha256 {
public:
    Sha256();
    void Update(const unsigned char* data, std::size_t size);
    // The digest of everything given so far; the object is spent afterwards.
    std::array<unsigned char, 32> Finish();

private:
    void Compress(const unsigned char* block);

    std::array<std::uint32_t, 8> m_State;
    std::array<unsigned char, 64> m_Buffer{};
    std::size_t m_Buffered = 0;
    std::uint64_t m_Length = 0; // bytes
};

std::string ToHex(const std::array<unsigned char, 32>& digest);

} // namespace digest
