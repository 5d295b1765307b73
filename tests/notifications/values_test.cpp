// What the constructors store and the accessors return.
#include "tests/notifications/NotificationTesting.h"

#include <cstring>
#include <functional>

using namespace notification_testing;
using znv::testing::CountedObject;

namespace {

// The base members every named-family notification has whatever it is given.
void ExpectEmptyHandleAndDefaultKind(const QORModifyAttribut& notification)
{
    // The cast picks the handle's conversion to a raw pointer, so the comparison is between plain
    // pointers.
    EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(notification)), nullptr);
    EXPECT_EQ(KindOf(notification), QORAttributModified);
    // The number is checked beside the enumerator, so renumbering the enumeration fails here even
    // though the line above would still hold.
    EXPECT_EQ(static_cast<int>(KindOf(notification)), 2);
}

// Compares bytes, not numbers: a component of -0.0 would be rejected although it equals 0.0 under
// ==.
bool IsAllZero(const QORMoxColorShaderModifyNotification::rgba_t& colour)
{
    const QORMoxColorShaderModifyNotification::rgba_t zero = {0.0, 0.0, 0.0, 0.0};
    return std::memcmp(&colour, &zero, sizeof zero) == 0;
}

} // namespace

// The root notification stores both the handle and the kind it is given, unlike the attribute-kind
// constructors tested further down, which drop them.
TEST(NotificationValues, RootNotificationKeepsWhatItIsGivenWithAnEmptyPath)
{
    CountedObject object;
    CountedObject target;
    QORMoxModifyNotification notification(&object, &target, kInterface, kOtherKind);
    EXPECT_EQ(notification.GetObject(), &object);
    EXPECT_EQ(&notification.GetInterfaceIID(), &kInterface);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(HandleOf(notification)), &target);
    // A kind other than the default is passed, so a constructor that ignored the argument would be
    // caught.
    EXPECT_EQ(KindOf(notification), kOtherKind);
    EXPECT_EQ(znv::testing::ObjectModelPeer::PathObject(notification), nullptr);
}

// Both flag values are tried, since a copy or clone that lost the flag and fell back to a fixed
// value would still pass with one of them.
TEST(NotificationValues, IsModelDirtyIsTheFlagAlsoOnCopiesAndClones)
{
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty);
        // Object and handle are null: the flag must not depend on either.
        QORMoxEndShaderModifyNotification end(nullptr, nullptr, kInterface, kOtherKind, dirty);
        QORMoxEndShaderModifyNotification copy(end);
        // Clone() is declared here with a base return type, so the result is cast back to reach
        // IsModelDirty(). The cast is valid because a clone has the class of its original.
        Owned<QORMoxEndShaderModifyNotification> clone(
            static_cast<QORMoxEndShaderModifyNotification*>(end.Clone()));
        EXPECT_EQ(end.IsModelDirty(), dirty);
        EXPECT_EQ(copy.IsModelDirty(), dirty);
        EXPECT_EQ(clone->IsModelDirty(), dirty);
        EXPECT_EQ(KindOf(*clone), kOtherKind);
    }
}

// The notification is built without arguments, yet its interface identifier is still a usable
// reference: the one QORBaseUnknown itself returns, compared by address.
TEST(NotificationValues, ResetRefersToNoObject)
{
    QORMoxResetRenderingMaterialNotification reset;
    EXPECT_EQ(reset.GetObject(), nullptr);
    EXPECT_EQ(&reset.GetInterfaceIID(), &QORBaseUnknown::ClassId());
    ExpectEmptyHandleAndDefaultKind(reset);
}

