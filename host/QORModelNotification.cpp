/*
 * Implements the notification classes from the abstract base down to the attribute modification,
 * together with the allocator for entity notifications. Copies refer to the same object and
 * interface identifier as their source. The allocator counts its outcomes, and some constructors
 * call MaybeThrow so that a failure can be injected.
 */
#include "host/QORModelNotification.h"

#include "host/ObjectModelInternal.h"
#include "host/QORModifyAttribut.h"

#include <new>

QORModelNotification::QORModelNotification() = default;
QORModelNotification::QORModelNotification(const QORModelNotification& other) = default;
QORModelNotification::~QORModelNotification() = default;

QORModelEntityNotification::QORModelEntityNotification(QORBaseUnknown* object) : m_Object(object) {}

QORModelEntityNotification::QORModelEntityNotification(const QORModelEntityNotification& other)
    : QORModelNotification(other), m_Object(other.m_Object)
{
}

QORModelEntityNotification::~QORModelEntityNotification() = default;

QORBaseUnknown* QORModelEntityNotification::GetObject() const { return m_Object; }

// Being noexcept, it may return null: the new-expression then skips the constructor and yields
// null.
void* QORModelEntityNotification::operator new(std::size_t size, void*, void*, int) noexcept
{
    using namespace znv::hostimpl;
    // A requested failure is counted and returned just like real exhaustion, so callers cannot
    // tell them apart.
    if (TakeNullAllocation()) {
        Count(AllocatorEvent::NullAllocation);
        return nullptr;
    }
    // The nothrow form is needed because an exception leaving this noexcept function would end the
    // process.
    void* storage = ::operator new(size, std::nothrow);
    if (storage == nullptr) {
        Count(AllocatorEvent::NullAllocation);
        return nullptr;
    }
    Count(AllocatorEvent::Allocation);
    return storage;
}

// The language calls this form when a constructor throws inside a new-expression with the same
// extra arguments, for example from MaybeThrow in QORModifyAttribut. Its parameters must keep
// matching operator new, or that storage would leak.
void QORModelEntityNotification::operator delete(void* storage, void*, void*, int) noexcept
{
    if (storage == nullptr) return;
    znv::hostimpl::Count(znv::hostimpl::AllocatorEvent::PlacementDelete);
    ::operator delete(storage);
}

void QORModelEntityNotification::operator delete(void* storage) noexcept
{
    if (storage == nullptr) return;
    znv::hostimpl::Count(znv::hostimpl::AllocatorEvent::PlainDelete);
    ::operator delete(storage);
}

QORModify::QORModify(QORBaseUnknown* object, const GUID& interfaceId)
    : QORModelEntityNotification(object), m_InterfaceIID(interfaceId)
{
}

// Binds to the identifier that other refers to, not to other itself, so the copy does not depend
// on other staying alive.
QORModify::QORModify(const QORModify& other)
    : QORModelEntityNotification(other), m_InterfaceIID(other.m_InterfaceIID)
{
}

QORModify::~QORModify() = default;

const GUID& QORModify::GetInterfaceIID() const { return m_InterfaceIID; }

QORPathElement::QORPathElement(const QORBaseUnknown* object) : m_Object(object)
{
    znv::hostimpl::MaybeThrow(znv::hostimpl::HostCall::PathElementConstruct);
}

// Has no MaybeThrow, so passing a path by value adds no injected failure.
QORPathElement::QORPathElement(const QORPathElement& other) : m_Object(other.m_Object) {}

QORPathElement::~QORPathElement() = default;

QORModifyAttribut::QORModifyAttribut(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                     const GUID& interfaceId, QORAttributKind kind,
                                     QORPathElement path)
    : QORModify(object, interfaceId), m_Handle(handle), m_Kind(kind), m_Path(path)
{
    // Checked once every member is built, so that an injected failure also
    // unwinds the handle's reference.
    znv::hostimpl::MaybeThrow(znv::hostimpl::HostCall::ModifyAttributConstruct);
}

QORModifyAttribut::QORModifyAttribut(const QORModifyAttribut& other)
    : QORModify(other), m_Handle(other.m_Handle), m_Kind(other.m_Kind), m_Path(other.m_Path)
{
    znv::hostimpl::MaybeThrow(znv::hostimpl::HostCall::ModifyAttributCopy);
}

QORModifyAttribut::~QORModifyAttribut() = default;

QORMetaClass* QORModifyAttribut::MetaObject()
{
    return znv::hostimpl::BuiltinMetaObject(znv::hostimpl::BuiltinClass::ModifyAttribut);
}

// A derived class that does not override this reports QORModifyAttribut.
QORMetaClass* QORModifyAttribut::GetMetaObject() const { return MetaObject(); }

const char* QORModifyAttribut::IsA() const { return MetaObject()->ClassName(); }

int QORModifyAttribut::IsAKindOf(const char* className) const
{
    return MetaObject()->IsAKindOf(className);
}
