// Exported gradient noise; the tables and the arithmetic live in GradientNoiseImpl.h.
#include "shaders/GradientNoiseImpl.h"

float GNoise(int dimension, float x, float y, float z)
{
    return shading::GNoise(dimension, x, y, z);
}

float NormalizeGNoise(int dimension, float x, float y, float z)
{
    return shading::NormalizeGNoise(dimension, x, y, z);
}
