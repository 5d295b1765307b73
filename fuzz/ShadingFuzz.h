// Helpers of the shading fuzz targets.
#pragma once

#include "FuzzInput.h"
#include "shaders/QORMoxShading.h"

inline bool SameColor(Text3DRGB a, Text3DRGB b) { return SameColor(a.r, a.g, a.b, b.r, b.g, b.b); }

inline Text3DRGB Color(FuzzInput& in) { return {in.Float(), in.Float(), in.Float()}; }