// Covers the constructors with and without a name. Leaving the name out gives an empty string, not
// a null pointer, so callers can compare the text directly.
TEST(NotificationValues, NamedNotificationsKeepTheirName)
{
    CountedObject object;
    const QORString name("specular");
    QORMoxModifyNamedNotification named(name, &object, kInterface);
    QORMoxModifyParameterNotification parameter(name, &object, kInterface);
    QORMoxModifyNamedNotification unnamed(&object, kInterface);
    QORMoxModifyParameterNotification unnamedParameter(&object, kInterface);
    EXPECT_STREQ(named.GetName().ConvertToChar(), "specular");
    EXPECT_STREQ(parameter.GetName().ConvertToChar(), "specular");
    EXPECT_STREQ(unnamed.GetName().ConvertToChar(), "");
    EXPECT_STREQ(unnamedParameter.GetName().ConvertToChar(), "");
    // All four are read through the base class, which shows that the object and interface reach
    // the base part whichever constructor was used.
    const QORModifyAttribut* all[] = {&named, &parameter, &unnamed, &unnamedParameter};
    for (const QORModifyAttribut* n : all) {
        SCOPED_TRACE(n->IsA());
        EXPECT_EQ(n->GetObject(), &object);
        EXPECT_EQ(&n->GetInterfaceIID(), &kInterface);
        ExpectEmptyHandleAndDefaultKind(*n);
    }
}

// In each pair the two values differ, so a constructor or accessor that exchanged previous and
// next would fail.
TEST(NotificationValues, TypedValuesComeBackInConstructorOrder)
{
    CountedObject object;
    const QORString name("p");

    QORMoxFloatShaderModifyNotification floating(name, &object, kInterface, 1.5, -2.25);
    EXPECT_EQ(floating.GetPrevious(), 1.5);
    EXPECT_EQ(floating.GetNext(), -2.25);

    QORMoxBooleanShaderModifyNotification flag(name, &object, kInterface, true, false);
    EXPECT_TRUE(flag.GetPrevious());
    EXPECT_FALSE(flag.GetNext());
    // The boolean class derives from the float class but keeps its values apart. Read through the
    // base reference, the same notification answers 0.0 and not 1.0 for true: the accessors are
    // chosen by the static type. Code holding a float reference must therefore find out the actual
    // class before it uses the values.
    const QORMoxFloatShaderModifyNotification& flagAsFloat = flag;
    EXPECT_EQ(flagAsFloat.GetPrevious(), 0.0);
    EXPECT_EQ(flagAsFloat.GetNext(), 0.0);
    // This is why a test by kind is not enough to tell a float notification: the boolean one also
    // answers 1.
    EXPECT_EQ(flag.IsAKindOf("QORMoxFloatShaderModifyNotification"), 1);

    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int and
    // its negation would have a wider type. Together with 42 it shows that sign and full range
    // survive.
    QORMoxIntegralShaderModifyNotification integral(name, &object, kInterface, -2147483647 - 1, 42);
    EXPECT_EQ(integral.GetPrevious(), -2147483647 - 1);
    EXPECT_EQ(integral.GetNext(), 42);
    const QORMoxFloatShaderModifyNotification& integralAsFloat = integral;
    EXPECT_EQ(integralAsFloat.GetPrevious(), 0.0);
    EXPECT_EQ(integralAsFloat.GetNext(), 0.0);

    const QORMoxColorShaderModifyNotification::rgba_t red = {1.0, 0.0, 0.0, 1.0};
    // Four different components, so a channel stored in the wrong place would change the bytes.
    const QORMoxColorShaderModifyNotification::rgba_t glass = {0.2, 0.4, 0.6, 0.5};
    QORMoxColorShaderModifyNotification color(name, &object, kInterface, red, glass);
    // The results are put into variables because memcmp needs their addresses.
    const QORMoxColorShaderModifyNotification::rgba_t previous = color.GetPrevious();
    const QORMoxColorShaderModifyNotification::rgba_t next = color.GetNext();
    EXPECT_EQ(std::memcmp(&previous, &red, sizeof red), 0);
    EXPECT_EQ(std::memcmp(&next, &glass, sizeof glass), 0);

    QORMoxStringShaderModifyNotification text(name, &object, kInterface, QORUnicodeString("matte"),
                                              QORUnicodeString("brillant"));
    EXPECT_STREQ(text.GetPrevious().ConvertToChar(), "matte");
    EXPECT_STREQ(text.GetNext().ConvertToChar(), "brillant");

    // The base part is checked once for all five types; the name, object and interface must arrive
    // there whatever the type of the values.
    const QORMoxModifyParameterNotification* all[] = {&floating, &flag, &integral, &color, &text};
    for (const QORMoxModifyParameterNotification* n : all) {
        SCOPED_TRACE(n->IsA());
        EXPECT_STREQ(n->GetName().ConvertToChar(), "p");
        EXPECT_EQ(n->GetObject(), &object);
        EXPECT_EQ(&n->GetInterfaceIID(), &kInterface);
        ExpectEmptyHandleAndDefaultKind(*n);
    }
}

