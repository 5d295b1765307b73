// Exported colour ramp; the arithmetic lives in ColorRampImpl.h.
#include "shaders/ColorRampImpl.h"

Text3DRGB ComputeRampColor(float x, const ColorCursor* keys)
{
    return shading::ComputeRampColor(x, keys);
}
