/// \file
/// The notification base classes of the host object model.
#pragma once

#include "host/QORBaseUnknown.h"
#include "host/QORHostExport.h"
#include "host/QORPlatformTypes.h"

#include <cstddef>

/// A notification of a change of the model; copied through Clone.
class QORHOST_API QORModelNotification : public QORBaseUnknown {
public:
    QORModelNotification();
    /// A new object with one reference of its own.
    QORModelNotification(const QORModelNotification&);
    ~QORModelNotification() override;

    /// A new copy, owned by the caller, or null when no storage is available.
    virtual QORModelNotification* Clone() = 0;
};

/// A notification about one object of the model, allocated through the
/// notification allocator.
class QORHOST_API QORModelEntityNotification : public QORModelNotification {
public:
    /// The object is not owned: no reference is taken.
    explicit QORModelEntityNotification(QORBaseUnknown* object);
    /// The same object.
    QORModelEntityNotification(const QORModelEntityNotification&);
    ~QORModelEntityNotification() override;

    /// The object given at construction; no reference is taken.
    QORBaseUnknown* GetObject() const;

    /// The notification allocator: storage for one notification, or null when
    /// none is available. The three extra arguments are reserved for the
    /// application (owner, context, flags); this host ignores them.
    static void* operator new(std::size_t size, void* owner, void* context, int flags) noexcept;
    /// Frees storage of the allocator whose construction failed.
    static void operator delete(void* storage, void* owner, void* context, int flags) noexcept;
    /// Frees a notification at the end of its life (the deleting destructor).
    static void operator delete(void* storage) noexcept;

protected:
    QORBaseUnknown* m_Object; ///< the object, not owned
};

/// A modification of an object through one of its interfaces.
class QORHOST_API QORModify : public QORModelEntityNotification {
public:
    /// The identifier is kept by reference: it must outlive the notification
    /// and every copy of it.
    QORModify(QORBaseUnknown* object, const GUID& interfaceId);
    /// The same object and the same referenced identifier.
    QORModify(const QORModify&);
    ~QORModify() override;

    /// The identifier given at construction, the very object.
    const GUID& GetInterfaceIID() const;

protected:
    const GUID& m_InterfaceIID; ///< the identifier, kept by reference
};
