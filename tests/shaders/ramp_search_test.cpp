// The colour ramp, exported and inline, against a transcription of its
// definition written apart from it: the present keys compacted into a list,
// searched from the front, the search ending at the first key at or above x.
// Compared bit for bit over millions of ramps: absent, NaN, out-of-order and
// repeated positions, x inside and outside 0..1.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "shaders/ColorRampImpl.h"
#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

Text3DRGB PlainRamp(float x, const ColorCursor* keys)
{
    ColorCursor present[5] = {};
    int count = 0;
    for (int k = 0; k < 5; ++k)
        if (keys[k].position != -1.0f) present[count++] = keys[k];
    if (count == 0) return {0.0f, 0.0f, 0.0f};
    if (x < 0.0f || x > 1.0f || x != x) return present[0].color;
    int j = 0;
    while (j < count && !(present[j].position >= x))
        ++j;
    if (j == 0) return present[0].color;
    if (j == count) return present[count - 1].color;
    const ColorCursor& p = present[j - 1];
    const ColorCursor& q = present[j];
    const float span = q.position - p.position;
    const float offset = x - p.position;
    return {(((q.color.r - p.color.r) * offset) / span) + p.color.r,
            (((q.color.g - p.color.g) * offset) / span) + p.color.g,
            (((q.color.b - p.color.b) * offset) / span) + p.color.b};
}

using testing_support::SameColor;

class RampSearch : public testing::Test {
protected:
    std::mt19937 random{20261222};

    float Uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    // Mostly ordinary positions in 0..1, with absent keys, NaN, repeats and
    // values outside the range mixed in.
    float Position(float previous)
    {
        switch (random() % 10) {
        case 0: return -1.0f;
        case 1: return std::numeric_limits<float>::quiet_NaN();
        case 2: return previous;
        case 3: return Uniform(-0.5f, 1.5f);
        case 4: return static_cast<float>(random() % 5) * 0.25f;
        default: return Uniform(previous < 0.0f || previous != previous ? 0.0f : previous, 1.0f);
        }
    }

    float X()
    {
        switch (random() % 8) {
        case 0: return static_cast<float>(random() % 5) * 0.25f;
        case 1: return Uniform(-0.25f, 1.25f);
        case 2: return std::numeric_limits<float>::quiet_NaN();
        default: return Uniform(0.0f, 1.0f);
        }
    }

    void Fill(ColorCursor (&keys)[5])
    {
        float previous = 0.0f;
        for (ColorCursor& key : keys) {
            key.color = {Uniform(0, 1), Uniform(0, 1), Uniform(-1, 2)};
            key.position = Position(previous);
            previous = key.position;
        }
    }
};

TEST_F(RampSearch, SameBitsAsThePlainSearch)
{
    ColorCursor keys[5];
    for (int i = 0; i < 1000000; ++i) {
        Fill(keys);
        for (int s = 0; s < 4; ++s) {
            const float x = X();
            const Text3DRGB expected = PlainRamp(x, keys);
            ASSERT_TRUE(SameColor(expected, ComputeRampColor(x, keys)) &&
                        SameColor(expected, shading::ComputeRampColor(x, keys)))
                << "x " << x << ", positions " << keys[0].position << " " << keys[1].position << " "
                << keys[2].position << " " << keys[3].position << " " << keys[4].position;
        }
    }
}

TEST_F(RampSearch, SameBitsOverEveryPatternOfAbsentKeys)
{
    ColorCursor keys[5];
    for (int mask = 0; mask < 32; ++mask)
        for (int i = 0; i < 20000; ++i) {
            Fill(keys);
            for (int k = 0; k < 5; ++k)
                if (mask & (1 << k)) keys[k].position = -1.0f;
            const float x = X();
            ASSERT_TRUE(SameColor(PlainRamp(x, keys), ComputeRampColor(x, keys)))
                << "mask " << mask << ", x " << x;
        }
}

} // namespace
