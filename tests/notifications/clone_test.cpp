// Clone of the fourteen notifications: the frame (null storage, failing
// construction) over all of them, then what each class's copy keeps.
#include "tests/notifications/NotificationTesting.h"

#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

using namespace notification_testing;
using znv::testing::AllocatorCounts;
using znv::testing::CountedObject;
using znv::testing::GetAllocatorCounts;

namespace {

// The objects a notification may refer to, counting their references.
struct Targets {
    // Declare a Targets before the notification that refers to it, as the tests here do: locals
    // die in reverse order, so the notification gives back its references while the counters still
    // exist.
    CountedObject object;
    CountedObject handle;
    CountedObject previous;
    CountedObject next;

    // Running totals that a Release does not lower, so even a reference taken and given back at
    // once leaves a trace. The order object, handle, previous, next matches Held(), and whole
    // vectors can be compared.
    std::vector<long> AddRefs() const
    {
        return {object.AddRefs(), handle.AddRefs(), previous.AddRefs(), next.AddRefs()};
    }
    // References still outstanding. Unlike AddRefs(), this returns to its old value once every
    // taker has released, so it suits checks that allow temporary references but no leaked ones.
    std::vector<long> Held() const
    {
        return {object.Held(), handle.Held(), previous.Held(), next.Held()};
    }
};

// One class under test. The loops below run the same checks on each row, so a class gets them by
// having a row in Rows().
struct CloneRow {
    // Must be the exact class name: it labels failures and is also compared with what IsA() of the
    // copy returns.
    const char* name;
    // Builds a notification referring to the targets wherever its class can.
    std::function<Owned<QORModelNotification>(Targets&)> make;
};

// The tests of the named copies compare with the literal "roughness", so a change here has to be
// made there too.
const QORString kName("roughness");

// The row of class C: `arguments(t, allocate)` passes C's constructor
// arguments for the targets to `allocate`, which allocates C as the
// application does and owns it as a model notification.
template <class C, class Arguments> CloneRow Row(const char* name, Arguments arguments)
{
    // `arguments` is captured by value because the returned function outlives this call and is
    // kept in the static table. The targets come in by reference, so one row can serve several
    // tests, each with its own counters.
    return {name, [arguments](Targets& t) {
                // Forwarding references matter here: identifiers are later compared by address,
                // and a by-value parameter would hand the constructor the address of a copy that
                // dies with this call.
                const auto allocate = [](auto&&... args) {
                    // release() passes the creator's reference on without calling Release, so
                    // exactly one owner is left to give it back, now through the model
                    // notification type.
                    return Owned<QORModelNotification>(
                        Allocate<C>(std::forward<decltype(args)>(args)...).release());
                };
                return arguments(t, allocate);
            }};
}

// Built once, on the first call. The rows hold recipes and no notifications, so each make() yields
// a fresh object and nothing carries over from one test to the next.
const std::vector<CloneRow>& Rows()
{
    using RGBA = QORMoxColorShaderModifyNotification::rgba_t;
    static const std::vector<CloneRow> rows = {
        Row<QORMoxModifyNotification>("QORMoxModifyNotification",
                                      [](Targets& t, auto allocate) {
                                          // The first three rows are the ones that pass the
                                          // `handle` target; the others leave its counts alone.
                                          return allocate(&t.object, &t.handle, kInterface,
                                                          kOtherKind);
                                      }),
        Row<QORMoxBeginShaderModifyNotification>("QORMoxBeginShaderModifyNotification",
                                                 [](Targets& t, auto allocate) {
                                                     return allocate(&t.object, &t.handle,
                                                                     kInterface, kOtherKind);
                                                 }),
        Row<QORMoxEndShaderModifyNotification>("QORMoxEndShaderModifyNotification",
                                               [](Targets& t, auto allocate) {
                                                   return allocate(&t.object, &t.handle, kInterface,
                                                                   kOtherKind, true);
                                               }),
        Row<QORMoxResetRenderingMaterialNotification>(
            "QORMoxResetRenderingMaterialNotification",
            [](Targets&, auto allocate) { return allocate(); }),
        Row<QORMoxModifyNamedNotification>(
            "QORMoxModifyNamedNotification",
            [](Targets& t, auto allocate) { return allocate(kName, &t.object, kInterface); }),
        Row<QORMoxModifyParameterNotification>(
            "QORMoxModifyParameterNotification",
            [](Targets& t, auto allocate) { return allocate(kName, &t.object, kInterface); }),
        Row<QORMoxFloatShaderModifyNotification>("QORMoxFloatShaderModifyNotification",
                                                 [](Targets& t, auto allocate) {
                                                     return allocate(kName, &t.object, kInterface,
                                                                     0.25, 0.75);
                                                 }),
        Row<QORMoxBooleanShaderModifyNotification>("QORMoxBooleanShaderModifyNotification",
                                                   [](Targets& t, auto allocate) {
                                                       return allocate(kName, &t.object, kInterface,
                                                                       false, true);
                                                   }),
        Row<QORMoxIntegralShaderModifyNotification>("QORMoxIntegralShaderModifyNotification",
                                                    [](Targets& t, auto allocate) {
                                                        return allocate(kName, &t.object,
                                                                        kInterface, -3, 9);
                                                    }),
        Row<QORMoxColorShaderModifyNotification>("QORMoxColorShaderModifyNotification",
                                                 [](Targets& t, auto allocate) {
                                                     // The colours are spelled RGBA{...} because
                                                     // `allocate` takes auto&& parameters, and a bare
                                                     // braced list gives the compiler no type to deduce.
                                                     return allocate(kName, &t.object, kInterface,
                                                                     RGBA{0.1, 0.2, 0.3, 0.4},
                                                                     RGBA{0.5, 0.6, 0.7, 0.8});
                                                 }),
        Row<QORMoxStringShaderModifyNotification>("QORMoxStringShaderModifyNotification",
                                                  [](Targets& t, auto allocate) {
                                                      return allocate(kName, &t.object, kInterface,
                                                                      QORUnicodeString("old"),
                                                                      QORUnicodeString("new"));
                                                  }),
        Row<QORMoxNotificationModificationMapping>(
            "QORMoxNotificationModificationMapping",
            [](Targets& t, auto allocate) {
                // The object goes in as a handle here, not as a plain pointer, so its counts may
                // have moved before make() returns. The tests therefore take their baselines after
                // make() and do not expect zero.
                return allocate(QORBaseUnknown_var(&t.object), kInterface);
            }),
        Row<QORMoxNotification3DTransformationModification>(
            "QORMoxNotification3DTransformationModification",
            [](Targets& t, auto allocate) {
                return allocate(QORBaseUnknown_var(&t.object), kInterface, QORMathTransformation(),
                                QORMathTransformation());
            }),
        Row<QORMoxNotificationTopologyModification>(
            "QORMoxNotificationTopologyModification",
            [](Targets& t, auto allocate) {
                // The one row that uses all of object, previous and next, so the reference checks
                // in the loops below have the most to catch here.
                return allocate(kName, QORBaseUnknown_var(&t.object), kInterface,
                                QORBaseUnknown_var(&t.previous), QORBaseUnknown_var(&t.next),
                                kSubComponents);
            }),
    };
    return rows;
}

// Adds nothing to HostHooks but the suite's name. Counts are reset and failures disarmed before
// each test, not between the rows of a loop, hence the snapshots taken inside the loops.
class Clone : public HostHooks {};

} // namespace

