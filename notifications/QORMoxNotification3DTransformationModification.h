/// \class QORMoxNotification3DTransformationModification
/// The 3D transformation of an object changed from `previous` to `next`.
#pragma once

#include "host/QORMathTransformation.h"
#include "notifications/QORMoxNotificationModificationMapping.h"

class QORMOXSHADERS_API QORMoxNotification3DTransformationModification
    : public QORMoxNotificationModificationMapping {
    QORMOX_DECLARE_NOTIFICATION(QORMoxNotification3DTransformationModification)

public:
    /// The object held by `object` becomes the notification's object (the handle
    /// itself is not kept); the interface identifier is kept by reference; the
    /// two transformations are copied. The handle part is empty and the kind is 2.
    QORMoxNotification3DTransformationModification(const QORBaseUnknown_var& object,
                                                   const GUID& interfaceId,
                                                   const QORMathTransformation& previous,
                                                   const QORMathTransformation& next);
    /// The same copy as the copy constructor; the source is left unchanged.
    QORMoxNotification3DTransformationModification(
        QORMoxNotification3DTransformationModification&& other);

    /// A copy of the transformation before the change.
    QORMathTransformation GetPrevious() const;
    /// A copy of the transformation after the change.
    QORMathTransformation GetNext() const;

    /// The same object, interface identifier and transformations.
    QORMoxNotification3DTransformationModification* Clone() override;

private:
    QORMathTransformation m_Previous;
    QORMathTransformation m_Next;
};
