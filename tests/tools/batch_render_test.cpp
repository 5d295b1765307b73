// Rendering through the library's batch calls gives the bytes of one
// single-point call per pixel: each command line's files against a per-pixel
// reference, written here as the tool rendered before it had batch calls,
// encoded alike, on every batch path this machine has.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/Render.h"
#include "shaders/QORMoxBatch.h"
#include "support/BatchPaths.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

// ---- The per-pixel reference ------------------------------------------------

using PointSampler = std::function<Text3DRGB(float x, float y)>;

// Puts one scalar in all three channels so that scalar textures fit PointSampler; the ramp and the
// normal map below read it back from r alone.
Text3DRGB Grey(float v) { return {v, v, v}; }

// Collects five keys by option name: k = 0 reads color0 and position0, k = 4 reads color4 and
// position4. Absent keys (position exactly -1) keep their place, because the callers pass all five
// on by index.
std::array<ColorCursor, 5> Keys(const Values& v)
{
    std::array<ColorCursor, 5> keys{};
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k);
        keys[k] = {v.Color("color" + n), v.Scalar("position" + n)};
    }
    return keys;
}

// The texture at one point, by its single-point library function.
PointSampler PointSamplerOf(const std::string& texture, const Values& v)
{
    // The order of the branches matters: options are read only after the textures without them
    // have returned. Chessboard has no z, for instance, so it must return before z is read.
    if (texture == "ramp") {
        const auto k = Keys(v);
        // Capturing by value copies the array into the closure, so k.data() points at the
        // closure's own keys and stays valid after this function returns. The y argument goes
        // unused: a ramp is the same in every row.
        return [=](float x, float) { return ComputeRampColor(x, k.data()); };
    }
    if (texture == "spline") {
        // std::function copies its closure when it is copied. The shared pointer lets those copies
        // share one knot list and keeps that list alive after this function returns.
        auto knots = std::make_shared<std::vector<Text3DRGB>>(v.Colors("knots"));
        return [=](float x, float) {
            return SplineRGB(x, static_cast<int>(knots->size()), knots->data());
        };
    }
    if (texture == "chessboard") {
        const float tx = v.Scalar("tile-size-x"), ty = v.Scalar("tile-size-y");
        const float ex = v.Scalar("edge-size-x"), ey = v.Scalar("edge-size-y");
        const float shift = v.Scalar("row-shift"), blur = v.Scalar("blur");
        const Text3DRGB edge = v.Color("edge-color");
        std::array<ColorCursor, 4> t{};
        // The options count tiles from 1 and the array from 0: k = 0 reads tile-color1 and
        // tile-position1.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k + 1);
            t[k] = {v.Color("tile-color" + n), v.Scalar("tile-position" + n)};
        }
        return [=](float x, float y) {
            return Chessboard(x, y, tx, ty, ex, ey, shift, blur, edge, t[0].color, t[0].position,
                              t[1].color, t[1].position, t[2].color, t[2].position, t[3].color,
                              t[3].position);
        };
    }
    // z is captured by value in the samplers below, so a sampler stays at the z it was built with.
    // A new frame therefore needs a new sampler after z has been set.
    const int d = v.Integer("dimension");
    const float z = v.Scalar("z");
    if (texture == "noise")
        return [=](float x, float y) { return Grey(NormalizeGNoise(d, x, y, z)); };
    const float o = v.Scalar("octaves"), l = v.Scalar("lacunarity"), g = v.Scalar("gain");
    if (texture == "fbm") return [=](float x, float y) { return Grey(Fbm(d, x, y, z, o, l, g)); };
    if (texture == "turbulence")
        return [=](float x, float y) { return Grey(Turbulence(d, x, y, z, o, l, g)); };
    // Read as an integer for all the textures left; Rock and MarbleShader take it as an unsigned
    // char, the vein functions as it is.
    const int turbulence = v.Integer("turbulence");
    const float fade = v.Scalar("fade-size");
    if (texture == "rock") {
        const Text3DRGB c0 = v.Color("color0"), c1 = v.Color("color1");
        return [=](float x, float y) {
            return Rock(d, x, y, z, static_cast<unsigned char>(turbulence), o, l, g, fade, c0, c1);
        };
    }
    const auto k = Keys(v);
    if (texture == "marble") {
        return [=](float x, float y) {
            return MarbleShader(d, x, y, z, static_cast<unsigned char>(turbulence), o, l, g, fade,
                                k[0].color, k[0].position, k[1].color, k[1].position, k[2].color,
                                k[2].position, k[3].color, k[3].position, k[4].color,
                                k[4].position);
        };
    }
    // Whatever name reaches this point other than "vein" is drawn with VeinAlternateColorPattern,
    // so a new texture needs its own branch above. The conditional compiles only while both
    // functions have the same signature, and so share the one call below.
    const auto vein = texture == "vein" ? VeinPattern : VeinAlternateColorPattern;
    const auto direction = static_cast<QORDirectionText3D>(v.Integer("direction"));
    const float weight = v.Scalar("noise-weight");
    return [=](float x, float y) {
        return vein(d, direction, x, y, z, turbulence, weight, o, l, g, fade, k[0].color,
                    k[0].position, k[1].color, k[1].position, k[2].color, k[2].position, k[3].color,
                    k[3].position, k[4].color, k[4].position);
    };
}

