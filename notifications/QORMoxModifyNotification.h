/// \class QORMoxModifyNotification
/// The root of the rendering modification notifications: the modified object,
/// the interface it was modified through, a handle and an attribute kind.
/// Every notification class also has the members of the class pattern
/// (QORMOX_DECLARE_NOTIFICATION) and never changes after construction.
#pragma once

#include "host/QORModifyAttribut.h"
#include "notifications/QORMoxNotificationPattern.h"

class QORMOXSHADERS_API QORMoxModifyNotification : public QORModifyAttribut {
    QORMOX_DECLARE_NOTIFICATION(QORMoxModifyNotification)

public:
    /// The notification keeps its own reference through a copy of `handle`;
    /// its path is empty.
    QORMoxModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                             const GUID& interfaceId, QORAttributKind kind);

    /// The same object, handle target, identifier object and kind.
    QORModelNotification* Clone() override;
};
