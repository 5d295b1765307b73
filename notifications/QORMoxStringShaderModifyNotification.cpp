/*
 * Carries the old and new text of a shader parameter. The base class keeps the name, object and
 * interface identifier, while the two strings live here and are handed out by value. Clone
 * rebuilds the notification from those five values through the first constructor.
 */
#include "notifications/QORMoxStringShaderModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxStringShaderModifyNotification, QORMoxModifyParameterNotification)

QORMoxStringShaderModifyNotification::QORMoxStringShaderModifyNotification(
    const QORString& name, QORBaseUnknown* object, const GUID& interfaceId,
    const QORUnicodeString& previous, const QORUnicodeString& next)
    : QORMoxModifyParameterNotification(name, object, interfaceId), m_Previous(previous),
      m_Next(next)
{
}

QORMoxStringShaderModifyNotification::QORMoxStringShaderModifyNotification(QORBaseUnknown* object,
                                                                           QORBaseUnknown_var,
                                                                           const GUID& interfaceId,
                                                                           QORAttributKind)
    : QORMoxModifyParameterNotification(object, interfaceId), m_Previous(), m_Next()
{
}

QORUnicodeString QORMoxStringShaderModifyNotification::GetPrevious() const { return m_Previous; }

QORUnicodeString QORMoxStringShaderModifyNotification::GetNext() const { return m_Next; }

QORModelNotification* QORMoxStringShaderModifyNotification::Clone()
{
    return QORMoxNotificationPattern::CloneInFrame<QORMoxStringShaderModifyNotification>(
        [this](void* at) {
            // The clone gets strings of its own but the same unowned object pointer, so a clone
            // that outlives this notification still depends on the object's lifetime.
            return ::new (at) QORMoxStringShaderModifyNotification(
                GetName(), GetObject(), GetInterfaceIID(), m_Previous, m_Next);
        });
}
