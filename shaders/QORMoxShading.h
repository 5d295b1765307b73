// Procedural shading: the shared types, the shading primitives and every
// exported texture, noise, ramp, colour-model, spline and text-reader function.
//
// All arithmetic is single precision, evaluated in the order each function
// documents; results are reproducible to the bit on every target.
#pragma once

#include "library/QORMoxShadersExport.h"

// A colour of three floats, nominally 0..1 and never clamped.
struct Text3DRGB {
    float r;
    float g;
    float b;
};

// One key of a five-key colour ramp; a position of exactly -1 marks it absent.
struct ColorCursor {
    Text3DRGB color;
    float position;
};

// The axis along which vein bands are stacked; any other value acts as z.
// The underlying type is fixed so that every int is a valid value.
enum QORDirectionText3D : int {
    DirectionX = 0,
    DirectionY = 1,
    DirectionZ = 2,
};

// ---- Shading primitives -------------------------------------------------

QORMOXSHADERS_API float Clamp(float x, float lo, float hi);
// Largest integer not above x. Outside the 32-bit range it saturates
// (INT_MIN below, INT_MAX above); NaN gives 0.
QORMOXSHADERS_API int Floor(float x);
// a - trunc(a / b) * b, plus b when negative; 0 when b is 0. A quotient beyond
// the 32-bit range saturates to INT_MIN / INT_MAX, a NaN quotient counts as 0.
QORMOXSHADERS_API float Mod(float a, float b);
QORMOXSHADERS_API float Step(float edge, float x);
QORMOXSHADERS_API float Lerp(float t, float a, float b);
QORMOXSHADERS_API float MixFloat(float a, float b, float t);
QORMOXSHADERS_API Text3DRGB MixRGB(Text3DRGB c0, Text3DRGB c1, float t);
QORMOXSHADERS_API float Smoothstep1(float e0, float e1, float x);
QORMOXSHADERS_API float Smoothstep2(float t);
QORMOXSHADERS_API float Smoothpulse(float e0, float e1, float e2, float e3, float x);
QORMOXSHADERS_API float SmoothpulseTrain(float e0, float e1, float e2, float e3, float period,
                                         float x);
QORMOXSHADERS_API float Fadeout(float v, float f, float w, float s);
QORMOXSHADERS_API float Length(float x, float y, float z);
QORMOXSHADERS_API void Normalize2(float* x, float* y);
QORMOXSHADERS_API void Normalize3(float* x, float* y, float* z);

// ---- Gradient noise -----------------------------------------------------

QORMOXSHADERS_API float GNoise(int dimension, float x, float y, float z);
QORMOXSHADERS_API float NormalizeGNoise(int dimension, float x, float y, float z);

// ---- Fractal sums -------------------------------------------------------

QORMOXSHADERS_API float Fbm(int dimension, float x, float y, float z, float octaves,
                            float lacunarity, float gain);
QORMOXSHADERS_API float Turbulence(int dimension, float x, float y, float z, float octaves,
                                   float lacunarity, float gain);

// ---- Colour ramp --------------------------------------------------------

// keys points to exactly five records.
QORMOXSHADERS_API Text3DRGB ComputeRampColor(float x, const ColorCursor* keys);

// ---- Textures -----------------------------------------------------------

QORMOXSHADERS_API Text3DRGB MarbleShader(int dimension, float x, float y, float z,
                                         const unsigned char& useTurbulence, float octaves,
                                         float lacunarity, float gain, float fadeSize,
                                         Text3DRGB color0, float position0, Text3DRGB color1,
                                         float position1, Text3DRGB color2, float position2,
                                         Text3DRGB color3, float position3, Text3DRGB color4,
                                         float position4);

QORMOXSHADERS_API Text3DRGB Rock(int dimension, float x, float y, float z,
                                 unsigned char useTurbulence, float octaves, float lacunarity,
                                 float gain, float fadeSize, Text3DRGB color0, Text3DRGB color1);

QORMOXSHADERS_API Text3DRGB VeinPattern(int dimension, QORDirectionText3D direction, float x,
                                        float y, float z, int useTurbulence, float noiseWeight,
                                        float octaves, float lacunarity, float gain, float fadeSize,
                                        Text3DRGB color0, float position0, Text3DRGB color1,
                                        float position1, Text3DRGB color2, float position2,
                                        Text3DRGB color3, float position3, Text3DRGB color4,
                                        float position4);

QORMOXSHADERS_API Text3DRGB VeinAlternateColorPattern(
    int dimension, QORDirectionText3D direction, float x, float y, float z, int useTurbulence,
    float noiseWeight, float octaves, float lacunarity, float gain, float fadeSize,
    Text3DRGB color0, float position0, Text3DRGB color1, float position1, Text3DRGB color2,
    float position2, Text3DRGB color3, float position3, Text3DRGB color4, float position4);

QORMOXSHADERS_API Text3DRGB Chessboard(const float& x, const float& y, const float& tileSizeX,
                                       const float& tileSizeY, const float& edgeSizeX,
                                       const float& edgeSizeY, const float& rowShift,
                                       const float& blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                                       float tilePosition1, Text3DRGB tileColor2,
                                       float tilePosition2, Text3DRGB tileColor3,
                                       float tilePosition3, Text3DRGB tileColor4,
                                       float tilePosition4);

// ---- Colour models (hue in degrees) -------------------------------------

QORMOXSHADERS_API void RGBtoHLS(float r, float g, float b, float& h, float& l, float& s);
QORMOXSHADERS_API void HLStoRGB(float h, float l, float s, float& r, float& g, float& b);
QORMOXSHADERS_API void RGBtoHSV(float r, float g, float b, float& h, float& s, float& v);
QORMOXSHADERS_API void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b);

// ---- Catmull-Rom splines over nknots knots -------------------------------

QORMOXSHADERS_API float SplineFloat(float x, int nknots, float* knots);
QORMOXSHADERS_API Text3DRGB SplineRGB(float x, int nknots, Text3DRGB* knots);
QORMOXSHADERS_API float SplineUInt(float x, int nknots, unsigned char* knots);

// ---- Parameter text readers ("C" numeric conventions, this call only) ----

QORMOXSHADERS_API int sscanfScalar(const char* text, float* value);
QORMOXSHADERS_API int sscanfVector(const char* text, float* x, float* y, float* z);
QORMOXSHADERS_API int sscanfColor(const char* text, float* r, float* g, float* b, float* a);
