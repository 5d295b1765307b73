#include "host/testing/HookTable.h"

// The table the host looks up in the program (host/HostHooksInternal.h):
// constant data with C linkage, exported from the program, so that the host
// finds it without any code running at load.
#if defined(_WIN32)
#define QORHOST_HOOK_TABLE_EXPORT __declspec(dllexport)
#else
#define QORHOST_HOOK_TABLE_EXPORT __attribute__((visibility("default")))
#endif

namespace table = qorhost::testing::table;

// In the order of the members of HostHooks.
extern "C" QORHOST_HOOK_TABLE_EXPORT const qorhost::hooks::HostHooks QORHostHooks = {
    table::EnterHostCall,      // enterHostCall
    table::EnterRetrieval,     // enterRetrieval
    table::Retrieved,          // retrieved
    table::RegistryGeneration, // registryGeneration
    table::FailAllocation,     // failAllocation
    table::OnAllocatorEvent,   // allocatorEvent
    table::EnterServiceCall,   // enterServiceCall
    table::CatalogPath,        // catalogPath
    table::CatalogGeneration,  // catalogGeneration
    table::CurrentTraceMode,   // traceMode
    table::TraceRecordTaken,   // traceRecord
};
