// The table of every texture moxpreview renders: its name, its options (one
// for every parameter of the library function, plus the sampled region and
// its height) and the sampler that calls the library.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "textures/Options.h"

namespace moxpreview {

// The colours at the points (x[k], y[k]) of the sampled plane, k < count,
// into out[k]: one batch call of the library function where it has one, so a
// row of an image costs one call. out[k] is, bit for bit, what one call at
// that point alone gives (where that is a NaN, a NaN of any sign and payload).
// A sampler is pure and may be called from several threads at once.
using Sampler = std::function<void(const float* x, const float* y, int count, Text3DRGB* out)>;

// The same over points of space, (x[k], y[k], z[k]): the texture as a solid,
// which the plane's sampler cuts at its height z. One batch call of the
// library function for all the points, with the bits of one call a point.
using SolidSampler =
    std::function<void(const float* x, const float* y, const float* z, int count, Text3DRGB* out)>;

struct TextureSpec {
    std::string name;
    std::string summary;
    // The image size when none is asked for: square for the solid textures,
    // a wide strip for the ramp and the spline.
    int defaultWidth;
    int defaultHeight;
    // Every option; "region" is always among them.
    std::vector<OptionSpec> options;
    Sampler (*makeSampler)(const Values& values);
    // A grey texture of one value (r = g = b), which --ramp colours and
    // --normal-map takes as a height.
    bool scalar = false;
    // The texture over space; null for the ramp and the spline, which vary
    // along x alone. The chessboard's tiles ignore z.
    SolidSampler (*makeSolid)(const Values& values) = nullptr;
};

// Every texture, in the order of the help text and the gallery.
const std::vector<TextureSpec>& Textures();

const TextureSpec* FindTexture(const std::string& name);
const OptionSpec* FindOption(const TextureSpec& texture, const std::string& name);

// The five keys (colorK, positionK) of resolved ramp values.
std::array<ColorCursor, 5> RampKeysOf(const Values& values);

// A scalar sampler's value coloured through the five keys of `ramp`, the
// resolved values of a ramp texture (ComputeRampColor).
Sampler ThroughRamp(Sampler scalar, const Values& ramp);

// The tangent-space normal of a scalar sampler taken as a height h, by
// central differences over `dx` and `dy` (one pixel): (-s dh/dx, -s dh/dy, 1)
// normalised, stored as n / 2 + 1/2 (OpenGL convention: +y, green, points
// up the image).
Sampler NormalMap(Sampler scalar, float strength, float dx, float dy);

// The name of the option every texture has for its sampled rectangle.
inline const char* const kRegionOption = "region";

} // namespace moxpreview
