/// \class QORMoxIntegralShaderModifyNotification
/// A named shader parameter of type int (32-bit, signed) changed from
/// `previous` to `next`.
/// Seen as a float notification it has both values 0.0: its own two values
/// follow those of its float part.
#pragma once

#include "notifications/QORMoxFloatShaderModifyNotification.h"

static_assert(sizeof(int) == 4, "the integral values are 32-bit");

class QORMOXSHADERS_API QORMoxIntegralShaderModifyNotification
    : public QORMoxFloatShaderModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxIntegralShaderModifyNotification)

public:
    /// Stores the parameter's name, the modified object (not owned; no reference
    /// is taken), the interface identifier (kept by reference: it must outlive
    /// the notification, its copies and its clones) and the two values, with an
    /// empty handle and the attribute kind 2.
    QORMoxIntegralShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                           const GUID& interfaceId, const int& previous,
                                           const int& next);
    /// An empty name and both values 0. `handle` and `kind` are accepted and
    /// not used: the handle stays empty and the kind is 2.
    QORMoxIntegralShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                           const GUID& interfaceId, QORAttributKind kind);

    /// The value before the change. Hides the float accessor, which reads 0.0.
    int GetPrevious() const;
    /// The value after the change. Hides the float accessor, which reads 0.0.
    int GetNext() const;

    /// The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    int m_Previous;
    int m_Next;
};
