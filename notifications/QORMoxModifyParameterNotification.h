/// \class QORMoxModifyParameterNotification
/// A named notification under its own class: the base of every notification
/// that carries a named value.
#pragma once

#include "notifications/QORMoxModifyNamedNotification.h"

class QORMOXSHADERS_API QORMoxModifyParameterNotification : public QORMoxModifyNamedNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxModifyParameterNotification)

public:
    /// Stores a copy of `name`, the modified object (not owned; no reference is
    /// taken) and the interface identifier (kept by reference), with an empty
    /// handle and the attribute kind 2.
    QORMoxModifyParameterNotification(const QORString& name, QORBaseUnknown* object,
                                      const GUID& interfaceId);
    /// The name is empty.
    QORMoxModifyParameterNotification(QORBaseUnknown* object, const GUID& interfaceId);

    /// The same name and object, but the root class identifier as interface
    /// identifier.
    QORModelNotification* Clone() override;
};
