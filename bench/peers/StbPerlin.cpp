// The implementation of the stb_perlin peer, compiled as it comes.
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>
