// All fourteen rendering modification notification classes.
#pragma once

#include "notifications/QORMoxBeginShaderModifyNotification.h"
#include "notifications/QORMoxBooleanShaderModifyNotification.h"
#include "notifications/QORMoxColorShaderModifyNotification.h"
#include "notifications/QORMoxEndShaderModifyNotification.h"
#include "notifications/QORMoxFloatShaderModifyNotification.h"
#include "notifications/QORMoxIntegralShaderModifyNotification.h"
#include "notifications/QORMoxModifyNamedNotification.h"
#include "notifications/QORMoxModifyNotification.h"
#include "notifications/QORMoxModifyParameterNotification.h"
#include "notifications/QORMoxNotification3DTransformationModification.h"
#include "notifications/QORMoxNotificationModificationMapping.h"
#include "notifications/QORMoxNotificationTopologyModification.h"
#include "notifications/QORMoxResetRenderingMaterialNotification.h"
#include "notifications/QORMoxStringShaderModifyNotification.h"
