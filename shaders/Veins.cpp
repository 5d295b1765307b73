// Vein textures: parallel bands stacked along one axis and bent by fractal
// noise. The band steps live in VeinsImpl.h, which the batch kernels share.
#include "shaders/VeinsImpl.h"

using namespace shading;

Text3DRGB VeinPattern(int dimension, QORDirectionText3D direction, float x, float y, float z,
                      int useTurbulence, float noiseWeight, float octaves, float lacunarity,
                      float gain, float fadeSize, Text3DRGB color0, float position0,
                      Text3DRGB color1, float position1, Text3DRGB color2, float position2,
                      Text3DRGB color3, float position3, Text3DRGB color4, float position4)
{
    const BandPhase phase = ComputeBandPhase(dimension, direction, x, y, z, useTurbulence,
                                             noiseWeight, octaves, lacunarity, gain);
    const shading::RampKeys keys =
        shading::GatherKeys(color0, position0, color1, position1, color2, position2, color3,
                            position3, color4, position4);
    const float t = shading::FadePattern(BandValue(phase.a), fadeSize);
    return shading::ComputeRampColor(t, keys.key);
}

Text3DRGB VeinAlternateColorPattern(int dimension, QORDirectionText3D direction, float x, float y,
                                    float z, int useTurbulence, float noiseWeight, float octaves,
                                    float lacunarity, float gain, float fadeSize, Text3DRGB color0,
                                    float position0, Text3DRGB color1, float position1,
                                    Text3DRGB color2, float position2, Text3DRGB color3,
                                    float position3, Text3DRGB color4, float position4)
{
    const VeinCursors cursors =
        PackAlternates(shading::GatherKeys(color0, position0, color1, position1, color2, position2,
                                           color3, position3, color4, position4));
    // With every alternate absent there is no band to draw: the base colour
    // throughout, whatever the point (a NaN phase included).
    if (cursors.count == 0) return color0;
    const BandPhase phase = ComputeBandPhase(dimension, direction, x, y, z, useTurbulence,
                                             noiseWeight, octaves, lacunarity, gain);
    const ColorCursor& k = cursors.key[AlternateIndex(phase.m, cursors.count)];
    return AlternateBandColor(phase.a, BandStart(k.position), color0, k.color, fadeSize);
}