// Catches a row that is lost, but not a new notification class: whoever adds one must add its row
// and raise this number.
TEST_F(Clone, EveryClassIsCovered) { EXPECT_EQ(Rows().size(), 14u); }

TEST_F(Clone, CopyIsOfTheSameClassAndFreedByTheAllocator)
{
    for (const CloneRow& row : Rows()) {
        // One body runs for all rows, so without this a failure message would not say which class
        // it concerns.
        SCOPED_TRACE(row.name);
        Targets targets;
        Owned<QORModelNotification> original = row.make(targets);
        // Taken after make(), whose own allocation would otherwise be counted as the clone's.
        const AllocatorCounts before = GetAllocatorCounts();
        {
            // The inner scope ends the copy's life before the delete counts are read; with the
            // copy still alive they could not have changed yet.
            Owned<QORModelNotification> copy(original->Clone());
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy.get(), original.get());
            // A class that inherited Clone from its base without overriding it would give a copy
            // of the base, and its IsA() would differ from the row's name.
            EXPECT_STREQ(copy->IsA(), row.name);
            EXPECT_EQ(GetAllocatorCounts().allocations, before.allocations + 1);
        }
        // The last Release ran the deleting destructor, which frees through
        // the allocator's plain delete.
        EXPECT_EQ(GetAllocatorCounts().plainDeletes, before.plainDeletes + 1);
        // The original is still alive, so the baseline includes it: with n live objects before,
        // Clone makes n + 1 and the copy's release brings back n.
        EXPECT_EQ(GetAllocatorCounts().Live(), before.Live());
    }
}

