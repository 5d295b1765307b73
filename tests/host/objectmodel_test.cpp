/*
 * Tests the host's object model: reference counts and the handle that manages them, the registry
 * of meta-objects, the re-entrant guard, the notification allocator and the attribute
 * notification. Objects that count their references show who holds one at each step, and failures
 * injected into host calls show that nothing leaks when a constructor throws. The injected
 * failures, allocator counts, registry and retrieval log are shared by the whole process. The
 * fixture therefore resets the first two around its tests, while the registry tests use class
 * names of their own and the log is cleared where its length matters.
 */
#include <gtest/gtest.h>

#include "host/QORBaseUnknown.h"
#include "host/QORMetaClass.h"
#include "host/QORModifyAttribut.h"
#include "host/testing/QORHostTesting.h"
#include "support/MemberSlots.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <unistd.h>
#endif
#include <vector>

using znv::testing::CountedObject;

namespace {

// A heap object that reports its destruction.
class Tracked : public QORBaseUnknown {
public:
    // The flag is written from the destructor, so it must outlive the object.
    explicit Tracked(bool* destroyed) : m_Destroyed(destroyed) {}
    ~Tracked() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};

// The smallest concrete modification notification.
class TestAttribut : public QORModifyAttribut {
public:
    using QORModifyAttribut::QORModifyAttribut;
    // Present only to make the class concrete; no test here calls it.
    QORModelNotification* Clone() override { return nullptr; }
};

// An identifier the root object does not answer to. Its address matters as well as its value: the
// notification test compares pointers to it, which works because this is one object with static
// lifetime.
constexpr GUID kTestInterface = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Clearing on both sides matters: a failure armed by a test that stopped early would otherwise go
// off in a later one, perhaps in a test without this fixture. The registry is not reset here, so a
// name registered by one test remains for the next.
class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        znv::testing::ClearInjectedFailures();
        znv::testing::ResetAllocatorCounts();
    }
    void TearDown() override { znv::testing::ClearInjectedFailures(); }
};

} // namespace

