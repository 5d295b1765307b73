// Meta-object retrieval in a process where no notification meta-object exists
// yet. This program touches no notification class outside these tests, and
// each test uses classes that the tests before it have not retrieved.
#include "tests/notifications/NotificationTesting.h"

#include <atomic>
#include <set>
#include <thread>

using namespace notification_testing;
using znv::testing::GetRetrievalLog;
using znv::testing::RetrievalRecord;

namespace {

// Ordered from the root notification down to the boolean class, the order in which the test below
// expects the retrievals to be logged.
const char* const kBooleanChain[] = {"QORMoxModifyNotification", "QORMoxModifyNamedNotification",
                                     "QORMoxModifyParameterNotification",
                                     "QORMoxFloatShaderModifyNotification",
                                     "QORMoxBooleanShaderModifyNotification"};

// The names retrieved so far must each have been retrieved once.
void ExpectEachNameRetrievedOnce()
{
    // A call that threw registered nothing and is repeated later, so its record is left out of the
    // count.
    std::set<std::string> seen;
    for (const RetrievalRecord& record : GetRetrievalLog())
        if (!record.threw) {
            // insert() reports false in `second` when the name was already in the set, which is
            // exactly the case of a second retrieval.
            EXPECT_TRUE(seen.insert(record.className).second)
                << record.className << " retrieved twice";
        }
}

} // namespace

TEST(MetaObjectFirstUse, BooleanClassNameRetrievesItsChainNearestBaseFirst)
{
    // The test means something only if the whole chain is unregistered. One class used earlier in
    // the process would shorten the log below.
    for (const char* name : kBooleanChain)
        ASSERT_EQ(znv::testing::FindMetaObject(name), nullptr) << "not a fresh process";
    znv::testing::ClearRetrievalLog();

    // The pointer is kept because later checks compare it by address, not by text.
    const char* name = QORMoxBooleanShaderModifyNotification::ClassName();
    EXPECT_STREQ(name, "QORMoxBooleanShaderModifyNotification");

    struct Expected {
        const char* className;
        const char* baseName;
        std::size_t instanceSize;
    };
    // Each entry names the entry before it as its base, so a base is registered before the class
    // that refers to it. The first one refers to QORModifyAttribut, which belongs to the host and
    // has no record of its own in this log.
    const Expected expected[] = {
        {"QORMoxModifyNotification", "QORModifyAttribut", sizeof(QORMoxModifyNotification)},
        {"QORMoxModifyNamedNotification", "QORMoxModifyNotification",
         sizeof(QORMoxModifyNamedNotification)},
        {"QORMoxModifyParameterNotification", "QORMoxModifyNamedNotification",
         sizeof(QORMoxModifyParameterNotification)},
        {"QORMoxFloatShaderModifyNotification", "QORMoxModifyParameterNotification",
         sizeof(QORMoxFloatShaderModifyNotification)},
        {"QORMoxBooleanShaderModifyNotification", "QORMoxFloatShaderModifyNotification",
         sizeof(QORMoxBooleanShaderModifyNotification)}};
    const std::vector<RetrievalRecord> log = GetRetrievalLog();
    // Has to be an ASSERT: the loop runs to log.size() and indexes `expected`, which has five
    // entries.
    ASSERT_EQ(log.size(), 5u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(expected[i].className);
        EXPECT_EQ(log[i].className, expected[i].className);
        EXPECT_EQ(log[i].baseName, expected[i].baseName);
        EXPECT_EQ(log[i].typeOfClass, 1);
        EXPECT_EQ(log[i].nullClassName, "QORNull");
        EXPECT_EQ(log[i].framework, "Moxtrand");
        EXPECT_EQ(log[i].instanceSize, expected[i].instanceSize);
    }

    // Every later use of these classes finds the cached meta-objects.
    EXPECT_EQ(QORMoxBooleanShaderModifyNotification::ClassName(), name);
    QORMoxModifyNotification::MetaObject();
    QORMoxModifyNamedNotification::ClassId();
    QORMoxModifyParameterNotification::ClassName();
    QORMoxFloatShaderModifyNotification::MetaObject();
    // Constructing an instance and asking for its name or its kind must not retrieve anything
    // either, so the log still has five records at the end.
    QORMoxBooleanShaderModifyNotification notification(QORString("p"), nullptr, kInterface, true,
                                                       false);
    EXPECT_EQ(notification.IsA(), name);
    EXPECT_EQ(notification.IsAKindOf("QORMoxModifyNotification"), 1);
    EXPECT_EQ(GetRetrievalLog().size(), 5u);
}

