// A named shader parameter of type double changed from `previous` to `next`.
#pragma once

#include "notifications/QORMoxModifyParameterNotification.h"

class QORMOXSHADERS_API QORMoxFloatShaderModifyNotification
    : public QORMoxModifyParameterNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxFloatShaderModifyNotification)

public:
    QORMoxFloatShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                        const GUID& interfaceId, const double& previous,
                                        const double& next);
    // An empty name and both values 0.0. `handle` and `kind` are accepted and
    // not used: the handle stays empty and the kind is 2.
    QORMoxFloatShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                        const GUID& interfaceId, QORAttributKind kind);

    double GetPrevious() const;
    double GetNext() const;

    // The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    double m_Previous;
    double m_Next;
};
