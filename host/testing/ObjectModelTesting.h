// Test hooks of the object model: steer the notification allocator, make
// host calls throw, count allocations and references, observe the meta-object
// registry. Not part of the platform contract: the test-support library,
// linked into a test program, installs them in the host through the host's
// seams (host/HostHooksInternal.h).
#pragma once

#include "host/HostHooksInternal.h"
#include "host/QORBaseUnknown.h"
#include "host/QORMetaClass.h"
#include "host/QORModifyAttribut.h"

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace znv {
namespace testing {

// The exception an injected failure throws.
class InjectedFailure : public std::runtime_error {
public:
    explicit InjectedFailure(const char* call);
    ~InjectedFailure() override;
};

// The host calls a test can make throw InjectedFailure.
using HostCall = qorhost::hooks::HostCall;

// The next `count` calls of the notification allocator return null.
void FailNextAllocations(int count);
// The call after the next `skip` successful calls of `call` throws (once).
void ThrowOnNextCall(HostCall call, int skip = 0);
// Disarms every pending allocator failure and injected throw.
void ClearInjectedFailures();

// What the notification allocator did since the last reset.
struct AllocatorCounts {
    long allocations = 0;      // storage handed out
    long nullAllocations = 0;  // calls answered with null
    long placementDeletes = 0; // four-argument operator delete
    long plainDeletes = 0;     // operator delete(void*)
    long Live() const { return allocations - placementDeletes - plainDeletes; }
};
AllocatorCounts GetAllocatorCounts();
void ResetAllocatorCounts();

// One call of fct_RetrieveMetaObject, in call order.
struct RetrievalRecord {
    std::string className;
    std::string baseName; // empty for a null base
    int typeOfClass = 0;
    std::string nullClassName;
    std::string framework;
    std::size_t instanceSize = 0;
    bool threw = false; // an injected failure was thrown from this call
};
std::vector<RetrievalRecord> GetRetrievalLog();
void ClearRetrievalLog();

// The registered meta-object of that name, or null; registers nothing and is
// not logged.
QORMetaClass* FindMetaObject(const char* className);

// Forgets every class registered through fct_RetrieveMetaObject and clears
// the log; the host's own classes stay. The forgotten meta-objects stay alive
// (pointers to them remain valid) but the next retrieval of a name creates a
// new one. Sound only for names that no class caches, such as the test's own:
// a library class keeps its cached pointer for the life of the process, so a
// test that needs a registry without the library's classes runs in a program
// of its own.
void ResetRegistry();

// Reads the parts of a QORModifyAttribut that only derived classes see.
struct ObjectModelPeer {
    static const QORBaseUnknown_var& Handle(const QORModifyAttribut& notification);
    static QORAttributKind Kind(const QORModifyAttribut& notification);
    // The object of the notification's path element; null for the empty path.
    static const QORBaseUnknown* PathObject(const QORModifyAttribut& notification);
};

// An object that counts the references taken and given back and never
// deletes itself, so it can live on the stack.
class CountedObject : public QORBaseUnknown {
public:
    CountedObject();
    ~CountedObject() override;

    ULONG AddRef() override;
    ULONG Release() override;

    long AddRefs() const { return m_AddRefs.load(); }
    long Releases() const { return m_Releases.load(); }
    // References currently held on this object by others (negative after an
    // over-release).
    long Held() const { return AddRefs() - Releases(); }

    // The next AddRef throws InjectedFailure instead of taking a reference.
    void ThrowOnNextAddRef() { m_ThrowOnAddRef.store(true); }

private:
    std::atomic<long> m_AddRefs;
    std::atomic<long> m_Releases;
    std::atomic<bool> m_ThrowOnAddRef;
};

} // namespace testing
} // namespace znv
