// The table of every texture: its name, its options (one for every
// parameter of the library function, plus the sampled region and its
// height), and how a set of their values becomes the library's batch calls.
//
// A front end (moxpreview, its editor, the Python module) takes everything
// from here: Textures() or BatchTextures() for the list, each option's
// name, kind, default, range and help for its own arguments (Identifier()
// for a name in a programming language), a Values of every option (default
// values from DefaultValues(), each one replaced by Values::Set after
// CheckValue), and Bind() for the batch calls over points or a grid window;
// a front end's own single-point calls hold their values as PointValues and
// call the texture's point(), which reads them as Bind reads Values.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/QORMoxBatch.h"
#include "textures/Options.h"

namespace moxpreview {

// The colours at the points (x[k], y[k]) of the sampled plane, k < count,
// into out[k]: one batch call of the library function where it has one, so a
// row of an image costs one call. out[k] is, bit for bit, what one call at
// that point alone gives (where that is a NaN, a NaN of any sign and payload).
// A sampler is pure and may be called from several threads at once.
using Sampler = std::function<void(const float* x, const float* y, int count, Text3DRGB* out)>;

// The batch forms of one texture with its values bound. out holds `channels`
// floats a point: 1 for a grey texture (one float), 3 for r, g, b (one
// Text3DRGB). Both are pure and may run on several threads at once.
struct BatchCall {
    int channels = 3;
    // The points (x[k], y[k], z[k]), k < count; a texture without a "z"
    // option reads no z, which may then be null.
    std::function<void(const float* x, const float* y, const float* z, int count, float* out)>
        points;
    // The window of the grid, row by row (see QORBatchWindow); empty where
    // the library has no grid form (the ramp and the spline).
    std::function<void(const QORBatchGrid& grid, const QORBatchWindow& window, float* out)> window;
};

// The values of one single-point call: count option names and their values
// (a number in [0], a colour in all three), in any order, held by the
// caller; read by option name as Values is.
struct PointValues {
    const std::string* names;
    const std::array<float, 3>* values;
    std::size_t count;

    // std::logic_error where no value has that name.
    const std::array<float, 3>& At(std::string_view name) const;
    float Scalar(std::string_view name) const { return At(name)[0]; }
    int Integer(std::string_view name) const { return static_cast<int>(At(name)[0]); }
    Text3DRGB Color(std::string_view name) const
    {
        const std::array<float, 3>& c = At(name);
        return {c[0], c[1], c[2]};
    }
};

// The single-point function of a texture at (x, y, z) with `values`, every
// option but the view's: a grey texture's value as r = g = b.
using PointCall = Text3DRGB (*)(const PointValues& values, float x, float y, float z);

struct TextureSpec {
    // The name on moxpreview's command line and in presets ("vein-alternate").
    std::string name;
    // The name in a programming language, letters, digits and '_': the
    // Python function's ("vein_alternate"; "normalize_gnoise" for noise).
    std::string identifier;
    std::string summary;
    // The image size when none is asked for: square for the solid textures,
    // a wide strip for the ramp and the spline.
    int defaultWidth;
    int defaultHeight;
    // Every option; "region" is always among them.
    std::vector<OptionSpec> options;
    // The batch calls with `values`, the resolved values of every option.
    BatchCall (*bind)(const Values& values);
    // The single-point call, read as bind reads its values; null for the
    // textures with no batch form (the ramp and the spline).
    PointCall point;
    // A grey texture of one value (r = g = b), which --ramp colours and
    // --normal-map takes as a height.
    bool scalar = false;
    // Whether moxpreview shows it (GNoise, in -1..1, is left to the
    // scripting front ends: NormalizeGNoise is its image).
    bool previewed = true;
};

// Every texture moxpreview shows, in the order of the help text and the
// gallery.
const std::vector<TextureSpec>& Textures();

// Every texture the library has batch and grid forms of, moxpreview's and
// the ones it leaves out: the textures of a scripting front end.
const std::vector<const TextureSpec*>& BatchTextures();
const TextureSpec* FindBatchTexture(const std::string& identifier);

// The batch calls of `texture` with `values` (texture.bind).
inline BatchCall Bind(const TextureSpec& texture, const Values& values)
{
    return texture.bind(values);
}

// Whether the texture reads z (it has a "z" option); else it is a texture of
// x and y alone.
bool ReadsZ(const TextureSpec& texture);

// The sampler of the plane at the height of the "z" option (or of x and y
// alone): the points form of Bind(), a grey texture's value as r = g = b.
Sampler MakeSampler(const TextureSpec& texture, const Values& values);

// The built-in default of every option, as Values (Origin::BuiltIn).
Values DefaultValues(const TextureSpec& texture);

const TextureSpec* FindTexture(const std::string& name);
const OptionSpec* FindOption(const TextureSpec& texture, const std::string& name);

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
