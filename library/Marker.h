/// \file
/// The marker function of the library.
#pragma once

#include "library/QORMoxShadersExport.h"

/// Marker the application's loader looks for; always 1.
QORMOXSHADERS_API int BRENNIX_PLX2_INTERNAL_QORMoxShaders();
