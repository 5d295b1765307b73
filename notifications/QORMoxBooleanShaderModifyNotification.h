// A named shader parameter of type bool changed from `previous` to `next`.
// Seen as a float notification it has both values 0.0: its own two values
// follow those of its float part.
#pragma once

#include "notifications/QORMoxFloatShaderModifyNotification.h"

class QORMOXSHADERS_API QORMoxBooleanShaderModifyNotification
    : public QORMoxFloatShaderModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxBooleanShaderModifyNotification)

public:
    QORMoxBooleanShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                          const GUID& interfaceId, const bool& previous,
                                          const bool& next);
    // An empty name and both values false. `handle` and `kind` are accepted and
    // not used: the handle stays empty and the kind is 2.
    QORMoxBooleanShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                          const GUID& interfaceId, QORAttributKind kind);

    // Hide the float accessors, which read 0.0.
    bool GetPrevious() const;
    bool GetNext() const;

    // The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    bool m_Previous;
    bool m_Next;
};
