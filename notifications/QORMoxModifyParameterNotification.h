// A named notification under its own class: the base of every notification
// that carries a named value.
#pragma once

#include "notifications/QORMoxModifyNamedNotification.h"

class QORMOXSHADERS_API QORMoxModifyParameterNotification : public QORMoxModifyNamedNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxModifyParameterNotification)

public:
    QORMoxModifyParameterNotification(const QORString& name, QORBaseUnknown* object,
                                      const GUID& interfaceId);
    // The name is empty.
    QORMoxModifyParameterNotification(QORBaseUnknown* object, const GUID& interfaceId);

    // The same name and object, but the root class identifier as interface
    // identifier.
    QORModelNotification* Clone() override;
};
