/// \class QORMoxStringShaderModifyNotification
/// A named shader text parameter changed from `previous` to `next`.
#pragma once

#include "host/QORUnicodeString.h"
#include "notifications/QORMoxModifyParameterNotification.h"

class QORMOXSHADERS_API QORMoxStringShaderModifyNotification
    : public QORMoxModifyParameterNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxStringShaderModifyNotification)

public:
    /// Stores the parameter's name, the modified object (not owned; no reference
    /// is taken), the interface identifier (kept by reference: it must outlive
    /// the notification, its copies and its clones) and the two values, with an
    /// empty handle and the attribute kind 2.
    QORMoxStringShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                         const GUID& interfaceId, const QORUnicodeString& previous,
                                         const QORUnicodeString& next);
    /// An empty name and two empty strings. `handle` and `kind` are accepted
    /// and not used: the handle stays empty and the kind is 2.
    QORMoxStringShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                         const GUID& interfaceId, QORAttributKind kind);

    /// A copy of the value before the change.
    QORUnicodeString GetPrevious() const;
    /// A copy of the value after the change.
    QORUnicodeString GetNext() const;

    /// The same name, object, interface identifier and strings (copies).
    QORModelNotification* Clone() override;

private:
    QORUnicodeString m_Previous;
    QORUnicodeString m_Next;
};
