/*
 * Layers an int change over a float notification whose own values stay 0.0. Which pair a caller
 * reads depends on the static type, as the accessors are not virtual: a change from 3 to 7 reads 3
 * and 7 here, but 0.0 and 0.0 through a float pointer.
 */
#include "notifications/QORMoxIntegralShaderModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxIntegralShaderModifyNotification,
                           QORMoxFloatShaderModifyNotification)

namespace {
// The values of the float part of a integer notification.
constexpr double kFloatPartValue = 0.0;
} // namespace

QORMoxIntegralShaderModifyNotification::QORMoxIntegralShaderModifyNotification(
    const QORString& name, QORBaseUnknown* object, const GUID& interfaceId, const int& previous,
    const int& next)
    : QORMoxFloatShaderModifyNotification(name, object, interfaceId, kFloatPartValue,
                                          kFloatPartValue),
      m_Previous(previous), m_Next(next)
{
}

// The float base ignores the handle and kind given here; they only fill its four-argument
// signature.
QORMoxIntegralShaderModifyNotification::QORMoxIntegralShaderModifyNotification(
    QORBaseUnknown* object, QORBaseUnknown_var, const GUID& interfaceId, QORAttributKind)
    : QORMoxFloatShaderModifyNotification(object, QORBaseUnknown_var(), interfaceId,
                                          QORAttributModified),
      m_Previous(0), m_Next(0)
{
}

int QORMoxIntegralShaderModifyNotification::GetPrevious() const { return m_Previous; }

int QORMoxIntegralShaderModifyNotification::GetNext() const { return m_Next; }

// Being virtual, this keeps both integers even when called through a float or model notification
// pointer.
QORModelNotification* QORMoxIntegralShaderModifyNotification::Clone()
{
    return QORMoxNotificationPattern::CloneInFrame<QORMoxIntegralShaderModifyNotification>(
        [this](void* at) {
            return ::new (at) QORMoxIntegralShaderModifyNotification(
                GetName(), GetObject(), GetInterfaceIID(), m_Previous, m_Next);
        });
}
