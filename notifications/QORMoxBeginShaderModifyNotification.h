/// \class QORMoxBeginShaderModifyNotification
/// The beginning of a modification of a shader.
#pragma once

#include "notifications/QORMoxModifyNotification.h"

class QORMOXSHADERS_API QORMoxBeginShaderModifyNotification : public QORMoxModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxBeginShaderModifyNotification)

public:
    /// Keeps the handle (its own reference) and the kind it is given.
    QORMoxBeginShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                        const GUID& interfaceId, QORAttributKind kind);

    /// The same object, handle target, identifier object and kind.
    QORModelNotification* Clone() override;
};
