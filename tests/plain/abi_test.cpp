// What the Microsoft C++ ABI build must be, checked on the built DLLs: the
// target's data model, the virtual slot order of QORBaseUnknown and of a
// notification read from their own vftables, and exceptions and RTTI across
// the DLLs (through vcruntime140).
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "PlainTest.h"
#include "host/testing/ObjectModelTesting.h"
#include "notifications/QORMoxNotifications.h"

namespace {

PLAIN_TEST(Target, FloatIsIeeeSinglePrecision)
{
    static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");
    const float one = 1.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &one, sizeof bits);
    CHECK_EQ(bits, 0x3f800000u);
}

// The configuration functions return their status as a long, the platform's
// 32-bit HRESULT.
PLAIN_TEST(Target, LongIs32BitsOnWindows)
{
    static_assert(sizeof(long) == 4 && sizeof(void*) == 8, "LLP64");
    CHECK_EQ(LONG_MAX, 2147483647L);
}

// A vftable slot of a class in another DLL holds the address of an import
// thunk, "jmp [rip + disp32]": the function is the one its import slot names.
const void* Target(const void* code)
{
    const auto* bytes = static_cast<const unsigned char*>(code);
    if (bytes[0] != 0xff || bytes[1] != 0x25) return code;
    std::int32_t displacement;
    std::memcpy(&displacement, bytes + 2, sizeof displacement);
    const void* slot = bytes + 6 + displacement;
    const void* target;
    std::memcpy(&target, slot, sizeof target);
    return target;
}

const void* Export(const char* dll, const char* name)
{
    const HMODULE module = GetModuleHandleA(dll);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<const void*>(GetProcAddress(module, name));
}

struct Slot {
    const char* dll;  // the DLL that defines the member
    const char* name; // its decorated name; null for the deleting destructor
};

// The platform's slot order; the destructor takes one slot in this ABI (the
// scalar deleting destructor, which no DLL exports).
const Slot kBaseUnknownSlots[] = {
    {"QORHost.dll", "?QueryInterface@QORBaseUnknown@@UEAAJAEBU_GUID@@PEAPEAX@Z"},
    {"QORHost.dll", "?AddRef@QORBaseUnknown@@UEAAKXZ"},
    {"QORHost.dll", "?Release@QORBaseUnknown@@UEAAKXZ"},
    {"QORHost.dll", "?GetTypeInfoCount@QORBaseUnknown@@UEAAJPEAI@Z"},
    {"QORHost.dll", "?GetTypeInfo@QORBaseUnknown@@UEAAJIKPEAPEAUITypeInfo@@@Z"},
    {"QORHost.dll", "?GetIDsOfNames@QORBaseUnknown@@UEAAJAEBU_GUID@@PEAPEA_WIKPEAJ@Z"},
    {"QORHost.dll", "?Invoke@QORBaseUnknown@@UEAAJJAEBU_GUID@@KGPEAUtagDISPPARAMS@@"
                    "PEAUtagVARIANT@@PEAUtagEXCEPINFO@@PEAI@Z"},
    {"QORHost.dll", "?QueryInterface@QORBaseUnknown@@UEBAPEAV1@PEBD@Z"},
    {"QORHost.dll", nullptr},
    {"QORHost.dll", "?GetMetaObject@QORBaseUnknown@@UEBAPEAVQORMetaClass@@XZ"},
    {"QORHost.dll", "?IsA@QORBaseUnknown@@UEBAPEBDXZ"},
    {"QORHost.dll", "?IsAKindOf@QORBaseUnknown@@UEBAHPEBD@Z"},
    {"QORHost.dll", "?GetImpl@QORBaseUnknown@@UEBAPEAV1@H@Z"},
    {"QORHost.dll", "?IsNull@QORBaseUnknown@@UEBAHXZ"},
    {"QORHost.dll", "?IsEqual@QORBaseUnknown@@UEBAHPEBV1@@Z"},
    {"QORHost.dll", "?ChangeComponentState@QORBaseUnknown@@UEAAJW4ComponentState@1@0"
                    "PEBVQORSysChangeComponentStateContext@@@Z"},
};

// Every slot of a notification's vftable: the base's, its own overrides of
// the destructor and the meta-object members, Clone, and IsModelDirty after
// Clone for QORMoxEndShaderModifyNotification alone.
Slot Overridden(const char* name) { return {"QORMoxShaders.dll", name}; }
const Slot kEndShaderSlots[] = {
    kBaseUnknownSlots[0],
    kBaseUnknownSlots[1],
    kBaseUnknownSlots[2],
    kBaseUnknownSlots[3],
    kBaseUnknownSlots[4],
    kBaseUnknownSlots[5],
    kBaseUnknownSlots[6],
    kBaseUnknownSlots[7],
    Overridden(nullptr),
    Overridden("?GetMetaObject@QORMoxEndShaderModifyNotification@@UEBAPEAVQORMetaClass@@XZ"),
    Overridden("?IsA@QORMoxEndShaderModifyNotification@@UEBAPEBDXZ"),
    Overridden("?IsAKindOf@QORMoxEndShaderModifyNotification@@UEBAHPEBD@Z"),
    kBaseUnknownSlots[12],
    kBaseUnknownSlots[13],
    kBaseUnknownSlots[14],
    kBaseUnknownSlots[15],
    Overridden("?Clone@QORMoxEndShaderModifyNotification@@UEAAPEAVQORModelNotification@@XZ"),
    Overridden("?IsModelDirty@QORMoxEndShaderModifyNotification@@UEAA_NXZ"),
};

