// The global allocation operators, which the Visual C++ static runtime
// defines in every module: over the Universal CRT's heap, throwing
// std::bad_alloc when it is exhausted.
#include <malloc.h>
#include <stdlib.h>

#include <new>

// Defines the replaceable allocation operators over two heap families. Plain forms go through
// Allocate and end in free, aligned forms go through AllocateAligned and end in _aligned_free. The
// throwing forms add OrThrow to the same helpers, while the nothrow forms hand a null result
// straight back.
const std::nothrow_t std::nothrow{};

namespace {
// Alignments up to the CRT's own (16) come from malloc, larger ones from
// _aligned_malloc: the two are freed by different functions.
constexpr size_t kMallocAlignment = 16;

// malloc may answer a size of 0 with null, which OrThrow would take for exhaustion, so 0 asks for
// 1 byte.
void* Allocate(size_t size) noexcept { return malloc(size == 0 ? 1 : size); }

// Used for every align_val_t request, even a small alignment such as 8, so the aligned deletes
// need not look at the value. The alignment must be a power of two.
void* AllocateAligned(size_t size, std::align_val_t alignment) noexcept
{
    return _aligned_malloc(size == 0 ? 1 : size, static_cast<size_t>(alignment));
}

void* OrThrow(void* block)
{
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
} // namespace

void* operator new(size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](size_t size) { return OrThrow(Allocate(size)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// free ignores null, as deleting a null pointer requires.
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
// The size is not needed, since the heap knows the extent of its own blocks.
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

void* operator new(size_t size, std::align_val_t alignment)
{
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
// A block from _aligned_malloc may start inside a larger allocation, so passing it to free would
// corrupt the heap.
void operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    _aligned_free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
