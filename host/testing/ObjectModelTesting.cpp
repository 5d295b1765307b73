/*
 * Keeps the state behind the tests' hooks on the object model. The host reaches it through the
 * functions in qorhost::testing::table, the tests through those in znv::testing. A test arms a
 * countdown, later host calls run it down and fail, and the test reads the outcome from the
 * allocator counts or the retrieval log. The counters are atomics and need no lock. The log and
 * the name map do: the test-side functions take the object-model lock themselves, while
 * EnterRetrieval and Retrieved take none and rely on their caller holding it.
 */
#include "host/testing/ObjectModelTesting.h"

#include <cstdint>
#include <unordered_map>

#include "host/testing/HookTable.h"

namespace {

// Constant-initialised counters and switches: no start-up code, usable from
// any thread.
constexpr int kHostCallCount = 4;
// Per host call: 0 when disarmed, else the call number (1 = the next) that throws.
std::atomic<int> g_ThrowCountdown[kHostCallCount];
std::atomic<int> g_NullAllocations{0};
std::atomic<long> g_Allocations{0};
std::atomic<long> g_NullAllocationCount{0};
std::atomic<long> g_PlacementDeletes{0};
std::atomic<long> g_PlainDeletes{0};
// Raised by ResetRegistry: the host then forgets the retrieved classes.
std::atomic<std::uint64_t> g_RegistryGeneration{0};

// What fct_RetrieveMetaObject was asked and what it registered, kept as the
// host's registry keeps its classes; both under the object-model lock.
struct Registrations {
    std::vector<znv::testing::RetrievalRecord> log;
    std::unordered_map<std::string, QORMetaClass*> byName;
};

// Never destroyed: the host may retrieve a class as late as the process's exit.
Registrations& TheRegistrations()
{
    static Registrations* registrations = new Registrations;
    return *registrations;
}

const char* CallName(znv::testing::HostCall call)
{
    switch (call) {
    case znv::testing::HostCall::RetrieveMetaObject: return "fct_RetrieveMetaObject";
    case znv::testing::HostCall::ModifyAttributConstruct: return "QORModifyAttribut constructor";
    case znv::testing::HostCall::ModifyAttributCopy: return "QORModifyAttribut copy constructor";
    case znv::testing::HostCall::PathElementConstruct: return "QORPathElement constructor";
    }
    return "host call";
}

// Counts an armed counter down by one; returns its value before (0: disarmed).
int CountDown(std::atomic<int>& counter)
{
    // A failed exchange reloads `value`, so the loop tests the fresh count again; concurrent
    // callers each take a different count and the counter never drops below zero.
    int value = counter.load();
    while (value > 0)
        if (counter.compare_exchange_weak(value, value - 1)) return value;
    return 0;
}

} // namespace

namespace qorhost::testing::table {

void EnterHostCall(HostCall call)
{
    // Only the step from 1 to 0 throws: armed with skip = 2 the counter holds 3, two calls pass on
    // 3 and 2, the third throws and leaves it disarmed. The enumerator is the array index, so its
    // value must stay below kHostCallCount.
    if (CountDown(g_ThrowCountdown[static_cast<int>(call)]) == 1)
        throw znv::testing::InjectedFailure(CallName(call));
}

void EnterRetrieval(const Retrieval& call)
{
    znv::testing::RetrievalRecord record;
    record.className = call.className != nullptr ? call.className : "";
    record.baseName = call.base != nullptr ? call.base->ClassName() : "";
    record.typeOfClass = static_cast<int>(call.typeOfClass);
    record.nullClassName = call.nullClassName != nullptr ? call.nullClassName : "";
    record.framework = call.framework != nullptr ? call.framework : "";
    record.instanceSize = call.instanceSize;
    std::vector<znv::testing::RetrievalRecord>& log = TheRegistrations().log;
    // Logged before the call can throw, so that a failed retrieval still leaves a record; the
    // handler below then marks that record, which is still the last one while the lock is held.
    log.push_back(record);
    try {
        EnterHostCall(HostCall::RetrieveMetaObject);
    } catch (...) {
        log.back().threw = true;
        throw;
    }
}

void Retrieved(const char* className, QORMetaClass* meta)
{
    // A name registered again replaces the earlier pointer.
    TheRegistrations().byName[className] = meta;
}

std::uint64_t RegistryGeneration() { return g_RegistryGeneration.load(); }

// After FailNextAllocations(2) this returns true, true, then false.
bool FailAllocation() noexcept { return CountDown(g_NullAllocations) > 0; }

void OnAllocatorEvent(AllocatorEvent event) noexcept
{
    switch (event) {
    case AllocatorEvent::Allocation: ++g_Allocations; break;
    case AllocatorEvent::NullAllocation: ++g_NullAllocationCount; break;
    case AllocatorEvent::PlacementDelete: ++g_PlacementDeletes; break;
    case AllocatorEvent::PlainDelete: ++g_PlainDeletes; break;
    }
}

} // namespace qorhost::testing::table

