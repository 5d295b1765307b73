/*
 * Adds no state to the named notification, only a class identity of its own, so that IsAKindOf can
 * tell parameter changes from other named ones. Its meta-class chain runs through the named
 * notification to the general one.
 */
#include "notifications/QORMoxModifyParameterNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxModifyParameterNotification, QORMoxModifyNamedNotification)

QORMoxModifyParameterNotification::QORMoxModifyParameterNotification(const QORString& name,
                                                                     QORBaseUnknown* object,
                                                                     const GUID& interfaceId)
    : QORMoxModifyNamedNotification(name, object, interfaceId)
{
}

QORMoxModifyParameterNotification::QORMoxModifyParameterNotification(QORBaseUnknown* object,
                                                                     const GUID& interfaceId)
    : QORMoxModifyNamedNotification(object, interfaceId)
{
}

QORModelNotification* QORMoxModifyParameterNotification::Clone()
{
    // Without this override a clone would come back as a plain named notification.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxModifyParameterNotification>(
        [this](void* at) {
            return ::new (at) QORMoxModifyParameterNotification(GetName(), GetObject(),
                                                                QORBaseUnknown::ClassId());
        });
}
