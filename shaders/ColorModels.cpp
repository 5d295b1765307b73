// Conversions between the RGB, HLS and HSV colour models; hue in degrees.
//
// Single precision in the order written, except the one double step of the
// turn count in HueValue. A NaN component follows the comparisons as written
// (every comparison with NaN is false); no float-to-int conversion is undefined.
#include "shaders/ShadingMathImpl.h"

namespace {

// The float nearest 1/60; hues are multiplied by it, never divided by 60.
constexpr float kSixtieth = 0.016666668f;
// The double nearest 1/360, for the only double-precision step.
constexpr double kTurnsPerDegree = 0.002777777777777778;

// Turn counts that fit a 32-bit integer once truncated toward zero.
constexpr double kMinTurns = -(static_cast<double>(shading::kInt32Limit) + 1.0);
constexpr double kMaxTurns = static_cast<double>(shading::kInt32Limit);

struct Extremes {
    float max;
    float min;
};

Extremes FindExtremes(float r, float g, float b)
{
    const float hi = r > g ? r : g;
    const float lo = r > g ? g : r;
    return {b > hi ? b : hi, b < lo ? b : lo};
}

// The hue of a colour that is not grey, in 0..360. When no component equals
// max (max is NaN) the last formula runs and, d being NaN, the hue is NaN.
float HueFromRGB(float r, float g, float b, Extremes e)
{
    const float d = e.max - e.min;
    float sixth;
    if (r == e.max) {
        sixth = (g - b) / d;
    } else if (g == e.max) {
        sixth = ((b - r) / d) + 2.0f;
    } else {
        sixth = ((r - g) / d) + 4.0f;
    }
    const float h = sixth * 60.0f;
    return h < 0.0f ? h + 360.0f : h;
}

// One channel of HLStoRGB: the hue is brought into one turn, then mapped to
// the rising ramp, the plateau m2, the falling ramp or the floor m1.
float HueValue(float m1, float m2, float hue)
{
    const double q = static_cast<double>(hue) * kTurnsPerDegree;
    const double turns = hue >= 0.0f ? q : q - 1.0;
    // A NaN hue, or one beyond about 7.7e11 degrees whose turn count does not
    // fit 32 bits (floats there lie 65536 degrees apart, so no angle within a
    // turn is left), takes m1, the value at both ends of the hue circle.
    if (!(turns > kMinTurns && turns < kMaxTurns)) return m1;
    const int k = shading::TruncateToInt(turns);
    hue = hue - (shading::ToFloat(k) * 360.0f);

    if (hue < 60.0f) return (((m2 - m1) * hue) * kSixtieth) + m1;
    if (hue < 180.0f) return m2;
    if (hue < 240.0f) return (((m2 - m1) * (240.0f - hue)) * kSixtieth) + m1;
    return m1;
}

} // namespace

void RGBtoHLS(float r, float g, float b, float& h, float& l, float& s)
{
    const Extremes e = FindExtremes(r, g, b);
    l = (e.min + e.max) * 0.5f;
    if (e.max == e.min) {
        s = 0.0f;
        h = 0.0f;
        return;
    }
    const float d = e.max - e.min;
    s = l <= 0.5f ? d / (e.min + e.max) : d / ((2.0f - e.max) - e.min);
    h = HueFromRGB(r, g, b, e);
}

void HLStoRGB(float h, float l, float s, float& r, float& g, float& b)
{
    const float lc = l >= 1.0f ? 1.0f : (shading::AsWritten(l < 0.0f) ? 0.0f : l);
    const float m2 = lc > 0.5f ? (lc + s) - (lc * s) : (s + 1.0f) * lc;
    const float m1 = (lc + lc) - m2;
    if (s == 0.0f) {
        r = lc;
        g = lc;
        b = lc;
        return;
    }
    r = HueValue(m1, m2, h + 120.0f);
    g = HueValue(m1, m2, h);
    b = HueValue(m1, m2, h - 120.0f);
}

void RGBtoHSV(float r, float g, float b, float& h, float& s, float& v)
{
    const Extremes e = FindExtremes(r, g, b);
    v = e.max;
    const float d = e.max - e.min;
    s = e.max != 0.0f ? d / e.max : 0.0f;
    // Every grey and black.
    if (s == 0.0f) {
        h = 0.0f;
        return;
    }
    h = HueFromRGB(r, g, b, e);
}

void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b)
{
    if (s == 0.0f) {
        r = v;
        g = v;
        b = v;
        return;
    }
    if (h == 360.0f) h = 0.0f;
    const float h6 = h / 60.0f;
    // A NaN hue has no sector and, like any hue outside 0..360, writes nothing;
    // huge and infinite hues saturate in Floor and write nothing either.
    const int i = h6 == h6 ? shading::Floor(h6) : -1;
    const float f = h6 - shading::ToFloat(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - (f * s)) * v;
    const float t = (1.0f - ((1.0f - f) * s)) * v;

    auto write = [&](float cr, float cg, float cb) {
        r = cr;
        g = cg;
        b = cb;
    };
    switch (i) {
    case 0: write(v, t, p); break;
    case 1: write(q, v, p); break;
    case 2: write(p, v, t); break;
    case 3: write(p, q, v); break;
    case 4: write(t, p, v); break;
    case 5: write(v, p, q); break;
    default: break; // a hue below 0 or above 360: r, g and b keep their values
    }
}
