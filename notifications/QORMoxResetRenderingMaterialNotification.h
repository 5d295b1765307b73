/// \class QORMoxResetRenderingMaterialNotification
/// The reset of the rendering material; refers to no object.
#pragma once

#include "notifications/QORMoxModifyNotification.h"

class QORMOXSHADERS_API QORMoxResetRenderingMaterialNotification : public QORMoxModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxResetRenderingMaterialNotification)

public:
    /// A null object, an empty handle, the root class identifier, kind 2.
    QORMoxResetRenderingMaterialNotification();

    /// A new reset notification; nothing is read from this one.
    QORModelNotification* Clone() override;
};
