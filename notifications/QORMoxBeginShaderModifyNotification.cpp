/*
 * Defines a notification whose C++ base differs from its registered one, and lets it duplicate
 * itself through the shared clone pattern.
 */
#include "notifications/QORMoxBeginShaderModifyNotification.h"

// Registered directly under QORModifyAttribut: its meta-class chain skips
// QORMoxModifyNotification.
QORMOX_DEFINE_NOTIFICATION(QORMoxBeginShaderModifyNotification, QORModifyAttribut)

QORMoxBeginShaderModifyNotification::QORMoxBeginShaderModifyNotification(QORBaseUnknown* object,
                                                                         QORBaseUnknown_var handle,
                                                                         const GUID& interfaceId,
                                                                         QORAttributKind kind)
    : QORMoxModifyNotification(object, handle, interfaceId, kind)
{
}

QORModelNotification* QORMoxBeginShaderModifyNotification::Clone()
{
    return QORMoxNotificationPattern::CloneInFrame<QORMoxBeginShaderModifyNotification>(
        [this](void* at) {
            // Builds the duplicate from this object's four values in the storage passed as `at`;
            // the global placement form bypasses any operator new declared by the class or its
            // bases.
            return ::new (at)
                QORMoxBeginShaderModifyNotification(m_Object, m_Handle, m_InterfaceIID, m_Kind);
        });
}
