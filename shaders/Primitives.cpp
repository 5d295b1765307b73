// Exported shading primitives; the arithmetic lives in ShadingMathImpl.h.
#include "shaders/ShadingMathImpl.h"

// Each wrapper passes its arguments unchanged to its namesake in shading::. The qualifier is
// required: without it the call would resolve to the global wrapper itself and recurse without
// end.
float Clamp(float x, float lo, float hi) { return shading::Clamp(x, lo, hi); }
int Floor(float x) { return shading::Floor(x); }
float Mod(float a, float b) { return shading::Mod(a, b); }
float Step(float edge, float x) { return shading::Step(edge, x); }
// The weight comes first here but last in MixFloat; all are floats, so swapped arguments still
// compile. Lerp(0.25, 2, 6) gives (6 - 2) * 0.25 + 2 = 3.
float Lerp(float t, float a, float b) { return shading::Lerp(t, a, b); }
float MixFloat(float a, float b, float t) { return shading::MixFloat(a, b, t); }
Text3DRGB MixRGB(Text3DRGB c0, Text3DRGB c1, float t) { return shading::MixRGB(c0, c1, t); }
float Smoothstep1(float e0, float e1, float x) { return shading::Smoothstep1(e0, e1, x); }
float Smoothstep2(float t) { return shading::Smoothstep2(t); }
float Smoothpulse(float e0, float e1, float e2, float e3, float x)
{
    return shading::Smoothpulse(e0, e1, e2, e3, x);
}
float SmoothpulseTrain(float e0, float e1, float e2, float e3, float period, float x)
{
    return shading::SmoothpulseTrain(e0, e1, e2, e3, period, x);
}
float Fadeout(float v, float f, float w, float s) { return shading::Fadeout(v, f, w, s); }
float Length(float x, float y, float z) { return shading::Length(x, y, z); }
// With no return value, the result reaches the caller through these pointers, so pass copies to
// keep the original components.
void Normalize2(float* x, float* y) { shading::Normalize2(x, y); }
void Normalize3(float* x, float* y, float* z) { shading::Normalize3(x, y, z); }
