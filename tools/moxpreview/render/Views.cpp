/*
 * Builds the sampler chain for a render request by nesting one sampler inside another. ViewSampler
 * assembles the chain from the inside out, so a batch of points enters at the last wrapper and the
 * colours come back through Seamless before Levels. Seamless changes the points asked for, using
 * Wrap for positions and weights, SampleAt for the batched calls and Mix for the blend; Levels
 * changes only the returned colours. RampValues separately prepares the values that ViewSampler
 * accepts as its ramp.
 */
#include "moxpreview/render/Views.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moxpreview {
namespace {

// One axis of Seamless: the point wrapped into the period, its copy one
// period back, and the weight of that copy.
struct Wrapped {
    float inside;
    // Read only where weight is above 0.
    float back;
    float weight;
};

Wrapped Wrap(float x, double origin, double period)
{
    // fmod keeps the sign of its first operand, so points before the origin need a shift of one
    // period. With origin 0 and period 4, x = -1 gives u = -1 and t = -0.25, then u = 3 and t =
    // 0.75. Testing t rather than u makes this work for a negative period too.
    double u = std::fmod(static_cast<double>(x) - origin, period);
    double t = u / period;
    if (t < 0.0) {
        u += period;
        t += 1.0;
    }
    // t may be exactly 1: adding 1 to a tiny negative t can round up to it. The weight is then 1
    // and the copy, at the origin, replaces the point.
    if (!(t >= 0.0 && t <= 1.0)) return {x, x, 0.0f}; // x not finite
    const double start = 1.0 - static_cast<double>(kSeamlessBand);
    double weight = 0.0;
    if (t > start) {
        const double s = std::min(1.0, (t - start) / static_cast<double>(kSeamlessBand));
        weight = s * s * (3.0 - 2.0 * s);
    }
    return {static_cast<float>(origin + u), static_cast<float>(origin + u - period),
            static_cast<float>(weight)};
}

// The texture at the points k of `picked`, (xs[k], ys[k]), in one call.
std::vector<Text3DRGB> SampleAt(const Sampler& texture, const std::vector<int>& picked,
                                const std::vector<Wrapped>& xs, bool backX,
                                const std::vector<Wrapped>& ys, bool backY)
{
    // Results are packed in the order of `picked`: out[i] belongs to point picked[i], not to point
    // i.
    std::vector<float> x, y;
    x.reserve(picked.size());
    y.reserve(picked.size());
    for (int k : picked) {
        const Wrapped& wx = xs[static_cast<std::size_t>(k)];
        const Wrapped& wy = ys[static_cast<std::size_t>(k)];
        x.push_back(backX ? wx.back : wx.inside);
        y.push_back(backY ? wy.back : wy.inside);
    }
    std::vector<Text3DRGB> out(picked.size());
    if (!picked.empty()) texture(x.data(), y.data(), static_cast<int>(picked.size()), out.data());
    return out;
}

Text3DRGB Mix(Text3DRGB a, Text3DRGB b, float w)
{
    const auto mix = [w](float p, float q) { return (p * (1.0f - w)) + (q * w); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

} // namespace

Sampler Seamless(Sampler texture, const Region& region)
{
    const double x0 = static_cast<double>(region.x0), y0 = static_cast<double>(region.y0);
    const double px = static_cast<double>(region.x1) - x0;
    const double py = static_cast<double>(region.y1) - y0;
    // Wrap divides by the period, so a zero or non-finite one must not reach it.
    if (!(std::isfinite(px) && std::isfinite(py) && px != 0.0 && py != 0.0)) return texture;
    // Captures by value, so the returned sampler does not depend on this call's arguments staying
    // alive.
    return [=](const float* x, const float* y, int count, Text3DRGB* out) {
        const auto n = static_cast<std::size_t>(count);
        std::vector<Wrapped> xs(n), ys(n);
        std::vector<int> all(n), alongX, alongY, both;
        for (std::size_t k = 0; k < n; ++k) {
            xs[k] = Wrap(x[k], x0, px);
            ys[k] = Wrap(y[k], y0, py);
            all[k] = static_cast<int>(k);
            if (xs[k].weight > 0.0f) alongX.push_back(static_cast<int>(k));
            if (ys[k].weight > 0.0f) alongY.push_back(static_cast<int>(k));
            if (xs[k].weight > 0.0f && ys[k].weight > 0.0f) both.push_back(static_cast<int>(k));
        }
        // Only the points in a band ask for a copy; the rest cost one call.
        const auto here = SampleAt(texture, all, xs, false, ys, false);
        const auto backX = SampleAt(texture, alongX, xs, true, ys, false);
        const auto backY = SampleAt(texture, alongY, xs, false, ys, true);
        const auto backXY = SampleAt(texture, both, xs, true, ys, true);
        std::vector<Text3DRGB> left(here.begin(), here.end()), right(n);
        // Mixed along x first, on the row at y and on the row one period back.
        for (std::size_t i = 0; i < alongX.size(); ++i) {
            const auto k = static_cast<std::size_t>(alongX[i]);
            left[k] = Mix(here[k], backX[i], xs[k].weight);
        }
        // `both` holds the members of alongY that also have an x weight, in the same ascending
        // order, so one running index pairs them. With alongY {2, 3} and both {3}, point 2 leaves
        // j alone and point 3 takes backXY[0].
        std::size_t j = 0;
        for (std::size_t i = 0; i < alongY.size(); ++i) {
            const auto k = static_cast<std::size_t>(alongY[i]);
            Text3DRGB copy = backY[i];
            if (xs[k].weight > 0.0f) copy = Mix(copy, backXY[j++], xs[k].weight);
            right[k] = copy;
        }
        // right[k] was filled only for points with a y weight, so the test here must match the one
        // that built alongY.
        for (std::size_t k = 0; k < n; ++k)
            out[k] = ys[k].weight > 0.0f ? Mix(left[k], right[k], ys[k].weight) : left[k];
    };
}

Sampler Levels(Sampler scalar, float low, float high)
{
    const float span = high - low;
    return [=](const float* x, const float* y, int count, Text3DRGB* out) {
        // The colours are written to `out` first and then rescaled in place. With low 2 and high
        // 6, a channel of 3 becomes 0.25.
        scalar(x, y, count, out);
        const auto show = [=](float v) { return (v - low) / span; };
        std::transform(out, out + count, out, [&](Text3DRGB c) {
            return Text3DRGB{show(c.r), show(c.g), show(c.b)};
        });
    };
}

std::optional<Values> RampValues(const PresetCatalogs& catalogs, const std::string& name,
                                 std::string& error)
{
    const TextureSpec* texture = PresetTexture(catalogs, name, error);
    if (texture == nullptr) return std::nullopt;
    // The preset's texture is checked before its values are resolved, so a preset of another kind
    // ends here with its own message.
    if (texture->name != "ramp") {
        error = "--ramp: '" + name + "' is a " + texture->name + " preset, not a ramp preset";
        return std::nullopt;
    }
    return ResolveValues(*texture, {}, &catalogs, name, error);
}

Sampler ViewSampler(const RenderRequest& r, const Values& values, const Values* ramp)
{
    Sampler sample = MakeSampler(*r.texture, values);
    const Region region = values.GetRegion(kRegionOption);
    if (r.seamless) sample = Seamless(std::move(sample), region);
    if (r.levels) sample = Levels(std::move(sample), r.levelsLow, r.levelsHigh);
    // A ramp takes precedence: when one is given, r.normalMap is not looked at.
    if (ramp != nullptr) return ThroughRamp(std::move(sample), *ramp);
    if (!r.normalMap) return sample;
    // The signed distance between neighbouring pixel centres, subtracted in double: a region from
    // 0 to 4 over 256 pixels gives 0.015625.
    const auto step = [](float a, float b, int pixels) {
        return static_cast<float>((static_cast<double>(b) - static_cast<double>(a)) / pixels);
    };
    return NormalMap(std::move(sample), r.normalStrength, step(region.x0, region.x1, r.width),
                     step(region.y0, region.y1, r.height));
}

} // namespace moxpreview