TEST(BaseUnknown, ReleaseOfTheLastReferenceDeletes)
{
    bool destroyed = false;
    QORBaseUnknown* object = new Tracked(&destroyed);
    // A new object already carries its creator's reference, so the first AddRef gives 2 and it
    // takes two releases to delete it.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(BaseUnknown, QueryInterfaceAnswersForTheRootIdentifier)
{
    CountedObject object;
    // Starts out non-null, so that the null found afterwards proves the failed query cleared it.
    void* result = &object;
    EXPECT_EQ(object.QueryInterface(kTestInterface, &result), E_NOINTERFACE);
    EXPECT_EQ(result, nullptr);
    // A missing output pointer is reported as E_POINTER rather than written through, and neither
    // failed query leaves a reference behind.
    EXPECT_EQ(object.QueryInterface(kTestInterface, nullptr), E_POINTER);
    EXPECT_EQ(object.Held(), 0);

    EXPECT_EQ(object.QueryInterface(QORBaseUnknown::ClassId(), &result), S_OK);
    EXPECT_EQ(result, &object);
    EXPECT_EQ(object.Held(), 1); // the answer holds a reference
    // Gives back the reference of the successful query; the count must be 0 again for the check on
    // the name overload below.
    object.Release();

    // Unlike the GUID overload, the lookup by name returns a plain pointer without adding a
    // reference, so there is nothing to release.
    EXPECT_EQ(object.QueryInterface("QORBaseUnknown"), &object);
    EXPECT_EQ(object.QueryInterface("QORModifyAttribut"), nullptr);
    EXPECT_EQ(object.Held(), 0);
}

TEST(BaseUnknown, RootIdentifierIsTheRootMetaObjectsIdentifier)
{
    // Compares addresses, not contents: both calls must hand out the very same GUID object.
    EXPECT_EQ(&QORBaseUnknown::MetaObject()->ClassId(), &QORBaseUnknown::ClassId());
    EXPECT_STREQ(QORBaseUnknown::ClassName(), "QORBaseUnknown");
    CountedObject object;
    EXPECT_STREQ(object.IsA(), "QORBaseUnknown");
    EXPECT_EQ(object.GetImpl(0), &object);
    EXPECT_EQ(object.IsNull(), 0);
    EXPECT_EQ(object.IsEqual(&object), 1);
    EXPECT_EQ(object.IsEqual(nullptr), 0);
}

#if defined(__GNUC__) && !defined(_WIN32)
using testing_support::SlotOf;

// Callers built separately reach these functions by table position, so reordering or inserting a
// virtual breaks them without a compile error. Slots 0 to 6 follow COM's IUnknown and IDispatch.
TEST(BaseUnknown, VirtualsAreInThePlatformSlotOrder)
{
    using B = QORBaseUnknown;
    // The cast picks one of the two QueryInterface overloads; the other sits in slot 7.
    EXPECT_EQ(SlotOf(static_cast<HRESULT (B::*)(const GUID&, void**)>(&B::QueryInterface)), 0);
    EXPECT_EQ(SlotOf(&B::AddRef), 1);
    EXPECT_EQ(SlotOf(&B::Release), 2);
    EXPECT_EQ(SlotOf(&B::GetTypeInfoCount), 3);
    EXPECT_EQ(SlotOf(&B::GetTypeInfo), 4);
    EXPECT_EQ(SlotOf(&B::GetIDsOfNames), 5);
    EXPECT_EQ(SlotOf(&B::Invoke), 6);
    EXPECT_EQ(SlotOf(static_cast<B* (B::*)(const char*) const>(&B::QueryInterface)), 7);
    // Slots 8 and 9: the complete and the deleting destructor.
    EXPECT_EQ(SlotOf(&B::GetMetaObject), 10);
    EXPECT_EQ(SlotOf(&B::IsA), 11);
    EXPECT_EQ(SlotOf(&B::IsAKindOf), 12);
    EXPECT_EQ(SlotOf(&B::GetImpl), 13);
    EXPECT_EQ(SlotOf(&B::IsNull), 14);
    EXPECT_EQ(SlotOf(&B::IsEqual), 15);
    EXPECT_EQ(SlotOf(&B::ChangeComponentState), 16);
    // The first virtual added below the root, so it directly follows the root's last slot, 16. A
    // new virtual in the root would shift it.
    EXPECT_EQ(SlotOf(&QORModelNotification::Clone), 17);
}
#endif

// The object stands outside the inner block, so the count can still be read after the handles are
// gone.
TEST(BaseUnknownVar, EveryHandleOwnsExactlyOneReference)
{
    CountedObject object;
    {
        QORBaseUnknown_var empty;
        EXPECT_EQ(static_cast<QORBaseUnknown*>(empty), nullptr);
        QORBaseUnknown_var first(&object);
        EXPECT_EQ(object.Held(), 1);
        QORBaseUnknown_var second(first);
        EXPECT_EQ(object.Held(), 2);
        EXPECT_EQ(static_cast<QORBaseUnknown*>(second), &object);
        QORBaseUnknown_var& alias = second;
        second = alias; // assigning a handle its own target keeps the count
        EXPECT_EQ(object.Held(), 2);
        // Assigning an empty handle releases the old target and leaves only the reference of
        // first.
        second = empty;
        EXPECT_EQ(object.Held(), 1);
        // Assigning a raw pointer takes a new reference; it does not adopt one the caller already
        // has.
        empty = &object;
        EXPECT_EQ(object.Held(), 2);
    }
    EXPECT_EQ(object.Held(), 0);
    // The four are the construction of first, the copy into second, the self-assignment and the
    // raw pointer given to empty. A handle that skipped self-assignment would give 3.
    EXPECT_EQ(object.AddRefs(), 4); // the self-assignment took one and gave one back
}

TEST(BaseUnknownVar, FailedAddRefTakesNoReference)
{
    CountedObject object;
    object.ThrowOnNextAddRef();
    // A constructor that throws leaves no handle to destroy, so no Release may follow. One would
    // give back a reference that was never taken.
    EXPECT_THROW(QORBaseUnknown_var handle(&object), znv::testing::InjectedFailure);
    EXPECT_EQ(object.AddRefs(), 0);
    EXPECT_EQ(object.Releases(), 0);
}

TEST_F(ObjectModel, RegistryGivesOneMetaObjectPerName)
{
    // The base has to be registered first, since the derived entry is given a pointer to it.
    QORMetaClass* base = znv::internal::fct_RetrieveMetaObject(
        "TestRegistryBase", QORImplementationClass, QORModifyAttribut::MetaObject(), "QORNull",
        "Tests", 64);
    QORMetaClass* derived = znv::internal::fct_RetrieveMetaObject(
        "TestRegistryDerived", QORImplementationClass, base, "QORNull", "Tests", 72);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(base, derived);
    // Later calls return the first meta-object, whatever their other arguments.
    EXPECT_EQ(znv::internal::fct_RetrieveMetaObject("TestRegistryDerived", QORInterfaceClass,
                                                    nullptr, "Other", "Other", 1),
              derived);
    // Finds by name without registering anything, which is why other tests can use it to prove
    // that a name is absent.
    EXPECT_EQ(znv::testing::FindMetaObject("TestRegistryDerived"), derived);

    EXPECT_STREQ(derived->ClassName(), "TestRegistryDerived");
    EXPECT_EQ(derived->GetBaseMetaObject(), base);
    EXPECT_EQ(derived->GetTypeOfClass(), QORImplementationClass);
    EXPECT_STREQ(derived->GetNullClassName(), "QORNull");
    EXPECT_STREQ(derived->GetFramework(), "Tests");
    EXPECT_EQ(derived->GetInstanceSize(), 72u);
    EXPECT_FALSE(derived->ClassId() == base->ClassId());
}

TEST_F(ObjectModel, ClassIdentifierDependsOnTheNameAlone)
{
    const char* name = "TestStableIdentifier";
    QORMetaClass* first = znv::internal::fct_RetrieveMetaObject(name, QORImplementationClass,
                                                                nullptr, "QORNull", "Tests", 8);
    // A copy by value, so that the comparison after the reset does not depend on the first
    // meta-object.
    const GUID id = first->ClassId();
    // Forgets the names but does not free the meta-objects. If it did, the second one might be
    // placed at the first one's address and the two pointers could compare equal.
    znv::testing::ResetRegistry();
    EXPECT_EQ(znv::testing::FindMetaObject(name), nullptr);
    QORMetaClass* second = znv::internal::fct_RetrieveMetaObject(name, QORImplementationClass,
                                                                 nullptr, "QORNull", "Tests", 8);
    EXPECT_NE(first, second);               // a new meta-object after the reset
    EXPECT_TRUE(second->ClassId() == id);   // with the same identifier
    EXPECT_STREQ(first->ClassName(), name); // and the forgotten one stays valid
}

// Pins the memory layout: the first word points to the identifier and the second to the name. A
// virtual function in QORMetaClass would put a table pointer in front and shift both.
TEST_F(ObjectModel, MetaClassBeginsWithIdentifierThenNamePointer)
{
    const QORMetaClass* meta = QORModifyAttribut::MetaObject();
    const void* words[2];
    // Copying the bytes reads the leading words without access to private members and without an
    // aliasing cast.
    std::memcpy(words, meta, sizeof words);
    EXPECT_EQ(words[0], static_cast<const void*>(&meta->ClassId()));
    EXPECT_EQ(words[1], static_cast<const void*>(meta->ClassName()));
}

TEST_F(ObjectModel, HostClassChainEndsAtTheRoot)
{
    const std::vector<std::string> expected = {"QORModifyAttribut", "QORModify",
                                               "QORModelEntityNotification", "QORModelNotification",
                                               "QORBaseUnknown"};
    std::vector<std::string> chain;
    // Walks from the most derived class upwards; the root has no base, and its null ends the loop.
    for (const QORMetaClass* meta = QORModifyAttribut::MetaObject(); meta != nullptr;
         meta = meta->GetBaseMetaObject())
        chain.push_back(meta->ClassName());
    EXPECT_EQ(chain, expected);
    const QORMetaClass* meta = QORModifyAttribut::MetaObject();
    // A class counts as a kind of itself and of each ancestor. The relation goes one way only: the
    // root is not a kind of its descendant, and a null name matches nothing.
    for (const std::string& name : expected)
        EXPECT_EQ(meta->IsAKindOf(name.c_str()), 1) << name;
    EXPECT_EQ(meta->IsAKindOf("QORMoxModifyNotification"), 0);
    EXPECT_EQ(meta->IsAKindOf(nullptr), 0);
    EXPECT_EQ(QORBaseUnknown::MetaObject()->IsAKindOf("QORModifyAttribut"), 0);
}

TEST_F(ObjectModel, RetrievalLogRecordsEveryCall)
{
    // Earlier tests and first uses of host classes may have left records, and the test expects
    // exactly two.
    znv::testing::ClearRetrievalLog();
    QORMetaClass* base = znv::internal::fct_RetrieveMetaObject(
        "TestLogBase", QORImplementationClass, nullptr, "QORNull", "Tests", 16);
    znv::internal::fct_RetrieveMetaObject("TestLogDerived", QORInterfaceClass, base, "Null",
                                          "Framework", 24);
    const std::vector<znv::testing::RetrievalRecord> log = znv::testing::GetRetrievalLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].className, "TestLogBase");
    // A class without a base is logged with an empty base name, not a null one.
    EXPECT_EQ(log[0].baseName, "");
    EXPECT_EQ(log[1].className, "TestLogDerived");
    EXPECT_EQ(log[1].baseName, "TestLogBase");
    // The number under which QORInterfaceClass is recorded.
    EXPECT_EQ(log[1].typeOfClass, 0);
    EXPECT_EQ(log[1].nullClassName, "Null");
    EXPECT_EQ(log[1].framework, "Framework");
    EXPECT_EQ(log[1].instanceSize, 24u);
    EXPECT_FALSE(log[1].threw);
}

