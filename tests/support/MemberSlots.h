// The virtual-table slot a pointer to a virtual member function names, read
// from its bits under the Itanium C++ ABI (GCC and clang on Linux).
#pragma once

#if defined(__GNUC__) && !defined(_WIN32)

#include <cstdint>
#include <cstring>

namespace testing_support {

// Such a pointer is two words: a function word and an adjustment (the this
// offset). On x86-64 a virtual function's function word is one plus the byte
// offset of its slot (function addresses are even). On 32- and 64-bit ARM,
// where function addresses may be odd, the function word is the byte offset
// itself and the "virtual" flag is bit 0 of the adjustment, which holds twice
// the this offset. -1 for a function that is not virtual.
template <class Member> long SlotOf(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t), "Itanium member pointer");
    std::uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
#if defined(__arm__) || defined(__aarch64__)
    if ((words[1] & 1u) == 0) return -1;
    const std::uintptr_t offset = words[0];
#else
    if ((words[0] & 1u) == 0) return -1;
    const std::uintptr_t offset = words[0] - 1;
#endif
    return static_cast<long>(offset / sizeof(void*));
}

} // namespace testing_support

#endif
