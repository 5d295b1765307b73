/// \file
/// The class machinery that every rendering modification notification shares:
/// the members each class declares, their definitions, the double-checked
/// retrieval of the class's meta-object and the frame of every Clone.
#pragma once

#include "host/QORBaseUnknown.h"
#include "host/QORMetaClass.h"
#include "host/QORModelNotification.h"
#include "library/QORMoxShadersExport.h"

#include <atomic>
#include <cstddef>
#include <new>

/// Inside the class body of notification C: the members of the class pattern,
/// public and exported in every one of the fourteen classes.
///
/// - `static const GUID& ClassId()`: the class identifier held by C's
///   meta-object.
/// - `static const char* ClassName()`, and `IsA()`: the class name held by C's
///   meta-object; both return the same pointer.
/// - `static QORMetaClass* MetaObject()`, and `GetMetaObject()`: C's
///   meta-object, registered with the host on first use (under the host's
///   object-model lock, once per process, its bases first) and the same
///   pointer ever after. Any thread may ask at any time.
/// - `static QORBaseUnknown* CreateItself()`: always null.
/// - `C(const C&)`: a member-wise copy; every handle copied takes a further
///   reference, the interface identifier stays the same referenced object.
/// - `~C()`: gives back the references the notification holds.
/// - `int IsAKindOf(const char* className) const`: non-zero when C or a class
///   up its meta-class chain has that name; 0 for null. The chains of the
///   begin, end and reset notifications go straight to `QORModifyAttribut`.
///
/// A notification never changes after construction, so any number of threads
/// may read one at once. Notifications are allocated through the host's
/// notification allocator (`new (nullptr, nullptr, 0) C(...)`) and live under
/// its reference counting; `Clone()` gives a new one, owned by the caller, or
/// null when the allocator has no storage.
#define QORMOX_DECLARE_NOTIFICATION(C)                                                             \
public:                                                                                            \
    static const GUID& ClassId();                                                                  \
    static const char* ClassName();                                                                \
    static QORMetaClass* MetaObject();                                                             \
    static QORBaseUnknown* CreateItself();                                                         \
    C(const C& other);                                                                             \
    ~C() override;                                                                                 \
    QORMetaClass* GetMetaObject() const override;                                                  \
    const char* IsA() const override;                                                              \
    int IsAKindOf(const char* className) const override;

/// In the source of notification C, whose meta-object is registered with
/// MetaBase's as base: the definitions of the members declared above. The
/// meta-object pointer is a function-local atomic, constant-initialised to
/// null, so loading the library runs no code for it.
#define QORMOX_DEFINE_NOTIFICATION(C, MetaBase)                                                    \
    QORMetaClass* C::MetaObject()                                                                  \
    {                                                                                              \
        static std::atomic<QORMetaClass*> metaObject{nullptr};                                     \
        return QORMoxNotificationPattern::RetrieveMetaObject<C, MetaBase>(metaObject, #C);         \
    }                                                                                              \
    const GUID& C::ClassId() { return MetaObject()->ClassId(); }                                   \
    const char* C::ClassName() { return MetaObject()->ClassName(); }                               \
    QORBaseUnknown* C::CreateItself() { return nullptr; }                                          \
    C::C(const C& other) = default;                                                                \
    C::~C() = default;                                                                             \
    QORMetaClass* C::GetMetaObject() const { return MetaObject(); }                                \
    const char* C::IsA() const { return ClassName(); }                                             \
    int C::IsAKindOf(const char* className) const { return MetaObject()->IsAKindOf(className); }

/// The templates behind the class pattern of the notifications.
namespace QORMoxNotificationPattern {

static_assert(std::atomic<QORMetaClass*>::is_always_lock_free,
              "the meta-object pointer is read without a lock");

/// The meta-object of class C, created at most once for the process. The
/// pointer is read without the lock first; only while it is null is the
/// object-model lock taken, the pointer read again and, still null, the
/// meta-object retrieved and published. The release store pairs with the
/// acquire loads, so a thread that sees the pointer also sees the meta-object.
/// The base's meta-object is retrieved under the same (re-entrant) lock first,
/// so a first retrieval registers the whole chain, nearest base first. If the
/// host throws, the guard is released, the pointer stays null and the next call
/// tries again.
template <class C, class MetaBase>
QORMetaClass* RetrieveMetaObject(std::atomic<QORMetaClass*>& slot, const char* className)
{
    QORMetaClass* meta = slot.load(std::memory_order_acquire);
    if (meta != nullptr) return meta;
    znv::internal::om_guard guard;
    meta = slot.load(std::memory_order_acquire);
    if (meta == nullptr) {
        QORMetaClass* base = MetaBase::MetaObject();
        meta = znv::internal::fct_RetrieveMetaObject(className, QORImplementationClass, base,
                                                     "QORNull", "Moxtrand", sizeof(C));
        slot.store(meta, std::memory_order_release);
    }
    return meta;
}

/// The frame of Clone for class C: storage from the notification allocator,
/// null when it has none (nothing else is done then), the copy built in it by
/// `construct(storage)`, which returns the new object. If that throws, the
/// storage goes back through the allocator's four-argument delete and the
/// exception passes on.
template <class C, class Construct> C* CloneInFrame(Construct&& construct)
{
    void* storage = QORModelEntityNotification::operator new(sizeof(C), nullptr, nullptr, 0);
    if (storage == nullptr) return nullptr;
    try {
        return construct(storage);
    } catch (...) {
        QORModelEntityNotification::operator delete(storage, nullptr, nullptr, 0);
        throw;
    }
}

} // namespace QORMoxNotificationPattern