TEST_F(ObjectModel, InjectedRetrievalFailureRegistersNothing)
{
    // Armed for one call: the first retrieval throws and the same retrieval below succeeds.
    znv::testing::ThrowOnNextCall(znv::testing::HostCall::RetrieveMetaObject);
    EXPECT_THROW(znv::internal::fct_RetrieveMetaObject("TestFailingRetrieval",
                                                       QORImplementationClass, nullptr, "QORNull",
                                                       "Tests", 8),
                 znv::testing::InjectedFailure);
    EXPECT_EQ(znv::testing::FindMetaObject("TestFailingRetrieval"), nullptr);
    // The failing call is still logged, marked as having thrown, although it registered nothing.
    EXPECT_TRUE(znv::testing::GetRetrievalLog().back().threw);
    EXPECT_NE(znv::internal::fct_RetrieveMetaObject("TestFailingRetrieval", QORImplementationClass,
                                                    nullptr, "QORNull", "Tests", 8),
              nullptr);
}

TEST_F(ObjectModel, ConcurrentRetrievalsShareOneMetaObject)
{
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes to an element of its own and the vector needs
    // no lock.
    std::vector<QORMetaClass*> results(kThreads, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Holds the threads back until all have been created, so that their retrievals are
            // likely to overlap on a name not yet registered.
            while (!go.load())
                std::this_thread::yield();
            results[static_cast<std::size_t>(i)] = znv::internal::fct_RetrieveMetaObject(
                "TestConcurrentRetrieval", QORImplementationClass, nullptr, "QORNull", "Tests", 8);
        });
    go.store(true);
    // The results may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (QORMetaClass* result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_NE(results[0], nullptr);
}