// These constructors accept a handle and a kind but keep neither. Each row passes a real handle
// and a kind other than the default, then expects an empty handle, the default kind, an empty name
// and zero values, while the object and the interface are kept.
TEST(NotificationValues, AttributeKindConstructorsIgnoreHandleAndKind)
{
    struct Case {
        const char* name;
        // Builds the notification and checks that its values are zero.
        std::function<void(QORBaseUnknown*, const QORBaseUnknown_var&)> check;
    };
    const Case cases[] = {
        {"Float",
         [](QORBaseUnknown* object, const QORBaseUnknown_var& handle) {
             QORMoxFloatShaderModifyNotification n(object, handle, kInterface, kOtherKind);
             EXPECT_EQ(n.GetPrevious(), 0.0);
             EXPECT_EQ(n.GetNext(), 0.0);
             EXPECT_STREQ(n.GetName().ConvertToChar(), "");
             EXPECT_EQ(n.GetObject(), object);
             EXPECT_EQ(&n.GetInterfaceIID(), &kInterface);
             ExpectEmptyHandleAndDefaultKind(n);
         }},
        {"Boolean",
         [](QORBaseUnknown* object, const QORBaseUnknown_var& handle) {
             QORMoxBooleanShaderModifyNotification n(object, handle, kInterface, kOtherKind);
             EXPECT_FALSE(n.GetPrevious());
             EXPECT_FALSE(n.GetNext());
             // The inherited float values must be zero too; the cast reaches the accessor that the
             // boolean class hides.
             EXPECT_EQ(static_cast<QORMoxFloatShaderModifyNotification&>(n).GetPrevious(), 0.0);
             EXPECT_STREQ(n.GetName().ConvertToChar(), "");
             EXPECT_EQ(n.GetObject(), object);
             EXPECT_EQ(&n.GetInterfaceIID(), &kInterface);
             ExpectEmptyHandleAndDefaultKind(n);
         }},
        {"Integral",
         [](QORBaseUnknown* object, const QORBaseUnknown_var& handle) {
             QORMoxIntegralShaderModifyNotification n(object, handle, kInterface, kOtherKind);
             EXPECT_EQ(n.GetPrevious(), 0);
             EXPECT_EQ(n.GetNext(), 0);
             EXPECT_EQ(static_cast<QORMoxFloatShaderModifyNotification&>(n).GetNext(), 0.0);
             EXPECT_STREQ(n.GetName().ConvertToChar(), "");
             EXPECT_EQ(n.GetObject(), object);
             EXPECT_EQ(&n.GetInterfaceIID(), &kInterface);
             ExpectEmptyHandleAndDefaultKind(n);
         }},
        {"Color",
         [](QORBaseUnknown* object, const QORBaseUnknown_var& handle) {
             QORMoxColorShaderModifyNotification n(object, handle, kInterface, kOtherKind);
             // The colour is a structure, so the bytes are compared by the helper instead of each
             // component.
             EXPECT_TRUE(IsAllZero(n.GetPrevious()));
             EXPECT_TRUE(IsAllZero(n.GetNext()));
             EXPECT_STREQ(n.GetName().ConvertToChar(), "");
             EXPECT_EQ(n.GetObject(), object);
             EXPECT_EQ(&n.GetInterfaceIID(), &kInterface);
             ExpectEmptyHandleAndDefaultKind(n);
         }},
        {"String",
         [](QORBaseUnknown* object, const QORBaseUnknown_var& handle) {
             QORMoxStringShaderModifyNotification n(object, handle, kInterface, kOtherKind);
             EXPECT_STREQ(n.GetPrevious().ConvertToChar(), "");
             EXPECT_STREQ(n.GetNext().ConvertToChar(), "");
             // The length is checked as well, since a string comparison stops at the first
             // terminator and would not see characters stored after it.
             EXPECT_EQ(n.GetNext().GetLengthInChar(), 0);
             EXPECT_STREQ(n.GetName().ConvertToChar(), "");
             EXPECT_EQ(n.GetObject(), object);
             EXPECT_EQ(&n.GetInterfaceIID(), &kInterface);
             ExpectEmptyHandleAndDefaultKind(n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedObject object;
        CountedObject target;
        // Holds the one reference that must remain after the row has run.
        const QORBaseUnknown_var handle(&target);
        // The notification lives and dies inside this call, so the counts below cover its
        // construction and its destruction.
        c.check(&object, handle);
        // The by-value handle parameter was given back; nothing is kept.
        EXPECT_EQ(target.Held(), 1);
        // States the same balance from the two totals: however many references were taken on the
        // way, all but the one of the local handle were given back.
        EXPECT_EQ(target.AddRefs(), target.Releases() + 1);
        EXPECT_EQ(object.AddRefs(), 0);
    }
}

// Nine different coefficients make a transposed or shifted matrix visible, and the second
// transformation is the default one, so the two cannot be confused.
TEST(NotificationValues, TransformationsComeBackInConstructorOrder)
{
    const double matrix[9] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0};
    const double translation[3] = {-1.0, -2.0, -3.0};
    const QORMathTransformation first(matrix, translation);
    const QORMathTransformation second;
    CountedObject object;
    QORMoxNotification3DTransformationModification n(&object, kInterface, first, second);
    EXPECT_TRUE(n.GetPrevious() == first);
    EXPECT_TRUE(n.GetNext() == second);
    // Indices start at zero and run by rows: row 2, column 1 is matrix[2 * 3 + 1], which is 8.0.
    // Read by columns it would be matrix[1 * 3 + 2], which is 6.0.
    EXPECT_EQ(n.GetPrevious().GetMatrixCoefficient(2, 1), 8.0);
    EXPECT_EQ(n.GetObject(), &object);
    ExpectEmptyHandleAndDefaultKind(n);
}

// The notification refers to the identifier it was given instead of copying it, and copies and
// clones refer to that same object. An identifier passed in must therefore outlive the
// notification and everything duplicated from it; here the local variable is declared first for
// that reason.
TEST(NotificationValues, TopologyKeepsTheVeryIdentifierObjects)
{
    CountedObject previous;
    CountedObject next;
    const GUID subComponents = kSubComponents; // a distinct object of the same value
    QORMoxNotificationTopologyModification topology(QORString("faces"), QORBaseUnknown_var(),
                                                    kInterface, &previous, &next, subComponents);
    // Equal values would not be enough: kSubComponents has the same value but another address and
    // would fail.
    EXPECT_EQ(&topology.GetSubComponentsIID(), &subComponents);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topology.GetPrevious()), &previous);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(topology.GetNext()), &next);
    QORMoxNotificationTopologyModification copy(topology);
    EXPECT_EQ(&copy.GetSubComponentsIID(), &subComponents);
    Owned<QORMoxNotificationTopologyModification> clone(topology.Clone());
    EXPECT_EQ(&clone->GetSubComponentsIID(), &subComponents);
    EXPECT_EQ(&clone->GetInterfaceIID(), &kInterface);
    EXPECT_STREQ(clone->GetName().ConvertToChar(), "faces");
    ExpectEmptyHandleAndDefaultKind(topology);
}
