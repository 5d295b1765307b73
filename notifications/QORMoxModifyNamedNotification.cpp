/*
 * Adds a name to the modification notification and fixes the handle and kind for the classes below
 * it, whose constructors therefore have no way to pass either on.
 */
#include "notifications/QORMoxModifyNamedNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxModifyNamedNotification, QORMoxModifyNotification)

QORMoxModifyNamedNotification::QORMoxModifyNamedNotification(const QORString& name,
                                                             QORBaseUnknown* object,
                                                             const GUID& interfaceId)
    : QORMoxModifyNotification(object, QORBaseUnknown_var(), interfaceId, QORAttributModified),
      m_Name(name)
{
}

QORMoxModifyNamedNotification::QORMoxModifyNamedNotification(QORBaseUnknown* object,
                                                             const GUID& interfaceId)
    : QORMoxModifyNotification(object, QORBaseUnknown_var(), interfaceId, QORAttributModified),
      m_Name()
{
}

QORString QORMoxModifyNamedNotification::GetName() const { return m_Name; }

QORModelNotification* QORMoxModifyNamedNotification::Clone()
{
    // The clone does not carry over this notification's interface identifier; the derived classes
    // that hold values override Clone and pass GetInterfaceIID() instead.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxModifyNamedNotification>([this](void* at) {
        return ::new (at)
            QORMoxModifyNamedNotification(m_Name, GetObject(), QORBaseUnknown::ClassId());
    });
}
