// Fbm and Turbulence on arbitrary float bit patterns, octave counts included
// (huge, infinite and NaN counts must end): results in 0..1 or NaN, no
// octaves or a gain of 0 give 0, and one octave gives the closed formula.
#include <cmath>
#include <initializer_list>

#include "FuzzInput.h"
#include "shaders/QORMoxShading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int dimension = in.Dimension();
    const auto [x, y, z, octaves, lacunarity, gain] = in.Floats<6>();

    const float fbm = Fbm(dimension, x, y, z, octaves, lacunarity, gain);
    const float turbulence = Turbulence(dimension, x, y, z, octaves, lacunarity, gain);
    for (float v : {fbm, turbulence}) {
        FUZZ_CHECK(std::isnan(v) || (v >= 0.0f && v <= 1.0f),
                   "d=%d x=%a y=%a z=%a octaves=%a lacunarity=%a gain=%a fbm=%a turbulence=%a",
                   dimension, x, y, z, octaves, lacunarity, gain, fbm, turbulence);
    }
    if (!(octaves > 0.0f) || gain == 0.0f) {
        FUZZ_CHECK(fbm == 0.0f && turbulence == 0.0f, "octaves=%a gain=%a fbm=%a turbulence=%a",
                   octaves, gain, fbm, turbulence);
        return 0;
    }

    // One octave: the sum is the noise itself and the total is the gain.
    if (octaves <= 1.0f) {
        const float n = GNoise(dimension, x, y, z);
        const float f = ((n + n) / std::sqrt(gain)) + 0.5f;
        const float t =
            ((4.1f - ((octaves - 2.0f) * 0.16666667f)) * std::fabs(n)) / std::sqrt(gain) +
            (-0.2f - (gain * 0.2f));
        FUZZ_CHECK(SameBits(fbm, Clamp(f, 0.0f, 1.0f)), "d=%d x=%a y=%a z=%a gain=%a fbm=%a",
                   dimension, x, y, z, gain, fbm);
        FUZZ_CHECK(SameBits(turbulence, Clamp(t, 0.0f, 1.0f)),
                   "d=%d x=%a y=%a z=%a octaves=%a gain=%a turbulence=%a", dimension, x, y, z,
                   octaves, gain, turbulence);
    }
    return 0;
}
