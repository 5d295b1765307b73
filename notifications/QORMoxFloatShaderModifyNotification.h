/// \class QORMoxFloatShaderModifyNotification
/// A named shader parameter of type double changed from `previous` to `next`.
#pragma once

#include "notifications/QORMoxModifyParameterNotification.h"

class QORMOXSHADERS_API QORMoxFloatShaderModifyNotification
    : public QORMoxModifyParameterNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxFloatShaderModifyNotification)

public:
    /// Stores the parameter's name, the modified object (not owned; no reference
    /// is taken), the interface identifier (kept by reference: it must outlive
    /// the notification, its copies and its clones) and the two values, with an
    /// empty handle and the attribute kind 2.
    QORMoxFloatShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                        const GUID& interfaceId, const double& previous,
                                        const double& next);
    /// An empty name and both values 0.0. `handle` and `kind` are accepted and
    /// not used: the handle stays empty and the kind is 2.
    QORMoxFloatShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                        const GUID& interfaceId, QORAttributKind kind);

    /// A copy of the value before the change.
    double GetPrevious() const;
    /// A copy of the value after the change.
    double GetNext() const;

    /// The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    double m_Previous;
    double m_Next;
};
