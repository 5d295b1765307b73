// References taken and given back by the notifications: handles of the root
// and bracket notifications, the objects of the geometry notifications, the
// before/after handles of the topology notification.
#include "tests/notifications/NotificationTesting.h"

#include <functional>
#include <string>
#include <vector>

using namespace notification_testing;
using znv::testing::CountedObject;

namespace {

// Wraps counted objects in notifications and reads their counters after each construction, copy,
// clone and destruction. Inner scopes end the lifetime of one notification at a time, so each drop
// in Held() can be tied to the notification that caused it. Two kinds of storage are told apart:
// handles, which must add one reference per notification, and plain object pointers, which must
// add none that lasts. The counted objects are declared outside the scopes of the notifications,
// because their counters are still read after the last notification is gone.
class References : public HostHooks {};

// A counted object that also writes its releases into a shared journal.
class JournaledObject : public CountedObject {
public:
    // Both pointers are kept as given, so the journal and the name must outlive the object. The
    // tests pass string literals as names.
    JournaledObject(std::vector<std::string>* journal, const char* name)
        : m_Journal(journal), m_Name(name)
    {
    }
    ULONG Release() override
    {
        // Every release is written, not just the one that brings the count to zero, and it is
        // written before the base class acts on it. Entries therefore stand in the order of the
        // calls.
        m_Journal->push_back(m_Name);
        return CountedObject::Release();
    }

private:
    // Not owned, and shared by several objects so that their releases end up in one sequence.
    std::vector<std::string>* m_Journal;
    const char* m_Name;
};

} // namespace

// Runs the three classes through the same steps. With the caller's handle included, the target's
// count goes 2 after construction, 3 with a clone, 2 once the clone is gone and 0 at the end.
TEST_F(References, RootAndBracketNotificationsHoldOneReferenceOnTheHandle)
{
    struct Case {
        const char* name;
        // The result type is the common base, so one loop can serve classes whose constructors
        // differ. The handle comes by value, which takes a further reference for the length of the
        // call.
        std::function<Owned<QORModifyAttribut>(QORBaseUnknown*, QORBaseUnknown_var)> make;
    };
    const Case cases[] = {
        {"QORMoxModifyNotification",
         [](QORBaseUnknown* object, QORBaseUnknown_var handle) {
             // Ownership passes from the derived Owned to the base one through release(); exactly
             // one of them deletes the notification.
             return Owned<QORModifyAttribut>(
                 Allocate<QORMoxModifyNotification>(object, handle, kInterface, kOtherKind)
                     .release());
         }},
        {"QORMoxBeginShaderModifyNotification",
         [](QORBaseUnknown* object, QORBaseUnknown_var handle) {
             return Owned<QORModifyAttribut>(Allocate<QORMoxBeginShaderModifyNotification>(
                                                 object, handle, kInterface, kOtherKind)
                                                 .release());
         }},
        {"QORMoxEndShaderModifyNotification",
         [](QORBaseUnknown* object, QORBaseUnknown_var handle) {
             // This constructor alone takes a fifth argument, the dirty flag, which has no bearing
             // on the references counted here.
             return Owned<QORModifyAttribut>(Allocate<QORMoxEndShaderModifyNotification>(
                                                 object, handle, kInterface, kOtherKind, false)
                                                 .release());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects for each row start the counters at zero, so one class cannot disturb the
        // figures of the next.
        CountedObject object;
        CountedObject target;
        {
            const QORBaseUnknown_var handle(&target);
            Owned<QORModifyAttribut> notification = c.make(&object, handle);
            // The caller's handle and the notification's own; the by-value
            // parameters were given back.
            EXPECT_EQ(target.Held(), 2);
            {
                // The clone must hold its own reference: if it merely shared the pointer, Held()
                // would stay at 2 here and the clone's destruction would take away a reference
                // belonging to the original.
                Owned<QORModelNotification> copy(notification->Clone());
                EXPECT_EQ(target.Held(), 3);
            }
            EXPECT_EQ(target.Held(), 2);
        }
        EXPECT_EQ(target.Held(), 0);
        // AddRefs() is stricter than Held() here: a reference taken and given back would leave
        // Held() at 0 but still show up in this total.
        EXPECT_EQ(object.AddRefs(), 0); // the object is a plain pointer
    }
}

// The raw pointer is turned into a temporary handle for the constructor call. That temporary is
// gone by the next statement, so the first count is 1, the notification's own.
TEST_F(References, CopyConstructionTakesOneMoreReferenceOnTheHandle)
{
    CountedObject target;
    {
        QORMoxEndShaderModifyNotification end(nullptr, &target, kInterface, kOtherKind, true);
        EXPECT_EQ(target.Held(), 1);
        QORMoxEndShaderModifyNotification copy(end);
        EXPECT_EQ(target.Held(), 2);
        // The count alone would not show which object the copy points at, hence the comparison of
        // addresses.
        EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(copy)), &target);
    }
    EXPECT_EQ(target.Held(), 0);
}

