// The views of a texture that the tool puts between the library and the
// image: seamless tiles, a display range, a ramp and a normal map. Each is a
// sampler wrapped around the texture's own, so a renderer calls it row by row
// (or band by band) like any sampler; none changes what a library function
// returns, only which points are asked for and how the values are shown.
#pragma once

#include <optional>
#include <string>

#include "moxpreview/cli/CommandLine.h"
#include "textures/Presets.h"
#include "textures/Textures.h"

namespace moxpreview {

// The texture made periodic over `region`, with periods px = x1 - x0 and
// py = y1 - y0. A point is first wrapped into the region (u = x - x0 modulo
// px, likewise v); within the last quarter of each period the texture is
// blended with its copy one period back, f(x - px, y), by a weight w that
// rises smoothly (3t^2 - 2t^3) from 0 at the start of the band to 1 at the
// edge. Both axes together:
//   (1-wx)(1-wy) f(x,y) + wx(1-wy) f(x-px,y) + (1-wx)wy f(x,y-py) + wx wy f(x-px,y-py).
// At the right edge this is f(x0, y), the value at the left edge, so the
// image of the region tiles without a seam; the other three quarters show
// the texture as it is. A region of zero or non-finite size is left as is.
// `band` (above 0, at most kMaxSeamlessBand) is the share of the period
// blended in place of the last quarter.
Sampler Seamless(Sampler texture, const Region& region, float band = kSeamlessBand);

// The display range: every channel v shown as (v - low) / (high - low), so
// that low maps to black and high to white (the encoder clamps beyond, or,
// `clamped`, the result is clamped to 0..1: a height for a normal map).
// low < high, both finite; a span beyond the largest float is computed at
// half scale, (v/2 - low/2) / (high/2 - low/2).
Sampler Levels(Sampler scalar, float low, float high, bool clamped = false);

// The values of the ramp preset `name`, or nullopt and `error`.
std::optional<Values> RampValues(const PresetCatalogs& catalogs, const std::string& name,
                                 std::string& error);

// The sampler a render request asks for, over the resolved `values`: the
// texture's own, made seamless, through the display range, then through the
// ramp `ramp` (the values of r.ramp) or as a normal map.
Sampler ViewSampler(const RenderRequest& r, const Values& values, const Values* ramp);

} // namespace moxpreview
