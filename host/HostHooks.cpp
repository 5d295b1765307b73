#include "host/HostHooksInternal.h"

#if defined(_WIN32)
#include <cstring>

#include <windows.h>
#endif

namespace qorhost::hooks {

#if defined(_WIN32)
// The table the program exports, looked up once on first use.
const HostHooks* Hooks()
{
    static const HostHooks* const hooks = [] {
        const FARPROC address = GetProcAddress(GetModuleHandleW(nullptr), "QORHostHooks");
        const HostHooks* table = nullptr;
        static_assert(sizeof address == sizeof table, "an export's address is a pointer");
        if (address != nullptr) std::memcpy(&table, &address, sizeof table);
        return table;
    }();
    return hooks;
}
#else
} // namespace qorhost::hooks

// A weak reference, bound by the dynamic loader to the program's table if it
// has one and left null otherwise.
extern "C" {
extern const qorhost::hooks::HostHooks QORHostHooks __attribute__((weak, visibility("default")));
}

namespace qorhost::hooks {

const HostHooks* Hooks() { return &QORHostHooks; }
#endif

} // namespace qorhost::hooks
