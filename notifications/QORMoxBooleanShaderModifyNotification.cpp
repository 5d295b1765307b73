/*
 * Layers a boolean change over a float notification whose own values stay 0.0. The accessors are
 * not virtual, so the static type decides which pair is read: a change from false to true reads
 * 0.0 and 0.0 through a float pointer. Clone is virtual and keeps the booleans through any base
 * pointer.
 */
#include "notifications/QORMoxBooleanShaderModifyNotification.h"

QORMOX_DEFINE_NOTIFICATION(QORMoxBooleanShaderModifyNotification,
                           QORMoxFloatShaderModifyNotification)

namespace {
// The values of the float part of a boolean notification.
constexpr double kFloatPartValue = 0.0;
} // namespace

QORMoxBooleanShaderModifyNotification::QORMoxBooleanShaderModifyNotification(
    const QORString& name, QORBaseUnknown* object, const GUID& interfaceId, const bool& previous,
    const bool& next)
    : QORMoxFloatShaderModifyNotification(name, object, interfaceId, kFloatPartValue,
                                          kFloatPartValue),
      m_Previous(previous), m_Next(next)
{
}

// The empty handle and kind only select the float base's nameless constructor, which ignores both.
QORMoxBooleanShaderModifyNotification::QORMoxBooleanShaderModifyNotification(
    QORBaseUnknown* object, QORBaseUnknown_var, const GUID& interfaceId, QORAttributKind)
    : QORMoxFloatShaderModifyNotification(object, QORBaseUnknown_var(), interfaceId,
                                          QORAttributModified),
      m_Previous(false), m_Next(false)
{
}

bool QORMoxBooleanShaderModifyNotification::GetPrevious() const { return m_Previous; }

bool QORMoxBooleanShaderModifyNotification::GetNext() const { return m_Next; }

QORModelNotification* QORMoxBooleanShaderModifyNotification::Clone()
{
    // The template argument sets the storage size, so it must name the class constructed below.
    return QORMoxNotificationPattern::CloneInFrame<QORMoxBooleanShaderModifyNotification>(
        [this](void* at) {
            return ::new (at) QORMoxBooleanShaderModifyNotification(
                GetName(), GetObject(), GetInterfaceIID(), m_Previous, m_Next);
        });
}