TEST_F(Clone, NullStorageGivesNullAndDoesNothingElse)
{
    for (const CloneRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        Targets targets;
        Owned<QORModelNotification> original = row.make(targets);
        const std::vector<long> addRefs = targets.AddRefs();
        const AllocatorCounts before = GetAllocatorCounts();
        // Armed after make(), or the original's allocation would use up the single failure and
        // Clone would succeed.
        znv::testing::FailNextAllocations(1);
        // A non-null start value, never dereferenced. Had `copy` begun as null, the check for null
        // would pass even if Clone threw and assigned nothing.
        QORModelNotification* copy = reinterpret_cast<QORModelNotification*>(1);
        EXPECT_NO_THROW(copy = original->Clone());
        EXPECT_EQ(copy, nullptr);
        const AllocatorCounts after = GetAllocatorCounts();
        // A refused request is counted apart from successful ones: nullAllocations rises by one
        // while allocations stays put. No constructor ran, so there is no storage to hand back
        // through the placement delete either.
        EXPECT_EQ(after.nullAllocations, before.nullAllocations + 1);
        EXPECT_EQ(after.allocations, before.allocations);
        EXPECT_EQ(after.placementDeletes, before.placementDeletes);
        EXPECT_EQ(targets.AddRefs(), addRefs); // not even a temporary reference
    }
}

TEST_F(Clone, FailedConstructionFreesTheStorageAndPassesTheExceptionOn)
{
    for (const CloneRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        Targets targets;
        Owned<QORModelNotification> original = row.make(targets);
        // Held() and not AddRefs(): a constructor that fails halfway may have taken references, as
        // long as the net count ends where it began.
        const std::vector<long> held = targets.Held();
        const AllocatorCounts before = GetAllocatorCounts();
        // Armed once the original exists, since building the original would otherwise set off the
        // failure in make().
        znv::testing::ThrowOnNextCall(znv::testing::HostCall::ModifyAttributConstruct);
        EXPECT_THROW(original->Clone(), znv::testing::InjectedFailure);
        const AllocatorCounts after = GetAllocatorCounts();
        EXPECT_EQ(after.allocations, before.allocations + 1);
        // When a constructor throws, the language frees the storage through the operator delete
        // whose parameters match the placement new that was used. With no matching overload
        // nothing is called and the storage leaks, which this count and Live() would show.
        EXPECT_EQ(after.placementDeletes, before.placementDeletes + 1);
        EXPECT_EQ(after.Live(), before.Live());
        EXPECT_EQ(targets.Held(), held); // every reference taken was given back
    }
}

// The previous test injects its failure at one construction step shared by all classes. This one
// fails later, while the clone copies its own members, so members already built have to be undone
// as well.
TEST_F(Clone, TopologyFailingAfterItsBaseGivesBackWhatItTook)
{
    Targets t;
    // Lives on the stack, so the allocator counts below move for the clone alone.
    QORMoxNotificationTopologyModification original(kName, &t.object, kInterface, &t.previous,
                                                    &t.next, kSubComponents);
    const std::vector<long> held = t.Held();
    // The original has already taken its own reference on `previous`, so the clone's is measured
    // relative to this.
    const long previousAddRefs = t.previous.AddRefs();
    const AllocatorCounts before = GetAllocatorCounts();
    t.next.ThrowOnNextAddRef(); // the clone's own copy of `next`
    EXPECT_THROW(original.Clone(), znv::testing::InjectedFailure);
    // Equal held counts alone would also result if the clone had failed before touching
    // `previous`. The running total checked next proves that it got that far, which relies on
    // `previous` being copied before `next`.
    EXPECT_EQ(t.Held(), held);
    // The clone had taken one on `previous`, and gave it back.
    EXPECT_EQ(t.previous.AddRefs(), previousAddRefs + 1);
    EXPECT_EQ(GetAllocatorCounts().placementDeletes, before.placementDeletes + 1);
    EXPECT_EQ(GetAllocatorCounts().Live(), before.Live());
}

