/// \file
/// The root of the host object model: reference counting, interface queries
/// and run-time class description, and the handle that owns one reference.
#pragma once

#include "host/QORHostExport.h"
#include "host/QORPlatformTypes.h"

#include <atomic>

class QORMetaClass;
class QORSysChangeComponentStateContext;

/// The first seven operations of every object, in a base of their own: the
/// Microsoft ABI gives all overloads of one name adjacent slots, so the two
/// QueryInterface overloads must come from different classes for the query by
/// identifier to keep slot 0 and the query by class name slot 7 on every ABI.
class QORHOST_API QORDispatchSlots {
public:
    /// Slot 0: the interface query by identifier.
    virtual HRESULT QueryInterface(const GUID& interfaceId, void** result) = 0;
    /// Slot 1: takes a reference.
    virtual ULONG AddRef() = 0;
    /// Slot 2: gives a reference back.
    virtual ULONG Release() = 0;
    /// Slot 3: automation.
    virtual HRESULT GetTypeInfoCount(unsigned int* count) = 0;
    /// Slot 4: automation.
    virtual HRESULT GetTypeInfo(unsigned int index, ULONG locale, ITypeInfo** info) = 0;
    /// Slot 5: automation.
    virtual HRESULT GetIDsOfNames(const GUID& interfaceId, wchar_t** names, unsigned int count,
                                  ULONG locale, LONG* memberIds) = 0;
    /// Slot 6: automation.
    virtual HRESULT Invoke(LONG memberId, const GUID& interfaceId, ULONG locale,
                           unsigned short flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, unsigned int* argumentError) = 0;

protected:
    /// Only derived classes construct, copy or assign the slots.
    QORDispatchSlots() = default;
    /// Copies nothing: the slots hold no data.
    QORDispatchSlots(const QORDispatchSlots&) = default;
    /// Assigns nothing: the slots hold no data.
    QORDispatchSlots& operator=(const QORDispatchSlots&) = default;
    /// Objects are destroyed through QORBaseUnknown's virtual destructor.
    ~QORDispatchSlots() = default;
};

/// The root of every object of the host model: an atomic reference count
/// (a new object holds one reference, its creator's; the last Release()
/// deletes it), interface queries and the run-time class description.
class QORHOST_API QORBaseUnknown : public QORDispatchSlots {
public:
    /// The life stages a component goes through; only passed on by this model.
    enum ComponentState {
        ComponentCreated = 0,
        ComponentActive = 1,
        ComponentDeactivated = 2,
        ComponentDeleted = 3
    };

    /// The root class identifier, also the default interface identifier.
    static const GUID& ClassId();
    /// The root class name.
    static const char* ClassName();
    /// The root meta-object; its base is null.
    static QORMetaClass* MetaObject();

    // The virtual operations below are in the platform's slot order; derived
    // classes override some of them but never add one in between.

    /// Answers S_OK, with one more reference, for the root identifier and for
    /// the identifier of every class of the object's meta-class chain;
    /// E_NOINTERFACE (and a null result) for any other, E_POINTER for no result.
    HRESULT QueryInterface(const GUID& interfaceId, void** result) override;
    /// Takes a reference; returns the count after it.
    ULONG AddRef() override;
    /// Deletes the object when the last reference goes.
    ULONG Release() override;
    /// Automation is not offered: no type information, E_NOTIMPL for the rest.
    HRESULT GetTypeInfoCount(unsigned int* count) override;
    /// E_NOTIMPL.
    HRESULT GetTypeInfo(unsigned int index, ULONG locale, ITypeInfo** info) override;
    /// E_NOTIMPL.
    HRESULT GetIDsOfNames(const GUID& interfaceId, wchar_t** names, unsigned int count,
                          ULONG locale, LONG* memberIds) override;
    /// E_NOTIMPL.
    HRESULT Invoke(LONG memberId, const GUID& interfaceId, ULONG locale, unsigned short flags,
                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   unsigned int* argumentError) override;
    /// This object when it is a kind of the named class, else null; the
    /// pointer takes no reference.
    virtual QORBaseUnknown* QueryInterface(const char* className) const;
    virtual ~QORBaseUnknown();
    /// The meta-object of the object's class.
    virtual QORMetaClass* GetMetaObject() const;
    /// The name of the object's class.
    virtual const char* IsA() const;
    /// Non-zero when the object's class, or one up its meta-class chain, has
    /// that name; 0 for null.
    virtual int IsAKindOf(const char* className) const;
    /// An object is its own implementation, never null, equal only to itself.
    virtual QORBaseUnknown* GetImpl(int) const;
    /// 0.
    virtual int IsNull() const;
    /// Non-zero only for this very object.
    virtual int IsEqual(const QORBaseUnknown* other) const;
    /// Accepted and ignored: S_OK.
    virtual HRESULT ChangeComponentState(ComponentState from, ComponentState to,
                                         const QORSysChangeComponentStateContext* context);

protected:
    /// A new object holds one reference, its creator's.
    QORBaseUnknown();
    /// A copy is a new object: it starts with one reference of its own.
    QORBaseUnknown(const QORBaseUnknown&);
    QORBaseUnknown& operator=(const QORBaseUnknown&) = delete;

private:
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4251) // a private member needs no DLL interface
#endif
    std::atomic<ULONG> m_RefCount;
#if defined(_MSC_VER)
#pragma warning(pop)
#endif
};

/// A handle that owns one reference to an object (or holds none when empty).
class QORHOST_API QORBaseUnknown_var {
public:
    QORBaseUnknown_var() noexcept;
    /// Takes a reference on a non-null object.
    QORBaseUnknown_var(QORBaseUnknown* object);
    /// Takes a further reference on the target.
    QORBaseUnknown_var(const QORBaseUnknown_var& other);
    /// Takes a reference on the new target before giving the old one back.
    QORBaseUnknown_var& operator=(const QORBaseUnknown_var& other);
    /// Takes a reference on a non-null `object` before giving the old one back.
    QORBaseUnknown_var& operator=(QORBaseUnknown* object);
    /// Gives the reference back and clears the handle.
    ~QORBaseUnknown_var();

    /// The target, or null; no reference is taken.
    operator QORBaseUnknown*() const noexcept { return m_Pointer; }
    /// The target; no reference is taken.
    QORBaseUnknown* operator->() const noexcept { return m_Pointer; }

private:
    QORBaseUnknown* m_Pointer;
};
