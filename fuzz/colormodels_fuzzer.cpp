// The RGB, HLS and HSV conversions on arbitrary float bit patterns: no
// undefined conversion for any hue (huge, infinite and NaN ones included), a
// hue outside every sector in HSVtoRGB writes nothing, and colours in 0..1 give
// components in range and convert back to themselves.
#include <cmath>

#include "ShadingFuzz.h"

namespace {

bool Unit(float v) { return v >= 0.0f && v <= 1.0f; }

// The round trip rounds a few times over; far below one 16-bit channel step.
constexpr float kRoundTrip = 2e-5f;

bool Near(float a, float b) { return std::fabs(a - b) <= kRoundTrip; }

// Where the result must keep what the caller had: a pattern no conversion makes.
constexpr float kUntouched = -123.25f;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const float a = in.Float(), b = in.Float(), c = in.Float();

    float h = kUntouched, l = kUntouched, s = kUntouched;
    RGBtoHLS(a, b, c, h, l, s);
    float hv = kUntouched, sv = kUntouched, vv = kUntouched;
    RGBtoHSV(a, b, c, hv, sv, vv);
    float r = kUntouched, g = kUntouched, bl = kUntouched;
    HLStoRGB(a, b, c, r, g, bl);

    r = g = bl = kUntouched;
    HSVtoRGB(a, b, c, r, g, bl);
    // Only hues whose sixth (h / 60, 360 counting as 0) falls in no sector 0..5
    // write nothing; a tiny negative hue whose sixth rounds to -0 is in sector 0.
    const float sixth = (a == 360.0f ? 0.0f : a) / 60.0f;
    if (!(sixth >= 0.0f && sixth < 6.0f) && !std::isnan(a) && b != 0.0f) {
        FUZZ_CHECK(r == kUntouched && g == kUntouched && bl == kUntouched, "h=%a s=%a v=%a", a, b,
                   c);
    }

    if (!(Unit(a) && Unit(b) && Unit(c))) return 0;
    FUZZ_CHECK(h >= 0.0f && h <= 360.0f && Unit(l) && Unit(s), "rgb=(%a %a %a) hls=(%a %a %a)", a,
               b, c, h, l, s);
    FUZZ_CHECK(hv >= 0.0f && hv <= 360.0f && Unit(sv) && Unit(vv), "rgb=(%a %a %a) hsv=(%a %a %a)",
               a, b, c, hv, sv, vv);

    HLStoRGB(h, l, s, r, g, bl);
    FUZZ_CHECK(Near(r, a) && Near(g, b) && Near(bl, c),
               "rgb=(%a %a %a) hls=(%a %a %a) back=(%a %a %a)", a, b, c, h, l, s, r, g, bl);
    HSVtoRGB(hv, sv, vv, r, g, bl);
    FUZZ_CHECK(Near(r, a) && Near(g, b) && Near(bl, c),
               "rgb=(%a %a %a) hsv=(%a %a %a) back=(%a %a %a)", a, b, c, hv, sv, vv, r, g, bl);
    return 0;
}
