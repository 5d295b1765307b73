// The hook functions of the test-support library, gathered into the table
// the host reads (host/HostHooksInternal.h) by HookTable.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostHooksInternal.h"

namespace qorhost::testing::table {

using namespace qorhost::hooks;

// Object model (ObjectModelTesting.cpp).
void EnterHostCall(HostCall call);
void EnterRetrieval(const Retrieval& call);
void Retrieved(const char* className, QORMetaClass* meta);
std::uint64_t RegistryGeneration();
bool FailAllocation() noexcept;
void OnAllocatorEvent(AllocatorEvent event) noexcept;

// Strings, catalogs and trace (ServicesTesting.cpp).
void EnterServiceCall(ServiceCall call, const char* catalog, const char* key, const void* extra);
bool CatalogPath(std::string& path);
std::uint64_t CatalogGeneration();
TraceMode CurrentTraceMode();
bool TraceRecordTaken(const char* trace, const char* text);

} // namespace qorhost::testing::table
