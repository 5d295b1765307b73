/// \class QORMoxColorShaderModifyNotification
/// A named shader colour parameter changed from `previous` to `next`.
#pragma once

#include "notifications/QORMoxModifyParameterNotification.h"

class QORMOXSHADERS_API QORMoxColorShaderModifyNotification
    : public QORMoxModifyParameterNotification {
    QORMOX_DECLARE_NOTIFICATION(QORMoxColorShaderModifyNotification)

public:
    /// A colour as the application passes it: four 8-byte components. Only
    /// copied and zeroed here, never computed with.
    struct rgba_t {
        double r; ///< Red.
        double g; ///< Green.
        double b; ///< Blue.
        double a; ///< Alpha.
    };

    /// Stores the parameter's name, the modified object (not owned; no reference
    /// is taken), the interface identifier (kept by reference: it must outlive
    /// the notification, its copies and its clones) and the two values, with an
    /// empty handle and the attribute kind 2.
    QORMoxColorShaderModifyNotification(const QORString& name, QORBaseUnknown* object,
                                        const GUID& interfaceId, const rgba_t& previous,
                                        const rgba_t& next);
    /// An empty name and both colours all-zero. `handle` and `kind` are
    /// accepted and not used: the handle stays empty and the kind is 2.
    QORMoxColorShaderModifyNotification(QORBaseUnknown* object, QORBaseUnknown_var handle,
                                        const GUID& interfaceId, QORAttributKind kind);

    /// A copy of the value before the change.
    rgba_t GetPrevious() const;
    /// A copy of the value after the change.
    rgba_t GetNext() const;

    /// The same name, object, interface identifier and colours.
    QORModelNotification* Clone() override;

private:
    rgba_t m_Previous;
    rgba_t m_Next;
};

static_assert(sizeof(QORMoxColorShaderModifyNotification::rgba_t) == 32,
              "four components of 8 bytes each");
