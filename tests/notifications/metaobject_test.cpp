// The class pattern of the fourteen notifications: meta-objects, class
// identifiers and names, meta-class chains, CreateItself and slot order.
#include "support/MemberSlots.h"
#include "tests/notifications/NotificationTesting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace notification_testing;

namespace {

// One notification class: its static members, an instance, and the
// meta-class chain from the class up to QORModifyAttribut.
struct ClassRow {
    // The exact class name, compared with the registered name and used as the key for looking up
    // the meta-object.
    const char* name;
    std::size_t instanceSize;
    // The four function pointers hold static members of the class. If a class did not declare its
    // own, the name would resolve to that of its base, and StaticAndVirtualAccessorsAgree would
    // find the wrong class name.
    const GUID& (*classId)();
    const char* (*className)();
    QORMetaClass* (*metaObject)();
    QORBaseUnknown* (*createItself)();
    std::function<Owned<QORModifyAttribut>()> make;
    // Lists the registered bases, nearest first, starting with the class itself. It can differ
    // from C++ inheritance, as it does for the bracket and reset notifications.
    std::vector<std::string> chain;
};

template <class C>
ClassRow Row(const char* name, std::function<Owned<QORModifyAttribut>()> make,
             std::vector<std::string> chain)
{
    // An aggregate, so the values must stay in the order in which ClassRow declares its fields.
    return ClassRow{name,           sizeof(C),        &C::ClassId,     &C::ClassName,
                    &C::MetaObject, &C::CreateItself, std::move(make), std::move(chain)};
}

const std::vector<ClassRow>& Classes()
{
    // The lambda runs once, when the table is first needed. Its locals are gone afterwards, so the
    // builders that need the name capture it by value.
    static const std::vector<ClassRow> rows = [] {
        const QORString name("parameter");
        const std::vector<std::string> named = {"QORMoxModifyNamedNotification",
                                                "QORMoxModifyNotification", "QORModifyAttribut"};
        // Puts the class's own name in front of the chain of its base. With `named` and the
        // parameter class this gives parameter, named, root, QORModifyAttribut. Both vectors come
        // in by value, so one base chain can be extended for several classes.
        auto under = [](std::vector<std::string> bases, std::vector<std::string> own) {
            own.insert(own.end(), bases.begin(), bases.end());
            return own;
        };
        const std::vector<std::string> parameter =
            under(named, {"QORMoxModifyParameterNotification"});
        const std::vector<std::string> floating =
            under(parameter, {"QORMoxFloatShaderModifyNotification"});
        // This branch leaves the root notification directly, so its chain has no named or
        // parameter class in it.
        const std::vector<std::string> mapping = {"QORMoxNotificationModificationMapping",
                                                  "QORMoxModifyNotification", "QORModifyAttribut"};
        return std::vector<ClassRow>{
            Row<QORMoxModifyNotification>("QORMoxModifyNotification",
                                          [] {
                                              // Null object and handle are enough here, because
                                              // these tests need an instance only for its class
                                              // and not for what it refers to.
                                              return Allocate<QORMoxModifyNotification>(
                                                  nullptr, nullptr, kInterface, kOtherKind);
                                          },
                                          {"QORMoxModifyNotification", "QORModifyAttribut"}),
            Row<QORMoxBeginShaderModifyNotification>(
                "QORMoxBeginShaderModifyNotification",
                [] {
                    return Allocate<QORMoxBeginShaderModifyNotification>(nullptr, nullptr,
                                                                         kInterface, kOtherKind);
                },
                {"QORMoxBeginShaderModifyNotification", "QORModifyAttribut"}),
            Row<QORMoxEndShaderModifyNotification>(
                "QORMoxEndShaderModifyNotification",
                [] {
                    return Allocate<QORMoxEndShaderModifyNotification>(nullptr, nullptr, kInterface,
                                                                       kOtherKind, true);
                },
                {"QORMoxEndShaderModifyNotification", "QORModifyAttribut"}),
            Row<QORMoxResetRenderingMaterialNotification>(
                "QORMoxResetRenderingMaterialNotification",
                [] { return Allocate<QORMoxResetRenderingMaterialNotification>(); },
                {"QORMoxResetRenderingMaterialNotification", "QORModifyAttribut"}),
            Row<QORMoxModifyNamedNotification>(
                "QORMoxModifyNamedNotification",
                [name] {
                    return Allocate<QORMoxModifyNamedNotification>(name, nullptr, kInterface);
                },
                named),
            Row<QORMoxModifyParameterNotification>(
                "QORMoxModifyParameterNotification",
                [name] {
                    return Allocate<QORMoxModifyParameterNotification>(name, nullptr, kInterface);
                },
                parameter),
            Row<QORMoxFloatShaderModifyNotification>(
                "QORMoxFloatShaderModifyNotification",
                [name] {
                    return Allocate<QORMoxFloatShaderModifyNotification>(name, nullptr, kInterface,
                                                                         1.0, 2.0);
                },
                floating),
            Row<QORMoxBooleanShaderModifyNotification>(
                "QORMoxBooleanShaderModifyNotification",
                [name] {
                    return Allocate<QORMoxBooleanShaderModifyNotification>(name, nullptr,
                                                                           kInterface, true, false);
                },
                under(floating, {"QORMoxBooleanShaderModifyNotification"})),
            Row<QORMoxIntegralShaderModifyNotification>(
                "QORMoxIntegralShaderModifyNotification",
                [name] {
                    return Allocate<QORMoxIntegralShaderModifyNotification>(name, nullptr,
                                                                            kInterface, 1, 2);
                },
                under(floating, {"QORMoxIntegralShaderModifyNotification"})),
            Row<QORMoxColorShaderModifyNotification>(
                "QORMoxColorShaderModifyNotification",
                [] {
                    // Uses the constructor that takes object, handle, identifier and kind instead
                    // of a name and two colours, so this row does not capture the name.
                    return Allocate<QORMoxColorShaderModifyNotification>(nullptr, nullptr,
                                                                         kInterface, kOtherKind);
                },
                under(parameter, {"QORMoxColorShaderModifyNotification"})),
            Row<QORMoxStringShaderModifyNotification>(
                "QORMoxStringShaderModifyNotification",
                [name] {
                    return Allocate<QORMoxStringShaderModifyNotification>(
                        name, nullptr, kInterface, QORUnicodeString("a"), QORUnicodeString("b"));
                },
                under(parameter, {"QORMoxStringShaderModifyNotification"})),
            Row<QORMoxNotificationModificationMapping>(
                "QORMoxNotificationModificationMapping",
                [] {
                    // An empty smart pointer stands for a notification about no object.
                    return Allocate<QORMoxNotificationModificationMapping>(QORBaseUnknown_var(),
                                                                           kInterface);
                },
                mapping),
            Row<QORMoxNotification3DTransformationModification>(
                "QORMoxNotification3DTransformationModification",
                [] {
                    return Allocate<QORMoxNotification3DTransformationModification>(
                        QORBaseUnknown_var(), kInterface, QORMathTransformation(),
                        QORMathTransformation());
                },
                under(mapping, {"QORMoxNotification3DTransformationModification"})),
            Row<QORMoxNotificationTopologyModification>(
                "QORMoxNotificationTopologyModification",
                [name] {
                    return Allocate<QORMoxNotificationTopologyModification>(
                        name, QORBaseUnknown_var(), kInterface, QORBaseUnknown_var(),
                        QORBaseUnknown_var(), kSubComponents);
                },
                under(parameter, {"QORMoxNotificationTopologyModification"})),
        };
    }();
    return rows;
}

} // namespace