// The nested guards run in a child process that a watchdog alarm ends if the
// inner guard waits for the outer one, as on a plain mutex: a lock that is
// not re-entrant fails the test instead of hanging it.
TEST(ObjectModelGuard, IsReentrantOnOneThread)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no alarm(2) to end a child that deadlocks";
#else
    const auto nested = [] {
        // If the inner guard blocks, SIGALRM kills the child after 30 seconds. That is not an exit
        // with code 0, so the test fails.
        alarm(30);
        {
            znv::internal::om_guard outer;
            znv::internal::om_guard inner;
        }
        // Reached only once both guards were taken and released. It leaves at once, without
        // running the exit handlers and static destructors the child inherited.
        std::_Exit(0);
    };
    EXPECT_EXIT(nested(), testing::ExitedWithCode(0), "");
#endif
}

TEST(ObjectModelGuard, SerialisesContendingThreads)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    long counter = 0; // deliberately not atomic: only the guard protects it
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&counter] {
            for (int round = 0; round < kRounds; ++round) {
                znv::internal::om_guard outer;
                znv::internal::om_guard inner;
                // A separate read and write: two threads inside together could both read 5 and
                // both store 6, losing one count. With the guard working, 8 threads of 2000 rounds
                // give exactly 16000.
                counter = counter + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST_F(ObjectModel, AllocatorYieldsNullWhenTold)
{
    // The next two allocations yield null and the third succeeds, so the budget is used up by
    // failing calls alone.
    znv::testing::FailNextAllocations(2);
    // Calls the operator directly, so only raw storage is involved and no constructor runs.
    EXPECT_EQ(QORModelEntityNotification::operator new(32, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(QORModelEntityNotification::operator new(32, nullptr, nullptr, 0), nullptr);
    void* storage = QORModelEntityNotification::operator new(32, nullptr, nullptr, 0);
    ASSERT_NE(storage, nullptr);
    // The form that takes the same extra arguments as operator new is the one C++ calls when a
    // constructor throws; the plain form below serves an ordinary delete. They are counted apart,
    // so each is used once.
    QORModelEntityNotification::operator delete(storage, nullptr, nullptr, 0);
    storage = QORModelEntityNotification::operator new(32, nullptr, nullptr, 0);
    QORModelEntityNotification::operator delete(storage);
    const znv::testing::AllocatorCounts counts = znv::testing::GetAllocatorCounts();
    EXPECT_EQ(counts.nullAllocations, 2);
    // Counts successful allocations only; the two that gave null are in nullAllocations.
    EXPECT_EQ(counts.allocations, 2);
    EXPECT_EQ(counts.placementDeletes, 1);
    EXPECT_EQ(counts.plainDeletes, 1);
    EXPECT_EQ(counts.Live(), 0);
}

TEST_F(ObjectModel, ModifyAttributKeepsItsMembers)
{
    CountedObject object;
    CountedObject target;
    {
        // The temporary handle takes a reference of its own and drops it at the end of this
        // statement, so the count of 1 checked below belongs to the notification.
        TestAttribut notification(&object, QORBaseUnknown_var(&target), kTestInterface,
                                  QORAttributDeleted, QORPathElement(&object));
        EXPECT_EQ(notification.GetObject(), &object);
        // The same address, not just an equal value: the notification refers to the caller's
        // identifier instead of copying it. The identifier must therefore outlive the notification
        // and, as checked below, its copies.
        EXPECT_EQ(&notification.GetInterfaceIID(), &kTestInterface);
        EXPECT_EQ(static_cast<QORBaseUnknown*>(znv::testing::ObjectModelPeer::Handle(notification)),
                  &target);
        EXPECT_EQ(znv::testing::ObjectModelPeer::Kind(notification), QORAttributDeleted);
        EXPECT_EQ(znv::testing::ObjectModelPeer::PathObject(notification), &object);
        EXPECT_EQ(target.Held(), 1);
        EXPECT_EQ(object.Held(), 0); // the object is not owned

        TestAttribut copy(notification);
        // The copy takes a second reference to the target, so original and copy can be destroyed
        // in either order.
        EXPECT_EQ(target.Held(), 2);
        EXPECT_EQ(&copy.GetInterfaceIID(), &kTestInterface);
        // TestAttribut has no meta-object of its own and so reports the name of its host base
        // class.
        EXPECT_STREQ(copy.IsA(), "QORModifyAttribut");
    }
    EXPECT_EQ(target.Held(), 0);
}

TEST_F(ObjectModel, InjectedConstructorFailuresGiveTheHandleBack)
{
    struct Case {
        znv::testing::HostCall call;
        const char* label;
    };
    const Case cases[] = {{znv::testing::HostCall::ModifyAttributConstruct, "construct"},
                          {znv::testing::HostCall::ModifyAttributCopy, "copy"},
                          {znv::testing::HostCall::PathElementConstruct, "path"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared outside the inner block, so its count can be read after the original
        // notification is gone.
        CountedObject target;
        {
            TestAttribut original(nullptr, QORBaseUnknown_var(&target), kTestInterface,
                                  QORAttributModified, QORPathElement(nullptr));
            // Armed only after the original exists; earlier, building the original could itself
            // have used up the failure.
            znv::testing::ThrowOnNextCall(c.call);
            // Only the copy case needs an existing notification to copy. The other two build a new
            // one, whose temporary handle must be undone too when the constructor or the path
            // element throws.
            if (c.call == znv::testing::HostCall::ModifyAttributCopy)
                EXPECT_THROW(TestAttribut copy(original), znv::testing::InjectedFailure);
            else
                EXPECT_THROW(TestAttribut other(nullptr, QORBaseUnknown_var(&target),
                                                kTestInterface, QORAttributModified,
                                                QORPathElement(nullptr)),
                             znv::testing::InjectedFailure);
            // The one reference left is the original's: whatever the failed construction had taken
            // was given back during unwinding.
            EXPECT_EQ(target.Held(), 1);
        }
        EXPECT_EQ(target.Held(), 0);
    }
}

TEST_F(ObjectModel, ThrowSkipsTheGivenNumberOfCalls)
{
    // The second argument is the number of calls to let through: with 1, the first construction
    // passes, the second throws, and the third passes because the failure is spent.
    znv::testing::ThrowOnNextCall(znv::testing::HostCall::PathElementConstruct, 1);
    EXPECT_NO_THROW(QORPathElement first(nullptr));
    EXPECT_THROW(QORPathElement second(nullptr), znv::testing::InjectedFailure);
    EXPECT_NO_THROW(QORPathElement third(nullptr));
}
