/// \class QORMoxNotificationTopologyModification
/// The topology of an object changed: the object before and after, and the
/// identifier of the interface of its sub-components.
#pragma once

#include "notifications/QORMoxModifyParameterNotification.h"

class QORMOXSHADERS_API QORMoxNotificationTopologyModification
    : public QORMoxModifyParameterNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxNotificationTopologyModification)

public:
    /// The object held by `object` becomes the notification's object (the
    /// handle itself is not kept). `previous` and `next` are copied, each copy
    /// holding its own reference. `subComponentsId` is kept by reference: it
    /// must outlive the notification, its copies and its clones.
    QORMoxNotificationTopologyModification(const QORString& name, const QORBaseUnknown_var& object,
                                           const GUID& interfaceId,
                                           const QORBaseUnknown_var& previous,
                                           const QORBaseUnknown_var& next,
                                           const GUID& subComponentsId);
    /// The same copy as the copy constructor; the source is left unchanged.
    QORMoxNotificationTopologyModification(QORMoxNotificationTopologyModification&& other);

    /// A copy of the handle on the object before the change, taking one more
    /// reference; empty when it was given empty.
    QORBaseUnknown_var GetPrevious() const;
    /// A copy of the handle on the object after the change, taking one more
    /// reference; empty when it was given empty.
    QORBaseUnknown_var GetNext() const;
    /// The very identifier given to the constructor.
    const GUID& GetSubComponentsIID() const;

    /// The same name, object, interface identifier, handle targets and
    /// sub-components identifier object.
    QORMoxNotificationTopologyModification* Clone() override;

private:
    QORBaseUnknown_var m_Previous;
    QORBaseUnknown_var m_Next;
    const GUID& m_SubComponentsIID;
};