TEST_F(Clone, RootAndBracketCopiesKeepObjectHandleIdentifierAndKind)
{
    Targets t;
    QORMoxModifyNotification root(&t.object, &t.handle, kInterface, kOtherKind);
    QORMoxBeginShaderModifyNotification begin(&t.object, &t.handle, kInterface, kOtherKind);
    QORMoxEndShaderModifyNotification end(&t.object, &t.handle, kInterface, kOtherKind, true);
    // Base pointers let one loop check all three classes; Clone is virtual, so each still copies
    // itself as its own class.
    QORModifyAttribut* originals[] = {&root, &begin, &end};
    for (QORModifyAttribut* original : originals) {
        SCOPED_TRACE(original->IsA());
        // Read afresh in each round: all three originals refer to the same handle object, so the
        // count does not start at zero. The copy adds one.
        const long held = t.handle.Held();
        Owned<QORModifyAttribut> copy(static_cast<QORModifyAttribut*>(original->Clone()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetObject(), &t.object);
        // The cast turns the handle into the plain pointer it wraps, so the comparison is one of
        // object identity.
        EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(*copy)), &t.handle);
        EXPECT_EQ(t.handle.Held(), held + 1);
        // Compares addresses, not contents: the copy must refer to the very identifier the caller
        // passed. That identifier therefore has to outlive both notifications, as kInterface does
        // with its static storage.
        EXPECT_EQ(&copy->GetInterfaceIID(), &kInterface);
        // kOtherKind differs from the default, so a Clone that dropped the kind would be noticed
        // here.
        EXPECT_EQ(KindOf(*copy), kOtherKind);
        EXPECT_EQ(znv::testing::ObjectModelPeer::PathObject(*copy), nullptr);
    }
    // Notifications of these classes keep a plain pointer to the object, so whoever creates one
    // must keep the object alive for as long as the original or any copy is used.
    EXPECT_EQ(t.object.AddRefs(), 0); // the object is never referenced
}

TEST_F(Clone, ResetCopyIsAFreshResetNotification)
{
    QORMoxResetRenderingMaterialNotification original;
    Owned<QORMoxResetRenderingMaterialNotification> copy(
        static_cast<QORMoxResetRenderingMaterialNotification*>(original.Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetObject(), nullptr);
    // By address again, so ClassId() has to return a reference to one lasting object and not a new
    // value per call.
    EXPECT_EQ(&copy->GetInterfaceIID(), &QORBaseUnknown::ClassId());
    EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(*copy)), nullptr);
    EXPECT_EQ(KindOf(*copy), QORAttributModified);
}

// These two classes do not pass their identifier on: the original was made with kInterface, its
// copy reports QORBaseUnknown::ClassId(). The typed and geometry copies further down do keep
// theirs, so code that reads the identifier from a copy depends on the class.
TEST_F(Clone, NamedAndParameterCopiesTakeTheRootIdentifier)
{
    CountedObject object;
    QORMoxModifyNamedNotification named(kName, &object, kInterface);
    QORMoxModifyParameterNotification parameter(kName, &object, kInterface);
    QORMoxModifyNamedNotification* originals[] = {&named, &parameter};
    for (QORMoxModifyNamedNotification* original : originals) {
        SCOPED_TRACE(original->IsA());
        Owned<QORMoxModifyNamedNotification> copy(
            static_cast<QORMoxModifyNamedNotification*>(original->Clone()));
        ASSERT_NE(copy, nullptr);
        // Guards the parameter class, which derives from the named one, against being cut down to
        // its base by the copy.
        EXPECT_STREQ(copy->IsA(), original->IsA());
        EXPECT_STREQ(copy->GetName().ConvertToChar(), "roughness");
        EXPECT_EQ(copy->GetObject(), &object);
        EXPECT_EQ(&copy->GetInterfaceIID(), &QORBaseUnknown::ClassId());
        // Shows that the original really carried another identifier, and that cloning left it
        // unchanged.
        EXPECT_EQ(&original->GetInterfaceIID(), &kInterface);
        EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(*copy)), nullptr);
        EXPECT_EQ(KindOf(*copy), QORAttributModified);
    }
    EXPECT_EQ(object.AddRefs(), 0);
}

