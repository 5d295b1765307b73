// A named shader parameter of type int (32-bit, signed) changed from
// `previous` to `next`.
// Seen as a float notification it has both values 0.0: its own two values
// follow those of its float part.
#pragma once

#include "notifications/QORMoxFloatShaderModifyNotification.h"

static_assert(sizeof(int) == 4, "the integral values are 32-bit");

class QORMOXSHADERS_API QORMoxIntegralShaderModifyNotification
    : public QORMoxFloatShaderModifyNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxIntegralShaderModifyNotification)

public:
    QORMoxIntegralShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                           const GUID& interfaceId, const int& previous,
                                           const int& next);
    // An empty name and both values 0. `handle` and `kind` are accepted and
    // not used: the handle stays empty and the kind is 2.
    QORMoxIntegralShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                           const GUID& interfaceId, QORAttributKind kind);

    // Hide the float accessors, which read 0.0.
    int GetPrevious() const;
    int GetNext() const;

    // The same name, object, interface identifier and values.
    QORModelNotification* Clone() override;

private:
    int m_Previous;
    int m_Next;
};
