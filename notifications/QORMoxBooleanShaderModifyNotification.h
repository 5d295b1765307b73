/// \class QORMoxBooleanShaderModifyNotification
/// A named shader parameter of type bool changed from `previous` to `next`.
/// Seen as a float notification it has both values 0.0: its own two values
/// follow those of its float part.
#pragma once

#include "notifications/QORMoxFloatShaderModifyNotification.h"

class QORMOXSHADERS_API QORMoxBooleanShaderModifyNotification
    : public QORMoxFloatShaderModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxBooleanShaderModifyNotification)

public:
    /// Stores the parameter's name, the modified object (not owned; no reference
    /// is taken), the interface identifier (kept by reference: it must outlive
    /// the notification, its copies and its clones) and the two values, with an
    /// empty handle and the attribute kind 2.
    QORMoxBooleanShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                          const GUID& interfaceId, const bool& previous,
                                          const bool& next);
    /// An empty name and both values false. `handle` and `kind` are accepted and
    /// not used: the handle stays empty and the kind is 2.
    QORMoxBooleanShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                          const GUID& interfaceId, QORAttributKind kind);

    /// The value before the change. Hides the float accessor, which reads 0.0.
    bool GetPrevious() const;
    /// The value after the change. Hides the float accessor, which reads 0.0.
    bool GetNext() const;

    /// The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    bool m_Previous;
    bool m_Next;
};
