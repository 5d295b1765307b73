/// \file
/// Umbrella header of QORMoxShaders: every exported function and class.
#pragma once

#include "configuration/QORMoxConfiguration.h"
#include "library/Marker.h"
#include "notifications/QORMoxNotifications.h"
#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"
