// What the noise textures share: the fade of a pattern value and the five
// ramp keys gathered from their parameters.
#pragma once

#include "shaders/ColorRampImpl.h"

QOR_LANES_BEGIN

// Every texture fades its pattern value toward 0 as the fade size shrinks:
// 1 for a fade size of 0, the value itself above 5 (or below 0), 0 up to 5/3.
inline float FadePattern(float v, float fadeSize) { return Fadeout(v, 0.0f, 1.0f, fadeSize); }

// Five (colour, position) parameters as ramp keys, in parameter order.
struct RampKeys {
    ColorCursor key[kRampKeyCount];
};

inline RampKeys GatherKeys(Text3DRGB color0, float position0, Text3DRGB color1, float position1,
                           Text3DRGB color2, float position2, Text3DRGB color3, float position3,
                           Text3DRGB color4, float position4)
{
    return {{{color0, position0},
             {color1, position1},
             {color2, position2},
             {color3, position3},
             {color4, position4}}};
}

QOR_LANES_END
