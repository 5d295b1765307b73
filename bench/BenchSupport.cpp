#include "BenchSupport.h"

namespace bench {

namespace {

// A 32-bit linear congruential generator (Numerical Recipes constants): the
// same sequence on every platform, unlike the standard distributions.
struct Generator {
    std::uint32_t state;

    // Uniform in [0, 1): the top 24 bits as a float fraction.
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }

    float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

} // namespace

std::vector<Point> MakePoints(float extent, std::uint32_t seed)
{
    Generator g{seed};
    std::vector<Point> points(kSampleCount);
    for (Point& p : points) {
        p.x = g.Between(-extent, extent);
        p.y = g.Between(-extent, extent);
        p.z = g.Between(-extent, extent);
    }
    return points;
}

const std::vector<Point>& SamplePoints()
{
    static const std::vector<Point> points = MakePoints(64.0f);
    return points;
}

std::vector<float> MakeValues(float lo, float hi, std::uint32_t seed)
{
    Generator g{seed};
    std::vector<float> values(kSampleCount);
    for (float& v : values)
        v = g.Between(lo, hi);
    return values;
}

} // namespace bench