namespace znv {

namespace testing {

InjectedFailure::InjectedFailure(const char* call)
    : std::runtime_error(std::string("injected failure: ") + call)
{
}

InjectedFailure::~InjectedFailure() = default;

// Replaces what was still pending rather than adding to it; a negative count disarms.
void FailNextAllocations(int count) { g_NullAllocations.store(count > 0 ? count : 0); }

void ThrowOnNextCall(HostCall call, int skip)
{
    // Stored one higher because 0 means disarmed; a negative skip counts as 0, so the next call
    // throws.
    g_ThrowCountdown[static_cast<int>(call)].store(skip >= 0 ? skip + 1 : 1);
}

void ClearInjectedFailures()
{
    g_NullAllocations.store(0);
    for (std::atomic<int>& countdown : g_ThrowCountdown)
        countdown.store(0);
}

AllocatorCounts GetAllocatorCounts()
{
    AllocatorCounts counts;
    // The four loads are separate, so the counts may not match each other while other threads
    // allocate.
    counts.allocations = g_Allocations.load();
    counts.nullAllocations = g_NullAllocationCount.load();
    counts.placementDeletes = g_PlacementDeletes.load();
    counts.plainDeletes = g_PlainDeletes.load();
    return counts;
}

void ResetAllocatorCounts()
{
    g_Allocations.store(0);
    g_NullAllocationCount.store(0);
    g_PlacementDeletes.store(0);
    g_PlainDeletes.store(0);
}

std::vector<RetrievalRecord> GetRetrievalLog()
{
    internal::om_guard guard;
    return TheRegistrations().log;
}

void ClearRetrievalLog()
{
    internal::om_guard guard;
    TheRegistrations().log.clear();
}

QORMetaClass* FindMetaObject(const char* className)
{
    if (className == nullptr) return nullptr;
    internal::om_guard guard;
    // The host's own classes: the chain from QORModifyAttribut to the root.
    for (QORMetaClass* meta = QORModifyAttribut::MetaObject(); meta != nullptr;
         meta = meta->GetBaseMetaObject())
        if (std::string(meta->ClassName()) == className) return meta;
    // Holds only classes reported through Retrieved, which is why the host's own were searched
    // first.
    const auto& byName = TheRegistrations().byName;
    const auto found = byName.find(className);
    return found != byName.end() ? found->second : nullptr;
}

void ResetRegistry()
{
    internal::om_guard guard;
    ++g_RegistryGeneration;
    // Drops the pointers only; no meta-object is deleted here.
    TheRegistrations().byName.clear();
    TheRegistrations().log.clear();
}

const QORBaseUnknown_var& ObjectModelPeer::Handle(const QORModifyAttribut& notification)
{
    return notification.m_Handle;
}

QORAttributKind ObjectModelPeer::Kind(const QORModifyAttribut& notification)
{
    return notification.m_Kind;
}

const QORBaseUnknown* ObjectModelPeer::PathObject(const QORModifyAttribut& notification)
{
    return notification.m_Path.m_Object;
}

CountedObject::CountedObject() : m_AddRefs(0), m_Releases(0), m_ThrowOnAddRef(false) {}

CountedObject::~CountedObject() = default;

ULONG CountedObject::AddRef()
{
    // Tests and disarms in one step, before the count changes, so a throwing AddRef leaves Held()
    // as it was.
    if (m_ThrowOnAddRef.exchange(false)) throw InjectedFailure("CountedObject::AddRef");
    return static_cast<ULONG>(++m_AddRefs - m_Releases.load());
}

// The count starts at 0, not 1: one AddRef returns 1 and the matching Release 0. An over-release
// wraps to a huge unsigned value, while Held() shows it as negative.
ULONG CountedObject::Release() { return static_cast<ULONG>(m_AddRefs.load() - ++m_Releases); }

} // namespace testing
} // namespace znv
