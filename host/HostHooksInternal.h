// The host's seams: the points where a test-support library linked into a
// program observes and steers the host. Not installed.
//
// A program offers its hooks by defining the table QORHostHooks (C linkage,
// exported from the program). The host reaches it through a weak reference
// on ELF targets, which the loader binds, and looks it up in the program on
// first use on Windows; it runs no code at load. In a program that defines
// none, Hooks() is null and every seam does what it does without hooks. The
// host exports nothing for the hooks: it only reads the program's table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/QORMetaClass.h"

namespace qorhost::hooks {

// The object-model calls a program can make throw.
enum class HostCall {
    RetrieveMetaObject,      // znv::internal::fct_RetrieveMetaObject
    ModifyAttributConstruct, // the QORModifyAttribut value constructor
    ModifyAttributCopy,      // the QORModifyAttribut copy constructor
    PathElementConstruct     // the QORPathElement constructor from an object
};

// The catalog calls, in a fixed order; BuildMessage stays last.
enum class ServiceCall {
    LoadRscCatalog,
    UnloadRscCatalog,
    BuildResource,
    LoadMsgCatalog,
    UnloadMsgCatalog,
    BuildMessage
};

// What the notification allocator did.
enum class AllocatorEvent { Allocation, NullAllocation, PlacementDelete, PlainDelete };

// Where trace on/off comes from: ZNV_TRACE, or all on, or all off.
enum class TraceMode { Environment, AllOn, AllOff };

// The arguments of one fct_RetrieveMetaObject call.
struct Retrieval {
    const char* className;
    ENUMTypeOfClass typeOfClass;
    QORMetaClass* base;
    const char* nullClassName;
    const char* framework;
    std::size_t instanceSize;
};

// Every member is set. The ones marked "may throw" may throw whatever the
// program likes; the host lets it pass, as it would its own failure there.
struct HostHooks {
    // On entry to `call`, before it has any effect; may throw.
    void (*enterHostCall)(HostCall call);
    // On entry to fct_RetrieveMetaObject, under the object-model lock, before
    // anything is registered; may throw.
    void (*enterRetrieval)(const Retrieval& call);
    // The meta-object fct_RetrieveMetaObject returns for a name, under the
    // object-model lock.
    void (*retrieved)(const char* className, QORMetaClass* meta);
    // When this number changes, the registry forgets the classes retrieved
    // so far (the host's own classes stay); read under the object-model lock.
    std::uint64_t (*registryGeneration)();
    // True: the notification allocator answers this call with null.
    bool (*failAllocation)() noexcept;
    void (*allocatorEvent)(AllocatorEvent event) noexcept;

    // On entry to a catalog call, before it has any effect; may throw.
    void (*enterServiceCall)(ServiceCall call, const char* catalog, const char* key,
                             const void* extra);
    // True, with `path` set, when the program sets the catalog search path in
    // place of QOR_CATALOG_PATH.
    bool (*catalogPath)(std::string& path);
    // When this number changes, every loaded catalog is dropped.
    std::uint64_t (*catalogGeneration)();
    // Whether traces follow ZNV_TRACE or are all on or all off.
    TraceMode (*traceMode)();
    // Offered each trace record under the trace lock, one at a time; true
    // when the program took it, false to write it to standard error. May
    // throw: the record is then not written.
    bool (*traceRecord)(const char* trace, const char* text);
};

// The program's hooks, or null.
const HostHooks* Hooks();

} // namespace qorhost::hooks
