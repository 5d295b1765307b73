#include "notifications/QORMoxNotificationModificationMapping.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxNotificationModificationMapping, QORMoxModifyNotification)

QORMoxNotificationModificationMapping::QORMoxNotificationModificationMapping(
    const QORBaseUnknown_var& object, const GUID& interfaceId)
    : QORMoxModifyNotification(object, QORBaseUnknown_var(), interfaceId, QORAttributModified)
{
}

QORMoxNotificationModificationMapping* QORMoxNotificationModificationMapping::Clone()
{
    return QORMoxNotificationPattern::CloneInFrame<QORMoxNotificationModificationMapping>(
        [this](void* at) {
            // The temporary handle holds a reference on the object while the
            // copy is built and gives it back before Clone returns.
            return ::new (at) QORMoxNotificationModificationMapping(QORBaseUnknown_var(GetObject()),
                                                                    GetInterfaceIID());
        });
}
