// Many threads asking at once for the meta-objects of all fourteen
// notification classes, in a process where none exists yet: each class is
// retrieved from the host once and every thread sees the same pointer. The
// threads start at different classes and walk in both directions, so derived
// classes creating their bases meet threads asking for those bases directly.
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/testing/QORHostTesting.h"
#include "notifications/QORMoxNotifications.h"

namespace {

struct Class {
    const char* name;
    QORMetaClass* (*metaObject)();
    const char* (*className)();
};

template <class C> constexpr Class Of(const char* name)
{
    return {name, &C::MetaObject, &C::ClassName};
}

const Class kClasses[] = {
    Of<QORMoxModifyNotification>("QORMoxModifyNotification"),
    Of<QORMoxBeginShaderModifyNotification>("QORMoxBeginShaderModifyNotification"),
    Of<QORMoxEndShaderModifyNotification>("QORMoxEndShaderModifyNotification"),
    Of<QORMoxResetRenderingMaterialNotification>("QORMoxResetRenderingMaterialNotification"),
    Of<QORMoxModifyNamedNotification>("QORMoxModifyNamedNotification"),
    Of<QORMoxModifyParameterNotification>("QORMoxModifyParameterNotification"),
    Of<QORMoxFloatShaderModifyNotification>("QORMoxFloatShaderModifyNotification"),
    Of<QORMoxBooleanShaderModifyNotification>("QORMoxBooleanShaderModifyNotification"),
    Of<QORMoxIntegralShaderModifyNotification>("QORMoxIntegralShaderModifyNotification"),
    Of<QORMoxColorShaderModifyNotification>("QORMoxColorShaderModifyNotification"),
    Of<QORMoxStringShaderModifyNotification>("QORMoxStringShaderModifyNotification"),
    Of<QORMoxNotificationModificationMapping>("QORMoxNotificationModificationMapping"),
    Of<QORMoxNotification3DTransformationModification>(
        "QORMoxNotification3DTransformationModification"),
    Of<QORMoxNotificationTopologyModification>("QORMoxNotificationTopologyModification"),
};
constexpr int kClassCount = sizeof kClasses / sizeof kClasses[0];
constexpr int kThreads = 16;

TEST(MetaObjectStress, AllFourteenAtOnceGiveOneRetrievalAndOnePointerEach)
{
    for (const Class& c : kClasses)
        ASSERT_EQ(znv::testing::FindMetaObject(c.name), nullptr) << "not a fresh process";
    znv::testing::ClearRetrievalLog();

    std::vector<std::vector<QORMetaClass*>> seen(kThreads, std::vector<QORMetaClass*>(kClassCount));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int step = 0; step < kClassCount; ++step) {
                // Even threads walk up the list from their own start, odd ones down.
                const int k = (t % 2 == 0 ? t + step : t + kClassCount - step) % kClassCount;
                // Half of the first uses come through the class name.
                if ((t / 2) % 2 == 1) kClasses[k].className();
                seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] =
                    kClasses[k].metaObject();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int k = 0; k < kClassCount; ++k) {
        const Class& c = kClasses[k];
        SCOPED_TRACE(c.name);
        QORMetaClass* const registered = znv::testing::FindMetaObject(c.name);
        ASSERT_NE(registered, nullptr);
        EXPECT_STREQ(registered->ClassName(), c.name);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)], registered)
                << "thread " << t;
    }

    std::map<std::string, int> retrievals;
    for (const znv::testing::RetrievalRecord& record : znv::testing::GetRetrievalLog()) {
        EXPECT_FALSE(record.threw);
        ++retrievals[record.className];
    }
    EXPECT_EQ(retrievals.size(), static_cast<std::size_t>(kClassCount));
    for (const Class& c : kClasses)
        EXPECT_EQ(retrievals[c.name], 1) << c.name;
}

} // namespace
