// Shared between the object-model sources of the host; not installed.
#pragma once

#include "host/HostHooksInternal.h"
#include "host/QORMetaClass.h"
#include "host/QORPlatformTypes.h"

#include <cstdint>

namespace znv {
namespace hostimpl {

// A class identifier derived from the class name alone: two FNV-1a hashes of
// the name, laid out as a version-8 (custom) UUID. The same in every process.
constexpr std::uint64_t Fnv1a64(const char* text, std::uint64_t hash)
{
    for (; *text != '\0'; ++text) {
        hash ^= static_cast<unsigned char>(*text);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

constexpr GUID ClassIdFromName(const char* name)
{
    const std::uint64_t high = Fnv1a64(name, 0xcbf29ce484222325ULL);
    const std::uint64_t low = Fnv1a64(name, 0x84222325cbf29ce4ULL);
    GUID id{};
    id.Data1 = static_cast<std::uint32_t>(high >> 32);
    id.Data2 = static_cast<std::uint16_t>(high >> 16);
    id.Data3 = static_cast<std::uint16_t>((high & 0x0fffU) | 0x8000U);
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    id.Data4[0] = static_cast<std::uint8_t>((id.Data4[0] & 0x3fU) | 0x80U);
    return id;
}

// The host's own classes, registered with the registry itself and never
// retrieved through fct_RetrieveMetaObject.
enum class BuiltinClass {
    BaseUnknown,
    ModelNotification,
    ModelEntityNotification,
    Modify,
    ModifyAttribut
};
QORMetaClass* BuiltinMetaObject(BuiltinClass which);

// The object model's seams (HostHooksInternal.h): each does nothing in a
// program without hooks.
namespace hooks = qorhost::hooks;
using hooks::AllocatorEvent;
using hooks::HostCall;

inline void MaybeThrow(HostCall call)
{
    if (const hooks::HostHooks* table = hooks::Hooks()) table->enterHostCall(call);
}
// True when the program asked for this allocation to fail.
inline bool TakeNullAllocation() noexcept
{
    const hooks::HostHooks* table = hooks::Hooks();
    return table != nullptr && table->failAllocation();
}
inline void Count(AllocatorEvent event) noexcept
{
    if (const hooks::HostHooks* table = hooks::Hooks()) table->allocatorEvent(event);
}

} // namespace hostimpl
} // namespace znv
