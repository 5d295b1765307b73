// Marble and rock: a fractal noise value, faded, through a five-key ramp
// (marble) or a blend of two colours (rock).
#include "shaders/FractalNoiseImpl.h"
#include "shaders/TextureImpl.h"

Text3DRGB MarbleShader(int dimension, float x, float y, float z, const unsigned char& useTurbulence,
                       float octaves, float lacunarity, float gain, float fadeSize,
                       Text3DRGB color0, float position0, Text3DRGB color1, float position1,
                       Text3DRGB color2, float position2, Text3DRGB color3, float position3,
                       Text3DRGB color4, float position4)
{
    const float n =
        shading::FractalSum(useTurbulence != 0, dimension, x, y, z, octaves, lacunarity, gain);
    const float t = shading::FadePattern(n, fadeSize);
    const shading::RampKeys keys =
        shading::GatherKeys(color0, position0, color1, position1, color2, position2, color3,
                            position3, color4, position4);
    return shading::ComputeRampColor(t, keys.key);
}

// Each channel is ((color1 - color0) * f) + color0, which is Lerp's formula;
// f already lies in 0..1, so nothing clamps.
Text3DRGB Rock(int dimension, float x, float y, float z, unsigned char useTurbulence, float octaves,
               float lacunarity, float gain, float fadeSize, Text3DRGB color0, Text3DRGB color1)
{
    const float n =
        shading::FractalSum(useTurbulence != 0, dimension, x, y, z, octaves, lacunarity, gain);
    const float f = shading::FadePattern(n, fadeSize);
    return {shading::Lerp(f, color0.r, color1.r), shading::Lerp(f, color0.g, color1.g),
            shading::Lerp(f, color0.b, color1.b)};
}
