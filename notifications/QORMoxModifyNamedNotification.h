/// \class QORMoxModifyNamedNotification
/// A modification notification with a name. It and every notification derived
/// from it have an empty handle and the attribute kind 2.
#pragma once

#include "host/QORString.h"
#include "notifications/QORMoxModifyNotification.h"

class QORMOXSHADERS_API QORMoxModifyNamedNotification : public QORMoxModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxModifyNamedNotification)

public:
    /// Stores a copy of `name`, the modified object (not owned; no reference is
    /// taken) and the interface identifier (kept by reference), with an empty
    /// handle and the attribute kind 2.
    QORMoxModifyNamedNotification(const QORString& name, QORBaseUnknown* object,
                                  const GUID& interfaceId);
    /// The name is empty.
    QORMoxModifyNamedNotification(QORBaseUnknown* object, const GUID& interfaceId);

    /// A copy of the name; empty when none was given.
    QORString GetName() const;

    /// The same name and object, but the root class identifier as interface
    /// identifier.
    QORModelNotification* Clone() override;

private:
    QORString m_Name;
};