// Both totals must stay at zero through construction, cloning, copying and destruction. A caller
// must therefore keep the object alive for as long as such a notification may be asked for it.
TEST_F(References, ValueNotificationsNeverReferenceTheirObject)
{
    CountedObject object;
    {
        QORMoxModifyNamedNotification named(QORString("n"), &object, kInterface);
        QORMoxFloatShaderModifyNotification floating(QORString("f"), &object, kInterface, 1.0, 2.0);
        QORMoxStringShaderModifyNotification text(&object, QORBaseUnknown_var(), kInterface,
                                                  kOtherKind);
        // Two ways of duplicating are covered: Clone() through the notification for the first two,
        // the copy constructor for the third.
        Owned<QORModelNotification> namedCopy(named.Clone());
        Owned<QORModelNotification> floatCopy(floating.Clone());
        QORMoxStringShaderModifyNotification textCopy(text);
    }
    EXPECT_EQ(object.AddRefs(), 0);
    EXPECT_EQ(object.Releases(), 0);
}

// These constructors take the object as a handle but do not keep the handle. Cloning passes
// through such a constructor argument again, which explains one extra AddRef and an unchanged
// Held().
TEST_F(References, GeometryCloneReferencesTheObjectOnlyWhileBuildingTheCopy)
{
    CountedObject object;
    const QORBaseUnknown_var handle(&object);
    QORMoxNotificationModificationMapping mapping(handle, kInterface);
    QORMoxNotification3DTransformationModification transformation(
        handle, kInterface, QORMathTransformation(), QORMathTransformation());
    QORMoxNotificationTopologyModification topology(QORString("t"), handle, kInterface,
                                                    QORBaseUnknown_var(), QORBaseUnknown_var(),
                                                    kSubComponents);
    // The notifications keep the object as a plain pointer: only the test's
    // handle holds a reference.
    EXPECT_EQ(object.Held(), 1);
    // Pointers to the base class let one loop call Clone() on three unrelated types; the trace
    // names the one that failed.
    QORModelNotification* originals[] = {&mapping, &transformation, &topology};
    for (QORModelNotification* original : originals) {
        SCOPED_TRACE(original->IsA());
        // The constructors above have already moved this total, so the check compares with a
        // reading taken just before the clone and not with a fixed number.
        const long addRefs = object.AddRefs();
        Owned<QORModelNotification> copy(original->Clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(object.AddRefs(), addRefs + 1); // the temporary handle
        EXPECT_EQ(object.Held(), 1);              // given back before Clone returned
    }
    EXPECT_EQ(object.Held(), 1);
}

// Follows both counts through 1 for the original, 2 with a copy, 3 with a clone, back to 1, 2
// while the accessor results live, 1 again, and finally 0.
TEST_F(References, TopologyHoldsOneReferenceOnEachOfPreviousAndNext)
{
    CountedObject previous;
    CountedObject next;
    {
        // The object handle is empty, so nothing but the before and after handles is counted. The
        // temporaries made for the arguments die at the end of this statement, ahead of the first
        // check.
        QORMoxNotificationTopologyModification topology(QORString("t"), QORBaseUnknown_var(),
                                                        kInterface, QORBaseUnknown_var(&previous),
                                                        QORBaseUnknown_var(&next), kSubComponents);
        EXPECT_EQ(previous.Held(), 1);
        EXPECT_EQ(next.Held(), 1);
        {
            QORMoxNotificationTopologyModification copy(topology);
            EXPECT_EQ(previous.Held(), 2);
            EXPECT_EQ(next.Held(), 2);
            Owned<QORMoxNotificationTopologyModification> clone(topology.Clone());
            EXPECT_EQ(previous.Held(), 3);
            EXPECT_EQ(next.Held(), 3);
        }
        EXPECT_EQ(previous.Held(), 1);
        EXPECT_EQ(next.Held(), 1);
        {
            // Named variables keep the returned handles alive until the counts are read; unnamed
            // results would be given back at the end of their own statement.
            const QORBaseUnknown_var before = topology.GetPrevious();
            const QORBaseUnknown_var after = topology.GetNext();
            EXPECT_EQ(static_cast<QORBaseUnknown*>(before), &previous);
            EXPECT_EQ(static_cast<QORBaseUnknown*>(after), &next);
            EXPECT_EQ(previous.Held(), 2); // each result holds one until destroyed
            EXPECT_EQ(next.Held(), 2);
        }
        EXPECT_EQ(previous.Held(), 1);
        EXPECT_EQ(next.Held(), 1);
    }
    EXPECT_EQ(previous.Held(), 0);
    EXPECT_EQ(next.Held(), 0);
}

// Fixes the order in which the destructor gives back its two handles, which the plain counts of
// the other tests cannot show.
TEST_F(References, TopologyReleasesNextBeforePrevious)
{
    // Declared before the objects that write to it, so it is destroyed after them.
    std::vector<std::string> journal;
    JournaledObject previous(&journal, "previous");
    JournaledObject next(&journal, "next");
    {
        QORMoxNotificationTopologyModification topology(
            QORString("t"), QORBaseUnknown_var(), kInterface, &previous, &next, kSubComponents);
        journal.clear(); // forget the releases of the argument temporaries
    }
    // Comparing the whole vector also fails on a missing or repeated release, not just on a wrong
    // order.
    EXPECT_EQ(journal, (std::vector<std::string>{"next", "previous"}));
}

// Empty handles must come back empty from the original and from a clone, without a null object
// being touched on the way.
TEST_F(References, TopologyWithEmptyHandlesReturnsEmptyHandles)
{
    QORMoxNotificationTopologyModification topology(QORString("t"), QORBaseUnknown_var(),
                                                    kInterface, QORBaseUnknown_var(),
                                                    QORBaseUnknown_var(), kSubComponents);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topology.GetPrevious()), nullptr);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topology.GetNext()), nullptr);
    Owned<QORMoxNotificationTopologyModification> clone(topology.Clone());
    EXPECT_EQ(static_cast<QORBaseUnknown*>(clone->GetPrevious()), nullptr);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(clone->GetNext()), nullptr);
}

