// The class machinery that every rendering modification notification shares:
// the members each class declares, their definitions, the double-checked
// retrieval of the class's meta-object and the frame of every Clone.
#pragma once

#include "host/QORBaseUnknown.h"
#include "host/QORMetaClass.h"
#include "host/QORModelNotification.h"
#include "library/QORMoxShadersExport.h"

#include <atomic>
#include <cstddef>
#include <new>

// Inside the class body of notification C: the members of the class pattern.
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

// In the source of notification C, whose meta-object is registered with
// MetaBase's as base: the definitions of the members declared above. The
// meta-object pointer is a function-local atomic, constant-initialised to
// null, so loading the library runs no code for it.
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

namespace QORMoxNotificationPattern {

static_assert(std::atomic<QORMetaClass*>::is_always_lock_free,
              "the meta-object pointer is read without a lock");

// The meta-object of class C, created at most once for the process. The
// pointer is read without the lock first; only while it is null is the
// object-model lock taken, the pointer read again and, still null, the
// meta-object retrieved and published. The release store pairs with the
// acquire loads, so a thread that sees the pointer also sees the meta-object.
// The base's meta-object is retrieved under the same (re-entrant) lock first,
// so a first retrieval registers the whole chain, nearest base first. If the
// host throws, the guard is released, the pointer stays null and the next call
// tries again.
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

// The frame of Clone for class C: storage from the notification allocator,
// null when it has none (nothing else is done then), the copy built in it by
// `construct(storage)`, which returns the new object. If that throws, the
// storage goes back through the allocator's four-argument delete and the
// exception passes on.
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
