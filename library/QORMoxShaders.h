// Umbrella header of QORMoxShaders: every exported function and class.
#pragma once

#include "library/Marker.h"
#include "shaders/QORMoxShading.h"
#include "notifications/QORMoxNotifications.h"
#include "configuration/QORMoxConfiguration.h"