namespace {
// What every typed value copy keeps of its original.
void ExpectParameterPartKept(const QORMoxModifyParameterNotification& copy,
                             const QORMoxModifyParameterNotification& original)
{
    EXPECT_STREQ(copy.IsA(), original.IsA());
    EXPECT_STREQ(copy.GetName().ConvertToChar(), original.GetName().ConvertToChar());
    EXPECT_EQ(copy.GetObject(), original.GetObject());
    // Where a plain named or parameter copy falls back to the root identifier, a typed copy must
    // share the original's, checked by address.
    EXPECT_EQ(&copy.GetInterfaceIID(), &original.GetInterfaceIID());
    EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(copy)), nullptr);
    EXPECT_EQ(KindOf(copy), QORAttributModified);
}

template <class C> Owned<C> CloneOf(C& original)
{
    // The cast is unchecked and relies on Clone returning the original's own class, which the
    // IsA() comparison in ExpectParameterPartKept confirms. A null copy is recorded with EXPECT
    // because ASSERT needs a function returning void; the caller still receives the null pointer.
    Owned<C> copy(static_cast<C*>(original.Clone()));
    EXPECT_NE(copy, nullptr);
    return copy;
}
} // namespace

TEST_F(Clone, TypedCopiesKeepNameObjectIdentifierAndValues)
{
    CountedObject object;
    // Both values are exact in binary, so plain equality holds, and they differ, so a copy that
    // swapped previous and next would fail.
    QORMoxFloatShaderModifyNotification floating(kName, &object, kInterface, 0.25, -4.5);
    Owned<QORMoxFloatShaderModifyNotification> floatCopy = CloneOf(floating);
    ExpectParameterPartKept(*floatCopy, floating);
    EXPECT_EQ(floatCopy->GetPrevious(), 0.25);
    EXPECT_EQ(floatCopy->GetNext(), -4.5);

    QORMoxBooleanShaderModifyNotification flag(kName, &object, kInterface, true, false);
    Owned<QORMoxBooleanShaderModifyNotification> boolCopy = CloneOf(flag);
    ExpectParameterPartKept(*boolCopy, flag);
    EXPECT_TRUE(boolCopy->GetPrevious());
    EXPECT_FALSE(boolCopy->GetNext());
    // The boolean class derives from the float class and hides its getters; the cast reaches the
    // inherited pair, which must stay at 0.0. Previous is the telling side: a forwarded true would
    // read 1.0, while the next value, false, would give 0.0 either way.
    EXPECT_EQ(static_cast<QORMoxFloatShaderModifyNotification&>(*boolCopy).GetPrevious(), 0.0);

    // A negative number and the largest 32-bit signed value, so a lost sign or a narrower type on
    // the way would show.
    QORMoxIntegralShaderModifyNotification integral(kName, &object, kInterface, -7, 2147483647);
    Owned<QORMoxIntegralShaderModifyNotification> intCopy = CloneOf(integral);
    ExpectParameterPartKept(*intCopy, integral);
    EXPECT_EQ(intCopy->GetPrevious(), -7);
    EXPECT_EQ(intCopy->GetNext(), 2147483647);
    // Same check on the inherited float pair: had the integer been passed down, this would read
    // 2147483647.0.
    EXPECT_EQ(static_cast<QORMoxFloatShaderModifyNotification&>(*intCopy).GetNext(), 0.0);

    const QORMoxColorShaderModifyNotification::rgba_t before = {0.1, 0.2, 0.3, 0.4};
    const QORMoxColorShaderModifyNotification::rgba_t after = {0.5, 0.6, 0.7, 1.0};
    QORMoxColorShaderModifyNotification color(kName, &object, kInterface, before, after);
    Owned<QORMoxColorShaderModifyNotification> colorCopy = CloneOf(color);
    ExpectParameterPartKept(*colorCopy, color);
    // Copied into locals because memcmp below needs an address for each colour.
    const QORMoxColorShaderModifyNotification::rgba_t previous = colorCopy->GetPrevious();
    const QORMoxColorShaderModifyNotification::rgba_t next = colorCopy->GetNext();
    // A byte comparison asks for unchanged bits. It is made against the variables, not against
    // fresh literals, so the rounding of values such as 0.1, which has no exact binary form,
    // cannot matter.
    EXPECT_EQ(std::memcmp(&previous, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&next, &after, sizeof after), 0);

    QORMoxStringShaderModifyNotification text(
        kName, &object, kInterface, QORUnicodeString("ancien"), QORUnicodeString("nouveau é"));
    Owned<QORMoxStringShaderModifyNotification> textCopy = CloneOf(text);
    ExpectParameterPartKept(*textCopy, text);
    EXPECT_STREQ(textCopy->GetPrevious().ConvertToChar(), "ancien");
    EXPECT_STREQ(textCopy->GetNext().ConvertToChar(), "nouveau é");
    // Length in characters, not bytes: "nouveau" has 7, the space and the é add one each, giving
    // 9, while the same text takes 10 bytes in UTF-8 because é needs two.
    EXPECT_EQ(textCopy->GetNext().GetLengthInChar(), 9);

    // Covers all five originals and their copies at once, since they share this object: none of
    // them took a reference, not even briefly.
    EXPECT_EQ(object.AddRefs(), 0);
}

