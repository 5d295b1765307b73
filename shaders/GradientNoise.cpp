// Exported gradient noise; the tables and the arithmetic live in NoiseTablesImpl.h,
// GradientNoiseImpl.h and PointNoiseImpl.h.
#include "shaders/PointNoiseImpl.h"

float GNoise(int dimension, float x, float y, float z)
{
    return shading::GNoise(dimension, x, y, z);
}

float NormalizeGNoise(int dimension, float x, float y, float z)
{
    return shading::NormalizeGNoise(dimension, x, y, z);
}
