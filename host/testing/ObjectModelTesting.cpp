#include "host/testing/ObjectModelTesting.h"

#include "host/ObjectModelInternal.h"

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
    int value = counter.load();
    while (value > 0)
        if (counter.compare_exchange_weak(value, value - 1)) return value;
    return 0;
}

} // namespace

namespace znv {
namespace hostimpl {

void MaybeThrow(testing::HostCall call)
{
    if (CountDown(g_ThrowCountdown[static_cast<int>(call)]) == 1)
        throw testing::InjectedFailure(CallName(call));
}

bool TakeNullAllocation() { return CountDown(g_NullAllocations) > 0; }

void CountAllocation() { ++g_Allocations; }
void CountNullAllocation() { ++g_NullAllocationCount; }
void CountPlacementDelete() { ++g_PlacementDeletes; }
void CountPlainDelete() { ++g_PlainDeletes; }

} // namespace hostimpl

namespace testing {

InjectedFailure::InjectedFailure(const char* call)
    : std::runtime_error(std::string("injected failure: ") + call)
{
}

InjectedFailure::~InjectedFailure() = default;

void FailNextAllocations(int count) { g_NullAllocations.store(count > 0 ? count : 0); }

void ThrowOnNextCall(HostCall call, int skip)
{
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
    if (m_ThrowOnAddRef.exchange(false)) throw InjectedFailure("CountedObject::AddRef");
    return static_cast<ULONG>(++m_AddRefs - m_Releases.load());
}

ULONG CountedObject::Release() { return static_cast<ULONG>(m_AddRefs.load() - ++m_Releases); }

} // namespace testing
} // namespace znv
