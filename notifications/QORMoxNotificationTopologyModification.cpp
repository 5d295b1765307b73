/*
 * Carries an object's topology before and after a change to whoever receives the notification. The
 * name, object and interface identifier go to the base class; the two handles and the
 * sub-components identifier are held here. Clone hands CloneInFrame a lambda that constructs the
 * copy in the memory it is given.
 */
#include "notifications/QORMoxNotificationTopologyModification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxNotificationTopologyModification,
                           QORMoxModifyParameterNotification)

QORMoxNotificationTopologyModification::QORMoxNotificationTopologyModification(
    const QORString& name, const QORBaseUnknown_var& object, const GUID& interfaceId,
    const QORBaseUnknown_var& previous, const QORBaseUnknown_var& next, const GUID& subComponentsId)
    : QORMoxModifyParameterNotification(name, object, interfaceId), m_Previous(previous),
      m_Next(next), m_SubComponentsIID(subComponentsId)
{
}

// Delegates to the copy constructor, so the source's two handles keep their references.
QORMoxNotificationTopologyModification::QORMoxNotificationTopologyModification(
    QORMoxNotificationTopologyModification&& other)
    : QORMoxNotificationTopologyModification(
          static_cast<const QORMoxNotificationTopologyModification&>(other))
{
}

QORBaseUnknown_var QORMoxNotificationTopologyModification::GetPrevious() const
{
    return m_Previous;
}

QORBaseUnknown_var QORMoxNotificationTopologyModification::GetNext() const { return m_Next; }

const GUID& QORMoxNotificationTopologyModification::GetSubComponentsIID() const
{
    return m_SubComponentsIID;
}

QORMoxNotificationTopologyModification* QORMoxNotificationTopologyModification::Clone()
{
    // m_SubComponentsIID is itself a reference, so the clone binds to the caller's GUID and not to
    // a member of this notification.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxNotificationTopologyModification>(
        [this](void* at) {
            // The temporary handle holds a reference on the object while the
            // copy is built and gives it back before Clone returns.
            return ::new (at) QORMoxNotificationTopologyModification(
                GetName(), QORBaseUnknown_var(GetObject()), GetInterfaceIID(), m_Previous, m_Next,
                m_SubComponentsIID);
        });
}