// Checks a vftable, exported by dll as vftable, slot by slot. The deleting
// destructor's slot must hold a function of its own DLL that no other slot
// holds and that differs from the base's (every class overrides it).
template <std::size_t N>
void CheckSlots(const char* dll, const char* vftable, const Slot (&slots)[N],
                const void* baseDestructor)
{
    const auto* table = static_cast<const void* const*>(Export(dll, vftable));
    CHECK(table != nullptr);
    if (table == nullptr) return;
    for (std::size_t i = 0; i < N; ++i) {
        const void* actual = Target(table[i]);
        if (slots[i].name != nullptr) {
            const void* expected = Target(Export(slots[i].dll, slots[i].name));
            CHECK(expected != nullptr);
            if (actual != expected) std::printf("slot %zu is not %s\n", i, slots[i].name);
            CHECK_EQ(actual, expected);
            continue;
        }
        CHECK(actual != nullptr);
        CHECK(actual != baseDestructor);
        for (std::size_t j = 0; j < N; ++j)
            if (j != i) CHECK(Target(table[j]) != actual);
    }
}

const void* BaseDestructor()
{
    const auto* table =
        static_cast<const void* const*>(Export("QORHost.dll", "??_7QORBaseUnknown@@6B@"));
    return table == nullptr ? nullptr : Target(table[8]);
}

PLAIN_TEST(VirtualSlots, BaseUnknownInThePlatformsOrder)
{
    CheckSlots("QORHost.dll", "??_7QORBaseUnknown@@6B@", kBaseUnknownSlots, nullptr);
}

PLAIN_TEST(VirtualSlots, NotificationInThePlatformsOrder)
{
    CheckSlots("QORMoxShaders.dll", "??_7QORMoxEndShaderModifyNotification@@6B@", kEndShaderSlots,
               BaseDestructor());
}

// A notification built here uses the vftable the DLL exports.
PLAIN_TEST(VirtualSlots, ObjectsUseTheExportedVftable)
{
    znv::testing::CountedObject target;
    const QORMoxEndShaderModifyNotification notification(&target, QORBaseUnknown_var(&target),
                                                         QORBaseUnknown::ClassId(),
                                                         static_cast<QORAttributKind>(2), true);
    const void* vftable;
    std::memcpy(&vftable, static_cast<const void*>(&notification), sizeof vftable);
    CHECK_EQ(vftable, Export("QORMoxShaders.dll", "??_7QORMoxEndShaderModifyNotification@@6B@"));
}

// An exception thrown in QORHost.dll is caught here by its type, through a
// base class of the C++ library, and carries its message.
PLAIN_TEST(Exceptions, ThrownInTheHostCaughtByType)
{
    znv::testing::CountedObject target;
    QORMoxModifyNotification original(&target, QORBaseUnknown_var(&target),
                                      QORBaseUnknown::ClassId(), static_cast<QORAttributKind>(2));
    znv::testing::ThrowOnNextCall(znv::testing::HostCall::ModifyAttributConstruct);
    CHECK_THROWS(original.Clone(), znv::testing::InjectedFailure);
    znv::testing::ThrowOnNextCall(znv::testing::HostCall::ModifyAttributConstruct);
    bool caught = false;
    try {
        original.Clone();
    } catch (const std::exception& e) {
        caught = std::strstr(e.what(), "injected failure") != nullptr;
    }
    CHECK(caught);
    znv::testing::ClearInjectedFailures();
    CHECK_EQ(target.Held(), 1L);
}

// RTTI of the DLL's classes: typeid and dynamic_cast through the host's base.
PLAIN_TEST(Rtti, DynamicCastThroughTheHostBase)
{
    znv::testing::CountedObject target;
    QORMoxEndShaderModifyNotification notification(&target, QORBaseUnknown_var(&target),
                                                   QORBaseUnknown::ClassId(),
                                                   static_cast<QORAttributKind>(2), false);
    QORBaseUnknown* base = &notification;
    CHECK(dynamic_cast<QORMoxModifyNotification*>(base) == &notification);
    CHECK(dynamic_cast<QORMoxFloatShaderModifyNotification*>(base) == nullptr);
    CHECK(typeid(*base) == typeid(QORMoxEndShaderModifyNotification));
    CHECK_STREQ(typeid(*base).name(), "class QORMoxEndShaderModifyNotification");
}

} // namespace
