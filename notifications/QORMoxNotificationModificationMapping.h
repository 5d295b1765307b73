/// \class QORMoxNotificationModificationMapping
/// The mapping of an object changed.
#pragma once

#include "notifications/QORMoxModifyNotification.h"

class QORMOXSHADERS_API QORMoxNotificationModificationMapping : public QORMoxModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxNotificationModificationMapping)

public:
    /// The object held by `object` becomes the notification's object (the
    /// handle itself is not kept); the handle part is empty and the kind is 2.
    QORMoxNotificationModificationMapping(const QORBaseUnknown_var& object,
                                          const GUID& interfaceId);

    /// The same object and interface identifier.
    QORMoxNotificationModificationMapping* Clone() override;
};
