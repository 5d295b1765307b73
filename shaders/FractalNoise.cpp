// Exported fractal sums; the arithmetic lives in FractalNoiseImpl.h.
#include "shaders/FractalNoiseImpl.h"

// With gain 0.5, a dimension outside 1..3 yields the bare offset 0.5, but octaves of 0 yields 0.
float Fbm(int dimension, float x, float y, float z, float octaves, float lacunarity, float gain)
{
    return shading::Fbm(dimension, x, y, z, octaves, lacunarity, gain);
}

// At gain 0.5 the offset is -0.3, so a zero sum clamps to 0.
float Turbulence(int dimension, float x, float y, float z, float octaves, float lacunarity,
                 float gain)
{
    return shading::Turbulence(dimension, x, y, z, octaves, lacunarity, gain);
}