// The image of one render request, one call per pixel: the texture, through
// a ramp or as a normal map over one pixel's step, then tiled.
Image PerPixelImage(const RenderRequest& r, const Values& v, const Values* ramp)
{
    const Region region = v.GetRegion(kRegionOption);
    PointSampler sample = PointSamplerOf(r.texture->name, v);
    // The keys come from the ramp preset's values, not from the texture's. The lambda holds a copy
    // of the sampler as it was before the assignment; captured by reference, it would call itself
    // without end.
    if (ramp != nullptr) {
        const auto keys = Keys(*ramp);
        sample = [=](float x, float y) { return ComputeRampColor(sample(x, y).r, keys.data()); };
    } else if (r.normalMap) {
        // The difference and the division are done in double and rounded to float once. A region
        // from 0 to 1 over 4 pixels gives 0.25. Rounding earlier could change the last bit, and
        // with it the bytes compared.
        const auto step = [](float a, float b, int pixels) {
            return static_cast<float>((static_cast<double>(b) - static_cast<double>(a)) / pixels);
        };
        const float dx = step(region.x0, region.x1, r.width);
        const float dy = step(region.y0, region.y1, r.height);
        const float s = r.normalStrength;
        // Central differences: each slope is the value one pixel ahead minus the value one pixel
        // behind, over two steps. The texture is sampled four times per pixel and never at the
        // pixel's own point.
        sample = [=](float x, float y) {
            const float slopeX = (sample(x + dx, y).r - sample(x - dx, y).r) / (dx + dx);
            const float slopeY = (sample(x, y + dy).r - sample(x, y - dy).r) / (dy + dy);
            // The normal is (-s slopeX, -s slopeY, 1) scaled to length 1, then mapped from -1..1
            // to 0..1. A flat spot has length 1 and stores (0.5, 0.5, 1). The 1 under the root
            // keeps finite slopes from dividing by zero. Keep the grouping of the operations,
            // since another order may round differently.
            const float nx = -(s * slopeX), ny = -(s * slopeY);
            const float length = std::sqrt(((nx * nx) + (ny * ny)) + 1.0f);
            const auto stored = [length](float n) { return ((n / length) * 0.5f) + 0.5f; };
            return Text3DRGB{stored(nx), stored(ny), stored(1.0f)};
        };
    }
    Image image;
    image.width = r.width;
    image.height = r.height;
    // Rows are the outer loop, so rgb holds row 0 first, three floats per pixel; a 7x3 image ends
    // with 63 floats.
    for (int row = 0; row < r.height; ++row) {
        for (int column = 0; column < r.width; ++column) {
            const Text3DRGB c =
                sample(PixelX(region, r.width, column), PixelY(region, r.height, row));
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return r.tile ? Tiled2x2(image) : image;
}

// ---- Comparing --------------------------------------------------------------

std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// Where two byte strings first differ, for the failure message.
std::string FirstDifference(const std::string& got, const std::string& expected)
{
    // Stops at the end of the shorter string, so a file cut short is reported at its own length:
    // "abc" against "abcd" gives byte 3 of 4 (written 3).
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return "first difference at byte " + std::to_string(at) + " of " +
           std::to_string(expected.size()) + " (written " + std::to_string(got.size()) + ")";
}

// Runs `render ARGS -o out.EXT` on every batch path and compares each file
// written (one, or one a frame) with the per-pixel reference, encoded alike.
void ExpectPerPixelBytes(std::vector<std::string> args, const std::string& extension)
{
    TempFolder folder;
    args.insert(args.begin(), "render");
    args.insert(args.end(), {"-o", folder / ("out" + extension), "--quiet"});
    SCOPED_TRACE(Joined(args));
    // The same default thread count and presets folder as RunTool's, so this request describes
    // what the runs below carry out. A failed ASSERT here leaves only this function; the calling
    // test goes on to its next case.
    const auto parsed = ParseCommandLine(args, 4, ShippedPresets());
    ASSERT_TRUE(std::holds_alternative<ParsedCommandLine>(parsed)) << std::get<std::string>(parsed);
    const auto& r = std::get<RenderRequest>(std::get<ParsedCommandLine>(parsed).request);
    const PresetCatalogs catalogs(ShippedPresets());
    std::string error;
    auto values = ResolveValues(*r.texture, r.overrides, &catalogs, r.preset, error);
    ASSERT_TRUE(values) << error;
    std::optional<Values> ramp;
    if (!r.ramp.empty()) ramp = ResolveValues(*FindTexture("ramp"), {}, &catalogs, r.ramp, error);
    // Fails when a ramp was asked for but did not resolve; without this check the reference would
    // silently be drawn without it.
    ASSERT_EQ(ramp.has_value(), !r.ramp.empty()) << error;

    // Each frame's expected bytes, by file name; frame k at z + k D.
    std::vector<std::pair<std::string, std::string>> expected;
    // Read once, before the loop overwrites z in values. Without frames it is not read at all, as
    // a texture such as chessboard has none.
    const float z0 = r.frames > 0 ? values->Scalar("z") : 0.0f;
    for (int k = 0; k < std::max(r.frames, 1); ++k) {
        std::string name = "out" + extension;
        if (r.frames > 0) {
            // Each z is computed from z0 in double and rounded once, so no error builds up from
            // frame to frame: with a step of 0.37 the third frame lies at z0 + 0.74.
            const float z =
                static_cast<float>(static_cast<double>(z0) + k * static_cast<double>(r.zStep));
            values->Set("z", {FormatScalar(z), z, Origin::CommandLine});
            // File numbers start at 1 and the extension follows them: k = 0 gives out.0001.pfm.
            // The number part takes 8 characters and its terminator, which fits the 16.
            char number[16];
            std::snprintf(number, sizeof number, "out.%04d", k + 1);
            name = number + extension;
        }
        const auto bytes =
            EncodeImage(PerPixelImage(r, *values, ramp ? &*ramp : nullptr), OutputSettingsOf(r), 1);
        expected.emplace_back(name, std::string(bytes.begin(), bytes.end()));
    }
    for (const QORBatchPath path : testing_support::AvailableBatchPaths()) {
        SCOPED_TRACE(BatchPathName(path));
        // Removes what the previous path wrote; otherwise a run that wrote nothing would pass on
        // the old files. On the first path there is nothing to remove, which is no error.
        for (const auto& file : expected)
            fs::remove(folder / file.first);
        // The tool runs in this process, so the path set here applies to it. The best path is
        // restored before the ASSERT, which may return early and would otherwise leave the forced
        // path to later tests.
        SetBatchPath(path);
        const RunResult run = RunTool(args);
        SetBatchPath(BatchPathBest);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [name, bytes] : expected) {
            const std::string written = ReadFile(folder / name);
            // Compared as a bool so that a failure prints the first differing byte rather than two
            // whole binary files.
            EXPECT_TRUE(written == bytes) << name << ": " << FirstDifference(written, bytes);
        }
    }
}

// Every texture at odd sizes and thread counts, each noise dimension, the
// ramp, the normal map, the tiling, the frames, every format and NaN pixels.
TEST(BatchRender, CommandLinesGiveTheBytesOfOnePixelAtATime)
{
    // The arguments leave out "render" and the output file, which ExpectPerPixelBytes adds; the
    // extension chooses the file format.
    struct Case {
        std::vector<std::string> args;
        std::string extension;
    };
    std::vector<Case> cases;
    for (const TextureSpec& t : Textures()) {
        cases.push_back({{t.name, "--size", "1x1", "--threads", "1"}, ".pfm"});
        cases.push_back({{t.name, "--size", "7x3", "--threads", "3"}, ".pfm"});
        // 257 and 129 are both one more than a power of two, so rows leave a single pixel over at
        // lane counts such as 4, 8 or 16, and 129 rows do not divide evenly among 16 threads.
        cases.push_back({{t.name, "--size", "257x129", "--threads", "16"}, ".pfm"});
        cases.push_back({{t.name, "--size", "31x17"}, ".png"});
    }
    for (const char* d : {"1", "2"})
        for (const char* t : {"noise", "fbm", "turbulence", "marble", "rock", "vein"})
            cases.push_back({{t, "--dimension", d, "--size", "33x17"}, ".pfm"});
    // Scalar textures only, as --ramp and --normal-map refuse the others.
    for (const char* t : {"fbm", "turbulence", "noise"}) {
        cases.push_back({{t, "--ramp", "HeatRamp", "--size", "65x31", "--threads", "5"}, ".pfm"});
        cases.push_back({{t, "--ramp", "Sunset", "--size", "7x3", "--depth", "16"}, ".png"});
        cases.push_back({{t, "--normal-map", "2.5", "--size", "65x31", "--threads", "2"}, ".pfm"});
        // With one pixel the step is the whole width or height of the region, so the slopes are
        // taken from points a full region away on either side.
        cases.push_back({{t, "--normal-map", "1", "--size", "1x1"}, ".png"});
        cases.push_back({{t, "--normal-map", "0.7", "--tile", "--size", "9x5"}, ".exr"});
    }
    for (const char* t : {"marble", "vein-alternate", "chessboard"}) {
        cases.push_back({{t, "--tile", "--size", "13x7", "--threads", "4"}, ".pfm"});
        cases.push_back({{t, "--size", "31x9"}, ".exr"});
        cases.push_back({{t, "--size", "31x9", "--encoding", "linear"}, ".png"});
    }
    cases.push_back(
        {{"marble", "--frames", "3", "--z-step", "0.37", "--size", "17x11", "--threads", "3"},
         ".pfm"});
    cases.push_back({{"fbm", "--ramp", "HeatRamp", "--frames", "2", "--size", "9x9"}, ".png"});
    // Fractal sums that overflow to NaN: through the ramps to exact colours,
    // and as grey only as display codes, since the batch calls promise a NaN
    // where the single-point call gives one, not its bits.
    for (const char* t : {"marble", "vein", "vein-alternate"})
        cases.push_back({{t, "--gain", "1e30", "--size", "37x5"}, ".pfm"});
    cases.push_back({{"turbulence", "--gain", "1e30", "--size", "37x5"}, ".png"});
    for (const Case& c : cases)
        ExpectPerPixelBytes(c.args, c.extension);
}

TEST(BatchRender, EveryPresetGivesTheBytesOfOnePixelAtATime)
{
    const PresetCatalogs catalogs(ShippedPresets());
    const std::vector<std::string> names = catalogs.PresetNames();
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(names.empty()) << ShippedPresets();
    for (const std::string& name : names) {
        std::string error;
        // A preset belongs to one texture and render refuses it for another, so the texture is
        // looked up from the preset.
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        ExpectPerPixelBytes({texture->name, "--preset", name, "--size", "96x41", "--threads", "7"},
                            ".pfm");
        // A width alone takes its height from the texture's aspect: a ramp preset gives 64x8 here.
        ExpectPerPixelBytes({texture->name, "--preset", name, "--size", "64"}, ".png");
    }
}

} // namespace
