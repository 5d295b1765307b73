/*
 * Carries a colour change as two four-component values held by copy, on top of the named parameter
 * base that stores the name and object. Nothing alters the values after construction, so the
 * accessors and Clone work from the same fixed state.
 */
#include "notifications/QORMoxColorShaderModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxColorShaderModifyNotification, QORMoxModifyParameterNotification)

QORMoxColorShaderModifyNotification::QORMoxColorShaderModifyNotification(const QORString& name,
                                                                         QORBaseUnknown* object,
                                                                         const GUID& interfaceId,
                                                                         const rgba_t& previous,
                                                                         const rgba_t& next)
    : QORMoxModifyParameterNotification(name, object, interfaceId), m_Previous(previous),
      m_Next(next)
{
}

// The explicit zeros matter: the colour struct has no default initialisers, so its components
// would otherwise be indeterminate.
QORMoxColorShaderModifyNotification::QORMoxColorShaderModifyNotification(QORBaseUnknown* object,
                                                                         QORBaseUnknown_var,
                                                                         const GUID& interfaceId,
                                                                         QORAttributKind)
    : QORMoxModifyParameterNotification(object, interfaceId),
      m_Previous{0.0, 0.0, 0.0, 0.0}, m_Next{0.0, 0.0, 0.0, 0.0}
{
}

QORMoxColorShaderModifyNotification::rgba_t QORMoxColorShaderModifyNotification::GetPrevious() const
{
    return m_Previous;
}

QORMoxColorShaderModifyNotification::rgba_t QORMoxColorShaderModifyNotification::GetNext() const
{
    return m_Next;
}

QORModelNotification* QORMoxColorShaderModifyNotification::Clone()
{
    // The name comes through its accessor because the field is private to the named base. If
    // building the copy throws, CloneInFrame returns the storage and passes the exception on.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxColorShaderModifyNotification>(
        [this](void* at) {
            return ::new (at) QORMoxColorShaderModifyNotification(
                GetName(), GetObject(), GetInterfaceIID(), m_Previous, m_Next);
        });
}
