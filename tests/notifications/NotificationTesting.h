// Shared by the notification tests: a fixture that resets the host's test
// hooks, owners for allocated notifications, identifiers.
#pragma once

#include <gtest/gtest.h>

#include "host/testing/QORHostTesting.h"
#include "notifications/QORMoxNotifications.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace notification_testing {

// Owns the creator's reference of a notification; giving it back deletes it.
struct ReleaseReference {
    void operator()(QORBaseUnknown* object) const
    {
        if (object != nullptr) object->Release();
    }
};
template <class T> using Owned = std::unique_ptr<T, ReleaseReference>;

// A notification in storage of the notification allocator, as the
// application makes them.
template <class C, class... Args> Owned<C> Allocate(Args&&... args)
{
    return Owned<C>(new (nullptr, nullptr, 0) C(std::forward<Args>(args)...));
}

inline constexpr GUID kInterface = {0x0badcafe, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
inline constexpr GUID kSubComponents = {0xfeedbeef, 0x4321, 0x8765, {1, 3, 5, 7, 9, 11, 13, 15}};

// A kind other than the default 2, to see which classes keep theirs.
inline constexpr QORAttributKind kOtherKind = QORAttributDeleted;

inline const QORBaseUnknown_var& HandleOf(const QORModifyAttribut& notification)
{
    return znv::testing::ObjectModelPeer::Handle(notification);
}

inline QORAttributKind KindOf(const QORModifyAttribut& notification)
{
    return znv::testing::ObjectModelPeer::Kind(notification);
}

inline std::vector<std::string> MetaChain(const QORMetaClass* meta, const char* last)
{
    std::vector<std::string> chain;
    for (; meta != nullptr; meta = meta->GetBaseMetaObject()) {
        chain.push_back(meta->ClassName());
        if (chain.back() == last) break;
    }
    return chain;
}

// Resets the allocator counts and disarms every injected failure around each
// test.
class HostHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        znv::testing::ClearInjectedFailures();
        znv::testing::ResetAllocatorCounts();
    }
    void TearDown() override { znv::testing::ClearInjectedFailures(); }
};

} // namespace notification_testing
