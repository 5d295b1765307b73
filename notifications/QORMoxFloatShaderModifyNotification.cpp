/*
 * Carries a change between two doubles, and also serves as the C++ and meta-class base of the
 * boolean and integer notifications. Those pass 0.0 for both values here and keep the real ones in
 * their own fields.
 */
#include "notifications/QORMoxFloatShaderModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxFloatShaderModifyNotification, QORMoxModifyParameterNotification)

QORMoxFloatShaderModifyNotification::QORMoxFloatShaderModifyNotification(const QORString& name,
                                                                         QORBaseUnknown* object,
                                                                         const GUID& interfaceId,
                                                                         const double& previous,
                                                                         const double& next)
    : QORMoxModifyParameterNotification(name, object, interfaceId), m_Previous(previous),
      m_Next(next)
{
}

// Boolean and integer notifications also come through here when built without a name.
QORMoxFloatShaderModifyNotification::QORMoxFloatShaderModifyNotification(QORBaseUnknown* object,
                                                                         QORBaseUnknown_var,
                                                                         const GUID& interfaceId,
                                                                         QORAttributKind)
    : QORMoxModifyParameterNotification(object, interfaceId), m_Previous(0.0), m_Next(0.0)
{
}

// Not virtual: a derived class with an accessor of the same name hides this one, and a call
// through a float pointer still lands here.
double QORMoxFloatShaderModifyNotification::GetPrevious() const { return m_Previous; }

double QORMoxFloatShaderModifyNotification::GetNext() const { return m_Next; }

QORModelNotification* QORMoxFloatShaderModifyNotification::Clone()
{
    // A derived class with its own values must override Clone, or its clone would be a plain float
    // notification.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxFloatShaderModifyNotification>(
        [this](void* at) {
            return ::new (at) QORMoxFloatShaderModifyNotification(
                GetName(), GetObject(), GetInterfaceIID(), m_Previous, m_Next);
        });
}
