// Many threads cloning and releasing notifications that share one counted
// object at once: every reference taken is given back and every clone's
// storage returns to the notification allocator.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/testing/QORHostTesting.h"
#include "notifications/QORMoxNotifications.h"

namespace {

constexpr GUID kInterface = {0x51e55e55, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr int kThreads = 8;
constexpr int kRounds = 200;

// Runs 8 threads for 200 rounds over four originals, making a clone and a clone of that clone each
// time, so a clean run makes 12800 clones. A lost or doubled reference shows as a nonzero Held()
// at the end, lost storage as a changed Live() count.
TEST(ReferenceStress, ConcurrentClonesGiveEveryReferenceBack)
{
    znv::testing::ClearInjectedFailures();
    // The check at the end is relative to this count, so blocks already live when the test starts
    // do not matter.
    const long liveBefore = znv::testing::GetAllocatorCounts().Live();
    // The counted objects are declared outside the inner block so that they outlive the originals
    // and handles that refer to them, and can still be asked for their counts afterwards.
    znv::testing::CountedObject object;
    znv::testing::CountedObject before;
    znv::testing::CountedObject after;
    {
        const QORBaseUnknown_var handle(&object);
        // The originals, shared by every thread; each holds its own references.
        QORMoxModifyNotification root(&object, handle, kInterface, QORAttributKind(2));
        QORMoxEndShaderModifyNotification end(&object, handle, kInterface, QORAttributKind(2),
                                              true);
        QORMoxNotificationModificationMapping mapping(handle, kInterface);
        QORMoxNotificationTopologyModification topology(QORString("mesh"), handle, kInterface,
                                                        QORBaseUnknown_var(&before),
                                                        QORBaseUnknown_var(&after), kInterface);
        // Cloning goes through the base pointer, so one loop covers all four classes.
        QORModelNotification* const originals[] = {&root, &end, &mapping, &topology};

        std::atomic<int> ready{0};
        std::atomic<int> nullClones{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                ++ready;
                // Holds each thread until all 8 have arrived, so that the cloning overlaps instead
                // of running thread after thread.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round) {
                    for (QORModelNotification* original : originals) {
                        QORModelNotification* copy = original->Clone();
                        if (copy == nullptr) {
                            ++nullClones;
                            continue;
                        }
                        // A copy of a copy, released in the other order.
                        QORModelNotification* second = copy->Clone();
                        // The first copy goes while the second is still in use, so the second must
                        // hold references of its own.
                        copy->Release();
                        if (second != nullptr) second->Release();
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(nullClones.load(), 0);
        // The originals are still alive here. Without this check, the zero counts below would also
        // pass if no reference had ever been counted.
        EXPECT_GT(object.Held(), 0);
    }
    EXPECT_EQ(object.Held(), 0);
    EXPECT_EQ(before.Held(), 0);
    EXPECT_EQ(after.Held(), 0);
    EXPECT_EQ(znv::testing::GetAllocatorCounts().Live(), liveBefore);
}

} // namespace