// The other tests loop over the table, so this number is what notices a row being dropped.
TEST(NotificationClass, FourteenClassesAreCovered) { EXPECT_EQ(Classes().size(), 14u); }

TEST(NotificationClass, StaticAndVirtualAccessorsAgree)
{
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.name);
        QORMetaClass* meta = row.metaObject();
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(row.metaObject(), meta); // and again: the same pointer
        // The cached pointer and the one registered under the name must be the same object, or two
        // meta-objects for one class would be in use.
        EXPECT_EQ(znv::testing::FindMetaObject(row.name), meta);
        EXPECT_STREQ(row.className(), row.name);
        // Compares addresses: ClassName() hands out the string kept by the meta-object, so it
        // stays valid as long as the meta-object does.
        EXPECT_EQ(row.className(), meta->ClassName());
        EXPECT_EQ(&row.classId(), &meta->ClassId());
        // CreateItself gives null for every one of these classes, so instances have to come from
        // their constructors or from Clone.
        EXPECT_EQ(row.createItself(), nullptr);

        Owned<QORModifyAttribut> instance = row.make();
        // The virtual accessor must lead to the same meta-object as the static one. A class that
        // did not override it would answer with the meta-object of its base.
        EXPECT_EQ(instance->GetMetaObject(), meta);
        EXPECT_EQ(instance->IsA(), row.className());
    }
}

