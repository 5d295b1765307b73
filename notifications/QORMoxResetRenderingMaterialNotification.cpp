/*
 * Implements a notification that adds no data of its own: the constructor hands fixed values to
 * the base class, so Clone simply constructs another one in the memory CloneInFrame supplies, with
 * a lambda that captures nothing.
 */
#include "notifications/QORMoxResetRenderingMaterialNotification.h"

// Registered directly under QORModifyAttribut: its meta-class chain skips
// QORMoxModifyNotification.
QORMOX_DEFINE_NOTIFICATION(QORMoxResetRenderingMaterialNotification, QORModifyAttribut)

QORMoxResetRenderingMaterialNotification::QORMoxResetRenderingMaterialNotification()
    : QORMoxModifyNotification(nullptr, QORBaseUnknown_var(), QORBaseUnknown::ClassId(),
                               QORAttributModified)
{
}

QORModelNotification* QORMoxResetRenderingMaterialNotification::Clone()
{
    return QORMoxNotificationPattern::CloneInFrame<QORMoxResetRenderingMaterialNotification>(
        [](void* at) { return ::new (at) QORMoxResetRenderingMaterialNotification(); });
}
