/*
 * Passes its arguments to the host's attribute modification, adding an empty path and no fields.
 */
#include "notifications/QORMoxModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxModifyNotification, QORModifyAttribut)

QORMoxModifyNotification::QORMoxModifyNotification(QORBaseUnknown* object,
                                                   QORBaseUnknown_var handle,
                                                   const GUID& interfaceId, QORAttributKind kind)
    : QORModifyAttribut(object, handle, interfaceId, kind, QORPathElement(nullptr))
{
}

QORModelNotification* QORMoxModifyNotification::Clone()
{
    // Builds exactly this class, so a derived class that does not override Clone would lose its
    // type and extra fields.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxModifyNotification>([this](void* at) {
        return ::new (at) QORMoxModifyNotification(m_Object, m_Handle, m_InterfaceIID, m_Kind);
    });
}