TEST(NotificationClass, MetaObjectIsRegisteredAsThePatternSays)
{
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.name);
        const QORMetaClass* meta = row.metaObject();
        EXPECT_EQ(meta->GetTypeOfClass(), QORImplementationClass);
        // Pins the number behind the enumerator as well, so renumbering the enumeration would be
        // noticed even though the check above still passed.
        EXPECT_EQ(static_cast<int>(meta->GetTypeOfClass()), 1);
        EXPECT_STREQ(meta->GetNullClassName(), "QORNull");
        EXPECT_STREQ(meta->GetFramework(), "Moxtrand");
        // The expected size comes from sizeof and so follows any change of members or platform.
        // The registration has to follow it too.
        EXPECT_EQ(meta->GetInstanceSize(), row.instanceSize);
    }
}

TEST(NotificationClass, ClassIdentifiersAreDistinctAndNotTheRoot)
{
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.name);
        // Compares values and not addresses, since two separate GUID objects could hold the same
        // identifier.
        EXPECT_FALSE(row.classId() == QORBaseUnknown::ClassId());
        // Every ordered pair is compared, 14 times 13 or 182 comparisons. Only the row itself is
        // skipped, recognised by its address.
        for (const ClassRow& other : Classes())
            if (&other != &row) {
                EXPECT_FALSE(row.classId() == other.classId()) << other.name;
            }
    }
}

TEST(NotificationClass, MetaClassChainIsTheRegisteredOne)
{
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.name);
        // Here the walk stops at QORModifyAttribut, and the full list must match in content and
        // order, so an extra or a skipped base fails as well.
        EXPECT_EQ(MetaChain(row.metaObject(), "QORModifyAttribut"), row.chain);
        // The chain continues through the host's classes to the root.
        EXPECT_EQ(MetaChain(row.metaObject(), "QORBaseUnknown").back(), "QORBaseUnknown");
    }
}

TEST(NotificationClass, IsAKindOfConsultsTheMetaClassChain)
{
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.name);
        Owned<QORModifyAttribut> instance = row.make();
        for (const std::string& kind : row.chain)
            EXPECT_EQ(instance->IsAKindOf(kind.c_str()), 1) << kind;
        EXPECT_EQ(instance->IsAKindOf("QORBaseUnknown"), 1);
        EXPECT_EQ(instance->IsAKindOf("QORMoxNotAClass"), 0);
        // A null name is accepted and answered with 0, so callers need not test for it first.
        EXPECT_EQ(instance->IsAKindOf(nullptr), 0);
        // A class is not a kind of the classes below it or beside it.
        for (const ClassRow& other : Classes()) {
            // For a float notification the chain holds the parameter and named classes, which must
            // give 1, while the boolean class below it and the colour class beside it must give 0.
            // The table thus checks each class against all fourteen names.
            const bool inChain =
                std::find(row.chain.begin(), row.chain.end(), other.name) != row.chain.end();
            EXPECT_EQ(instance->IsAKindOf(other.name), inChain ? 1 : 0) << other.name;
        }
    }
}

