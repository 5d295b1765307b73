/*
 * Carries the transformations before and after a change on top of the mapping notification, which
 * holds the object and interface identifier. Both are stored and returned by copy.
 */
#include "notifications/QORMoxNotification3DTransformationModification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxNotification3DTransformationModification,
                           QORMoxNotificationModificationMapping)

QORMoxNotification3DTransformationModification::QORMoxNotification3DTransformationModification(
    const QORBaseUnknown_var& object, const GUID& interfaceId,
    const QORMathTransformation& previous, const QORMathTransformation& next)
    : QORMoxNotificationModificationMapping(object, interfaceId), m_Previous(previous), m_Next(next)
{
}

// Delegates to the copy constructor, so the source keeps its object and transformations. Declaring
// a move constructor also deletes the implicit copy assignment.
QORMoxNotification3DTransformationModification::QORMoxNotification3DTransformationModification(
    QORMoxNotification3DTransformationModification&& other)
    : QORMoxNotification3DTransformationModification(
          static_cast<const QORMoxNotification3DTransformationModification&>(other))
{
}

QORMathTransformation QORMoxNotification3DTransformationModification::GetPrevious() const
{
    return m_Previous;
}

QORMathTransformation QORMoxNotification3DTransformationModification::GetNext() const
{
    return m_Next;
}

QORMoxNotification3DTransformationModification*
QORMoxNotification3DTransformationModification::Clone()
{
    // Each override returns its own class, so a caller holding this type needs no cast;
    // CloneInFrame gives null when storage runs out.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxNotification3DTransformationModification>(
        [this](void* at) {
            // The temporary handle holds a reference on the object while the
            // copy is built and gives it back before Clone returns.
            return ::new (at) QORMoxNotification3DTransformationModification(
                QORBaseUnknown_var(GetObject()), GetInterfaceIID(), m_Previous, m_Next);
        });
}
