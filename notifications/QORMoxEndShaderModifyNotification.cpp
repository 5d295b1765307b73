/*
 * Closes a shader modification by adding one dirty flag to the object, handle, interface
 * identifier and kind kept by the base. The C++ base and the registered meta-class base differ, so
 * a C++ cast to QORMoxModifyNotification works while IsAKindOf with that name gives 0.
 */
#include "notifications/QORMoxEndShaderModifyNotification.h"

// Registered directly under QORModifyAttribut: its meta-class chain skips
// QORMoxModifyNotification.
QORMOX_DEFINE_NOTIFICATION(QORMoxEndShaderModifyNotification, QORModifyAttribut)

QORMoxEndShaderModifyNotification::QORMoxEndShaderModifyNotification(QORBaseUnknown* object,
                                                                     QORBaseUnknown_var handle,
                                                                     const GUID& interfaceId,
                                                                     QORAttributKind kind,
                                                                     bool modelDirty)
    : QORMoxModifyNotification(object, handle, interfaceId, kind), m_ModelDirty(modelDirty)
{
}

QORModelNotification* QORMoxEndShaderModifyNotification::Clone()
{
    // The handle is passed by value, so the clone ends up with its own reference, independent of
    // the source's lifetime.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxEndShaderModifyNotification>(
        [this](void* at) {
            return ::new (at) QORMoxEndShaderModifyNotification(m_Object, m_Handle, m_InterfaceIID,
                                                                m_Kind, m_ModelDirty);
        });
}

bool QORMoxEndShaderModifyNotification::IsModelDirty() { return m_ModelDirty; }