TEST(MetaObjectFirstUse, FailedRetrievalLeavesThePointerNullAndIsRetried)
{
    const char* name = "QORMoxResetRenderingMaterialNotification";
    ASSERT_EQ(znv::testing::FindMetaObject(name), nullptr) << "not a fresh process";
    // Empties the log of the records left by the test before, so that the two expected below can
    // be counted exactly.
    znv::testing::ClearRetrievalLog();

    znv::testing::ThrowOnNextCall(znv::testing::HostCall::RetrieveMetaObject);
    EXPECT_THROW(QORMoxResetRenderingMaterialNotification::MetaObject(),
                 znv::testing::InjectedFailure);
    // The throwing call left nothing registered, so the next call starts again from the beginning.
    EXPECT_EQ(znv::testing::FindMetaObject(name), nullptr);

    // The guard was released: another thread can take the lock.
    std::thread other([] { znv::internal::om_guard guard; });
    // join() returns only once the thread has obtained the guard; if the failed retrieval still
    // held it, the test would hang here. A second thread is used because a lock that readmits its
    // owner would prove nothing from this one.
    other.join();

    QORMetaClass* meta = QORMoxResetRenderingMaterialNotification::MetaObject();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta, znv::testing::FindMetaObject(name));
    // The call after the successful one must return the cached pointer without adding a third
    // record to the log.
    EXPECT_EQ(QORMoxResetRenderingMaterialNotification::MetaObject(), meta);
    const std::vector<RetrievalRecord> log = GetRetrievalLog();
    ASSERT_EQ(log.size(), 2u); // the failed call, then the one that registered
    EXPECT_TRUE(log[0].threw);
    EXPECT_FALSE(log[1].threw);
    EXPECT_EQ(log[1].className, name);
}

// Several threads ask at once for the meta-object of a class that no one has
// retrieved yet (run once under ThreadSanitizer as well).
TEST(MetaObjectFirstUse, ConcurrentFirstRetrievalsGiveOnePointerAndOneRetrieval)
{
    struct Case {
        const char* name;
        // MetaObject is a static member, so a plain function pointer can hold it.
        QORMetaClass* (*metaObject)();
    };
    // The 3D transformation class brings its base, the modification mapping, with it, so that base
    // is also retrieved for the first time under contention. The parameter classes find their
    // common bases already registered by the first test.
    const Case cases[] = {
        {"QORMoxNotificationTopologyModification",
         &QORMoxNotificationTopologyModification::MetaObject},
        {"QORMoxNotification3DTransformationModification",
         &QORMoxNotification3DTransformationModification::MetaObject},
        {"QORMoxColorShaderModifyNotification", &QORMoxColorShaderModifyNotification::MetaObject},
        {"QORMoxStringShaderModifyNotification", &QORMoxStringShaderModifyNotification::MetaObject},
        {"QORMoxIntegralShaderModifyNotification",
         &QORMoxIntegralShaderModifyNotification::MetaObject},
        {"QORMoxEndShaderModifyNotification", &QORMoxEndShaderModifyNotification::MetaObject},
        {"QORMoxBeginShaderModifyNotification", &QORMoxBeginShaderModifyNotification::MetaObject},
    };
    constexpr int kThreads = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(znv::testing::FindMetaObject(c.name), nullptr) << "not a fresh process";
        std::vector<QORMetaClass*> results(kThreads, nullptr);
        // Counts the threads that have started. None goes on before it reaches kThreads, which
        // makes their first calls overlap as far as possible.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Each thread writes its own element of a vector that is not resized, so no lock
                // is needed. The elements are read only after every thread has been joined.
                results[static_cast<std::size_t>(i)] = c.metaObject();
            });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(results[0], nullptr);
        for (QORMetaClass* result : results)
            EXPECT_EQ(result, results[0]);
        EXPECT_EQ(results[0], znv::testing::FindMetaObject(c.name));
        EXPECT_STREQ(results[0]->ClassName(), c.name);
    }
    // Looks at the whole log since it was last cleared, bases included, so a base retrieved twice
    // by competing threads would show too.
    ExpectEachNameRetrievedOnce();
}
