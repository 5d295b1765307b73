/// \class QORMoxEndShaderModifyNotification
/// The end of a modification of a shader, telling whether the model is dirty.
#pragma once

#include "notifications/QORMoxModifyNotification.h"

class QORMOXSHADERS_API QORMoxEndShaderModifyNotification : public QORMoxModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxEndShaderModifyNotification)

public:
    /// Keeps the handle (its own reference) and the kind it is given.
    QORMoxEndShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                      const GUID& interfaceId, QORAttributKind kind,
                                      bool modelDirty);

    /// The same object, handle target, identifier object, kind and flag.
    QORModelNotification* Clone() override;
    /// The flag given at construction. Not const: the platform's signature.
    virtual bool IsModelDirty();

private:
    bool m_ModelDirty;
};
