// The Visual C++ runtime's <vcruntime_new.h>: std::nothrow_t, std::align_val_t
// and the global allocation operators, defined by the static runtime
// (runtime/New.cpp here).
#pragma once
#include <vcruntime_exception.h>

#include <stddef.h>

namespace std {
// Declares the global allocation operators in their plain, nothrow, sized and aligned forms, and
// defines the placement forms inline. The tag types here select the overload, and a block must be
// released by the delete form that matches its new: aligned with aligned, plain with plain.
struct nothrow_t {
    explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;
// A distinct type without enumerators, made by a cast from size_t; it keeps an aligned delete from
// being confused with a sized one.
enum class align_val_t : size_t {};
} // namespace std

[[nodiscard]] void* __cdecl operator new(size_t size);
// Being noexcept, it reports failure as null, which a new expression checks before it runs the
// constructor.
[[nodiscard]] void* __cdecl operator new(size_t size, const std::nothrow_t&) noexcept;
[[nodiscard]] void* __cdecl operator new[](size_t size);
[[nodiscard]] void* __cdecl operator new[](size_t size, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block) noexcept;
// Called by a nothrow new expression when the constructor throws, to release the block.
void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block) noexcept;
void __cdecl operator delete[](void* block, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, size_t size) noexcept;
void __cdecl operator delete[](void* block, size_t size) noexcept;
[[nodiscard]] void* __cdecl operator new(size_t size, std::align_val_t alignment);
[[nodiscard]] void* __cdecl operator new(size_t size, std::align_val_t alignment,
                                         const std::nothrow_t&) noexcept;
[[nodiscard]] void* __cdecl operator new[](size_t size, std::align_val_t alignment);
[[nodiscard]] void* __cdecl operator new[](size_t size, std::align_val_t alignment,
                                           const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment,
                             const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment,
                               const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, size_t size, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, size_t size, std::align_val_t alignment) noexcept;

#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// Allocates nothing: the caller supplies storage large enough and suitably aligned for the object.
[[nodiscard]] inline void* __cdecl operator new(size_t, void* where) noexcept { return where; }
// Runs only when a constructor throws during placement new; the storage remains the caller's, so
// nothing is freed.
inline void __cdecl operator delete(void*, void*) noexcept {}
#endif
#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
[[nodiscard]] inline void* __cdecl operator new[](size_t, void* where) noexcept { return where; }
inline void __cdecl operator delete[](void*, void*) noexcept {}
#endif