// The geometry classes' Clone returns their own type: the test below holds
// each copy as such, which compiles only then. The other classes return
// QORModelNotification*, the platform's declared signature, which a covariant
// return would change in the Microsoft ABI's mangled name.
static_assert(std::is_same<decltype(std::declval<QORMoxStringShaderModifyNotification&>().Clone()),
                           QORModelNotification*>::value,
              "the string notification's Clone keeps the platform's return type");

TEST_F(Clone, GeometryCopiesKeepTheirObjectAndValues)
{
    Targets t;
    // A quarter turn about the third axis with that axis doubled. The matrix is neither the
    // identity nor equal to its transpose, so a default or transposed copy would compare unequal.
    const double matrix[9] = {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 2.0};
    const double translation[3] = {10.0, -20.0, 30.5};
    const QORMathTransformation moved(matrix, translation);
    const QORBaseUnknown_var object(&t.object);

    QORMoxNotificationModificationMapping mapping(object, kInterface);
    Owned<QORMoxNotificationModificationMapping> mappingCopy(mapping.Clone());
    ASSERT_NE(mappingCopy, nullptr);
    EXPECT_EQ(mappingCopy->GetObject(), &t.object);
    EXPECT_EQ(&mappingCopy->GetInterfaceIID(), &kInterface);
    // Although the object was passed as a handle, it ends up as the notification's object; the
    // separate handle member stays null in the copy.
    EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(*mappingCopy)), nullptr);
    EXPECT_EQ(KindOf(*mappingCopy), QORAttributModified);

    // Previous is the default transformation and next is not, so swapped or dropped values are
    // told apart.
    QORMoxNotification3DTransformationModification transformation(object, kInterface,
                                                                  QORMathTransformation(), moved);
    Owned<QORMoxNotification3DTransformationModification> transformationCopy(
        transformation.Clone());
    ASSERT_NE(transformationCopy, nullptr);
    EXPECT_EQ(transformationCopy->GetObject(), &t.object);
    EXPECT_EQ(&transformationCopy->GetInterfaceIID(), &kInterface);
    EXPECT_TRUE(transformationCopy->GetPrevious() == QORMathTransformation());
    EXPECT_TRUE(transformationCopy->GetNext() == moved);

    QORMoxNotificationTopologyModification topology(kName, object, kInterface, &t.previous, &t.next,
                                                    kSubComponents);
    Owned<QORMoxNotificationTopologyModification> topologyCopy(topology.Clone());
    ASSERT_NE(topologyCopy, nullptr);
    // Possible because the topology class is also a parameter notification; this covers name,
    // object, identifier, empty handle and default kind, leaving its own members for the lines
    // below.
    ExpectParameterPartKept(*topologyCopy, topology);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topologyCopy->GetPrevious()), &t.previous);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topologyCopy->GetNext()), &t.next);
    // The second identifier is kept by address too. It is a different object from kInterface, so a
    // copy that mixed up the two would fail here or in the check above.
    EXPECT_EQ(&topologyCopy->GetSubComponentsIID(), &kSubComponents);
}
