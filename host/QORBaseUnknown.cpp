/*
 * Implements the reference count, the identity queries and the declined automation calls of the
 * root object, and the handle that owns one reference. Queries by identifier or by name go through
 * the virtual GetMetaObject(), so a class that overrides it changes their answers. Release()
 * deletes the object when the count reaches 0, so a counted object must come from new. A handle
 * adds its own reference and does not take over the creator's: a handle built on a new object
 * makes the count 2, and the creator still owes one Release().
 */
#include "host/QORBaseUnknown.h"

#include "host/ObjectModelInternal.h"
#include "host/QORMetaClass.h"

namespace {
constexpr GUID kRootClassId = znv::hostimpl::ClassIdFromName("QORBaseUnknown");
}

const GUID& QORBaseUnknown::ClassId() { return kRootClassId; }

const char* QORBaseUnknown::ClassName() { return MetaObject()->ClassName(); }

QORMetaClass* QORBaseUnknown::MetaObject()
{
    return znv::hostimpl::BuiltinMetaObject(znv::hostimpl::BuiltinClass::BaseUnknown);
}

QORBaseUnknown::QORBaseUnknown() : m_RefCount(1) {}

QORBaseUnknown::QORBaseUnknown(const QORBaseUnknown&) : m_RefCount(1) {}

QORBaseUnknown::~QORBaseUnknown() = default;

HRESULT QORBaseUnknown::QueryInterface(const GUID& interfaceId, void** result)
{
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    // Tested apart from the chain, so the root identifier is answered even if GetMetaObject()
    // returns null.
    bool known = interfaceId == ClassId();
    for (const QORMetaClass* meta = GetMetaObject(); meta != nullptr && !known;
         meta = meta->GetBaseMetaObject())
        known = interfaceId == meta->ClassId();
    if (!known) return E_NOINTERFACE;
    // This reference belongs to the caller, who gives it back with Release().
    AddRef();
    *result = this;
    return S_OK;
}

// Relaxed order is enough because the caller already holds a reference that keeps the object
// alive. fetch_add returns the old count, hence the + 1.
ULONG QORBaseUnknown::AddRef() { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG QORBaseUnknown::Release()
{
    // acq_rel: the deleting thread sees every write made before the other
    // threads let go of the object.
    const ULONG remaining = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) delete this;
    // Uses the local copy, since the member is gone once the object has been deleted.
    return remaining;
}

HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count)
{
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT QORBaseUnknown::GetTypeInfo(unsigned int, ULONG, ITypeInfo** info)
{
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetIDsOfNames(const GUID&, wchar_t**, unsigned int, ULONG, LONG*)
{
    return E_NOTIMPL;
}

HRESULT QORBaseUnknown::Invoke(LONG, const GUID&, ULONG, unsigned short, DISPPARAMS*, VARIANT*,
                               EXCEPINFO*, unsigned int*)
{
    return E_NOTIMPL;
}

QORBaseUnknown* QORBaseUnknown::QueryInterface(const char* className) const
{
    return IsAKindOf(className) ? const_cast<QORBaseUnknown*>(this) : nullptr;
}

QORMetaClass* QORBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* QORBaseUnknown::IsA() const
{
    const QORMetaClass* meta = GetMetaObject();
    return meta != nullptr ? meta->ClassName() : nullptr;
}

int QORBaseUnknown::IsAKindOf(const char* className) const
{
    const QORMetaClass* meta = GetMetaObject();
    return meta != nullptr ? meta->IsAKindOf(className) : 0;
}

QORBaseUnknown* QORBaseUnknown::GetImpl(int) const { return const_cast<QORBaseUnknown*>(this); }

int QORBaseUnknown::IsNull() const { return 0; }

int QORBaseUnknown::IsEqual(const QORBaseUnknown* other) const { return other == this ? 1 : 0; }

HRESULT QORBaseUnknown::ChangeComponentState(ComponentState, ComponentState,
                                             const QORSysChangeComponentStateContext*)
{
    return S_OK;
}

QORBaseUnknown_var::QORBaseUnknown_var() noexcept : m_Pointer(nullptr) {}

QORBaseUnknown_var::QORBaseUnknown_var(QORBaseUnknown* object) : m_Pointer(object)
{
    if (m_Pointer != nullptr) m_Pointer->AddRef();
}

QORBaseUnknown_var::QORBaseUnknown_var(const QORBaseUnknown_var& other)
    : QORBaseUnknown_var(other.m_Pointer)
{
}

QORBaseUnknown_var& QORBaseUnknown_var::operator=(const QORBaseUnknown_var& other)
{
    // Passing the raw pointer picks the other overload, which does the counting, so this does not
    // call itself.
    return *this = other.m_Pointer;
}

QORBaseUnknown_var& QORBaseUnknown_var::operator=(QORBaseUnknown* object)
{
    // The new reference first, so that assigning a handle its own target
    // never lets the target go.
    if (object != nullptr) object->AddRef();
    QORBaseUnknown* previous = m_Pointer;
    m_Pointer = object;
    // Released last, when the handle already holds its new target, because this call may run a
    // destructor that reaches the handle again.
    if (previous != nullptr) previous->Release();
    return *this;
}

QORBaseUnknown_var::~QORBaseUnknown_var()
{
    // Cleared before the release for the same reason: a destructor that comes back to this handle
    // finds null.
    QORBaseUnknown* previous = m_Pointer;
    m_Pointer = nullptr;
    if (previous != nullptr) previous->Release();
}