// Moving has to behave as copying: the source keeps its handles, so both counts read 2. A move
// that took the handles over would leave them at 1 and the source empty.
TEST_F(References, MoveConstructionCopiesAndLeavesTheSourceUnchanged)
{
    CountedObject object;
    CountedObject previous;
    CountedObject next;
    const double matrix[9] = {2.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0};
    const double translation[3] = {1.0, 2.0, 3.0};
    // Differs from the default transformation, so an exchange of previous and next would be
    // noticed below.
    const QORMathTransformation scaled(matrix, translation);
    {
        QORMoxNotificationTopologyModification source(QORString("mesh"), &object, kInterface,
                                                      &previous, &next, kSubComponents);
        QORMoxNotificationTopologyModification moved(std::move(source));
        EXPECT_EQ(previous.Held(), 2);
        EXPECT_EQ(next.Held(), 2);
        // The source is read again after std::move on purpose: it must answer exactly as the new
        // notification does.
        const QORMoxNotificationTopologyModification* notifications[] = {&source, &moved};
        for (const QORMoxNotificationTopologyModification* n : notifications) {
            EXPECT_STREQ(n->GetName().ConvertToChar(), "mesh");
            EXPECT_EQ(n->GetObject(), &object);
            // Addresses are compared, so an equal identifier stored elsewhere would not pass.
            EXPECT_EQ(&n->GetInterfaceIID(), &kInterface);
            EXPECT_EQ(static_cast<QORBaseUnknown*>(n->GetPrevious()), &previous);
            EXPECT_EQ(static_cast<QORBaseUnknown*>(n->GetNext()), &next);
            EXPECT_EQ(&n->GetSubComponentsIID(), &kSubComponents);
        }

        QORMoxNotification3DTransformationModification transformSource(
            &object, kInterface, QORMathTransformation(), scaled);
        QORMoxNotification3DTransformationModification transformMoved(std::move(transformSource));
        const QORMoxNotification3DTransformationModification* transforms[] = {&transformSource,
                                                                              &transformMoved};
        for (const QORMoxNotification3DTransformationModification* n : transforms) {
            EXPECT_EQ(n->GetObject(), &object);
            EXPECT_EQ(&n->GetInterfaceIID(), &kInterface);
            EXPECT_TRUE(n->GetPrevious() == QORMathTransformation());
            EXPECT_TRUE(n->GetNext() == scaled);
        }
    }
    EXPECT_EQ(previous.Held(), 0);
    EXPECT_EQ(next.Held(), 0);
    EXPECT_EQ(object.Held(), 0);
}