TEST(NotificationClass, BracketAndResetChainsSkipTheRootNotification)
{
    QORMoxBeginShaderModifyNotification begin(nullptr, nullptr, kInterface, kOtherKind);
    QORMoxEndShaderModifyNotification end(nullptr, nullptr, kInterface, kOtherKind, false);
    QORMoxResetRenderingMaterialNotification reset;
    const QORModifyAttribut* notifications[] = {&begin, &end, &reset};
    for (const QORModifyAttribut* notification : notifications) {
        SCOPED_TRACE(notification->IsA());
        EXPECT_EQ(notification->IsAKindOf("QORMoxModifyNotification"), 0);
        EXPECT_EQ(notification->GetMetaObject()->GetBaseMetaObject(),
                  QORModifyAttribut::MetaObject());
        // Still a QORMoxModifyNotification by class inheritance.
        EXPECT_NE(dynamic_cast<const QORMoxModifyNotification*>(notification), nullptr);
    }
}

#if defined(__GNUC__) && !defined(_WIN32)
namespace {
using testing_support::SlotOf;

// Callers built against these classes reach a virtual by its position in the table, so inserting
// or reordering virtuals breaks them without a compile error. The expected numbers follow the GCC
// and Clang layout, hence the condition around this part.
template <class C> void ExpectPatternSlots(const char* name)
{
    SCOPED_TRACE(name);
    // QueryInterface has two overloads, so the cast selects one by its signature. This one must be
    // in slot 0, and the const overload that takes a name in slot 7.
    EXPECT_EQ(SlotOf(static_cast<HRESULT (C::*)(const GUID&, void**)>(&C::QueryInterface)), 0);
    EXPECT_EQ(SlotOf(&C::AddRef), 1);
    EXPECT_EQ(SlotOf(&C::Release), 2);
    EXPECT_EQ(SlotOf(&C::Invoke), 6);
    EXPECT_EQ(SlotOf(static_cast<QORBaseUnknown* (C::*)(const char*) const>(&C::QueryInterface)),
              7);
    // This ABI gives a virtual destructor two entries, one that destroys and one that also frees.
    // They fill slots 8 and 9 and move GetMetaObject to 10.
    EXPECT_EQ(SlotOf(&C::GetMetaObject), 10); // after the two destructor slots
    EXPECT_EQ(SlotOf(&C::IsA), 11);
    EXPECT_EQ(SlotOf(&C::IsAKindOf), 12);
    EXPECT_EQ(SlotOf(&C::ChangeComponentState), 16);
    // The overrides that return their own class must stay in this slot too, so that a call through
    // QORModelNotification still reaches them.
    EXPECT_EQ(SlotOf(&C::Clone), 17);
}
} // namespace

TEST(NotificationClass, VirtualsKeepThePlatformSlotOrder)
{
    // The name passed along is only trace text, so the shortened forms below need not match a
    // class name.
    ExpectPatternSlots<QORMoxModifyNotification>("QORMoxModifyNotification");
    ExpectPatternSlots<QORMoxBeginShaderModifyNotification>("Begin");
    ExpectPatternSlots<QORMoxEndShaderModifyNotification>("End");
    ExpectPatternSlots<QORMoxResetRenderingMaterialNotification>("Reset");
    ExpectPatternSlots<QORMoxModifyNamedNotification>("Named");
    ExpectPatternSlots<QORMoxModifyParameterNotification>("Parameter");
    ExpectPatternSlots<QORMoxFloatShaderModifyNotification>("Float");
    ExpectPatternSlots<QORMoxBooleanShaderModifyNotification>("Boolean");
    ExpectPatternSlots<QORMoxIntegralShaderModifyNotification>("Integral");
    ExpectPatternSlots<QORMoxColorShaderModifyNotification>("Color");
    ExpectPatternSlots<QORMoxStringShaderModifyNotification>("String");
    ExpectPatternSlots<QORMoxNotificationModificationMapping>("Mapping");
    ExpectPatternSlots<QORMoxNotification3DTransformationModification>("3DTransformation");
    ExpectPatternSlots<QORMoxNotificationTopologyModification>("Topology");
    // The one virtual of its own of the family follows Clone.
    EXPECT_EQ(SlotOf(&QORMoxEndShaderModifyNotification::IsModelDirty), 18);
}
#endif
