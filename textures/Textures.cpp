/*
 * Builds the table of textures, each with its options, default texts and bindings to the shader
 * library, and turns option values into samplers that fill arrays of colours. The templates that
 * fill the library's parameter structures serve both the batch calls and the single-point
 * functions, so both routes read an option in the same way. MakeSampler binds the values once and
 * returns a function of x and y; ThroughRamp and NormalMap wrap such a function in another. The
 * table is built on first use and not changed afterwards, which is why the lookups can hand out
 * plain pointers into it.
 */
#include "textures/Textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"

namespace moxpreview {
namespace {

using Options = std::vector<OptionSpec>;

// The order of the groups becomes the order of the texture's options. Duplicates are not removed,
// and FindOption would return the first of two options with one name. An initializer list gives
// const access to its elements, so the options are copied, not moved.
Options Join(std::initializer_list<Options> groups)
{
    Options all;
    for (const Options& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// ---- Option groups shared by several textures ----------------------------

// A number option with the span of its slider.
OptionSpec Number(std::string name, const char* defaultText, std::string help, SliderRange range)
{
    // The default stays text here and is converted by DefaultValues, so it has to be written as a
    // user would type it.
    OptionSpec option{std::move(name), Kind::Scalar, defaultText, std::move(help)};
    option.range = std::move(range);
    return option;
}

// A number option the texture takes but never reads.
OptionSpec Unread(OptionSpec option)
{
    // This is only a mark. The value is still looked up by name and put into the parameter
    // structure, so an unread option cannot simply be dropped from its texture: KeysOf asks for
    // position0 and ChessboardOf for tile-position1 in any case.
    option.unread = true;
    return option;
}

// A number option an editor may move together with `other`.
OptionSpec Paired(OptionSpec option, std::string other)
{
    option.pairedWith = std::move(other);
    return option;
}

// The region and the optional z say where to sample, not how the pattern looks, and both get the
// view mark. The presence of z has a second effect: ReadsZ tests for it, and MakeSampler then
// supplies a z coordinate for each point.
Options View(const char* region, bool height)
{
    Options view{{kRegionOption, Kind::Region, region,
                  "the rectangle of the plane that is sampled; the image's top edge is y1"}};
    if (height)
        view.push_back(Number("z", "0.5", "the height of the sampled plane", {-4.0f, 4.0f, 0.01f}));
    for (OptionSpec& option : view)
        option.view = true;
    return view;
}

OptionSpec Dimension()
{
    return {"dimension", Kind::Integer,
            "3",         "noise dimension: 1 uses x, 2 uses x and y, 3 uses x, y and z",
            1,           3};
}

// The arguments every fractal sum takes after the point.
Options FractalSum(const char* octaves, const char* lacunarity, const char* gain)
{
    return {
        Number("octaves", octaves, "number of octaves; a fraction adds a whole one",
               {1.0f, 16.0f, 0.1f, "a fraction adds a whole octave"}),
        Number("lacunarity", lacunarity, "frequency factor from one octave to the next",
               {1.0f, 4.0f, 0.01f}),
        Number("gain", gain, "amplitude factor from one octave to the next", {0.0f, 1.0f, 0.01f})};
}

// The argument is the default text of the switch, not a condition: marble passes "on", while rock
// and both vein textures pass "off".
OptionSpec TurbulenceSwitch(const char* on)
{
    return {"turbulence", Kind::Switch, on,
            "on: sum the absolute noise (Turbulence); off: the signed noise (Fbm)"};
}

// The four textures that use this pass "10" as the default. That lies beyond the slider's upper
// end of 5 and leaves the pattern unfaded, so the default is a value the slider itself does not
// cover.
OptionSpec FadeSize(const char* size)
{
    // Between 5/3 and 5 the fade blends the value toward 0; outside that span
    // the image is either flat or unfaded, so the slider covers only it.
    return Number("fade-size", size,
                  "fades the pattern: 0 gives its value 1, up to 5/3 its value 0, 5 or more (or "
                  "negative) leaves it unfaded",
                  {5.0f / 3.0f, 5.0f, 0.01f,
                   "5/3 to 5 blends the pattern toward the colour at 0 (a strong fade shows only "
                   "the keys near 0); below 5/3 the image is flat, 5 or more leaves it unfaded"});
}

OptionSpec NoiseWeight()
{
    return Number("noise-weight", "0.5", "how far the noise bends the bands", {0.0f, 2.0f, 0.01f});
}

// Both members are text because they become default texts of options and go through the same
// conversion as a typed value. A position of "-1" is therefore an ordinary default.
struct KeyDefault {
    const char* color;
    const char* position;
};
using KeyDefaults = std::array<KeyDefault, 5>;

// The five (colour, position) pairs colorK/positionK of a ramp.
Options RampKeys(const KeyDefaults& keys)
{
    Options options;
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k);
        options.push_back({"color" + n, Kind::Color, keys[k].color, "colour of ramp key " + n});
        options.push_back(Number("position" + n, keys[k].position,
                                 "position of ramp key " + n + " in 0..1; -1 leaves the key out",
                                 {-1.0f, 1.0f, 0.01f, "-1 leaves the key out"}));
    }
    return options;
}

// The same five pairs as the alternating veins read them.
Options BandKeys(const KeyDefaults& keys)
{
    Options options{{"color0", Kind::Color, keys[0].color, "base colour between the bands"},
                    Unread(Number("position0", keys[0].position, "not read by this texture",
                                  {-1.0f, 1.0f, 0.01f, "not read by this texture"}))};
    for (std::size_t k = 1; k < 5; ++k) {
        const std::string n = std::to_string(k);
        options.push_back({"color" + n, Kind::Color, keys[k].color,
                           "colour of band " + n + "; the bands take the present colours in turn"});
        options.push_back(Number("position" + n, keys[k].position,
                                 "width of band " + n + " in 0..1; -1 leaves the band out",
                                 {-1.0f, 1.0f, 0.01f, "-1 leaves the band out"}));
    }
    return options;
}

// The value is repeated in all three channels, which lets ThroughRamp and NormalMap read it back
// from r alone.
Text3DRGB Grey(float v) { return {v, v, v}; }

// ---- The library's parameter structures from the values of the options -----
//
// The one place where an option becomes an argument of a library call: V is
// Values (for Bind) or PointValues (for a single point), both read by option
// name.

// The five (colour, position) keys color0/position0 .. color4/position4.
template <class V> std::array<ColorCursor, 5> KeysOf(const V& v)
{
    // No key is dropped here: a position of -1 is passed on unchanged, and the array has five
    // entries whatever the positions say. The names built in the loop must match those made by
    // RampKeys and BandKeys.
    std::array<ColorCursor, 5> keys{};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string n = std::to_string(k);
        keys[k] = {v.Color("color" + n), v.Scalar("position" + n)};
    }
    return keys;
}

// The same keys written into a parameter structure's five.
template <class V> void ReadKeys(const V& v, ColorCursor (&into)[5])
{
    // The structures hold their keys as a plain array, which cannot be assigned from a std::array,
    // hence the copy of the elements.
    const auto keys = KeysOf(v);
    std::copy(keys.begin(), keys.end(), into);
}

// The noise arguments of the fractal textures.
template <class V> QORFractalParameters FractalOf(const V& v)
{
    // The initialiser goes by position, so the order here must follow the members of
    // QORFractalParameters. The last three values are all read as scalars, and exchanging two of
    // them would still compile.
    return {v.Integer("dimension"), v.Scalar("octaves"), v.Scalar("lacunarity"), v.Scalar("gain")};
}

template <class V> QORMarbleParameters MarbleOf(const V& v)
{
    // The switch is read as an integer and narrowed to the unsigned char of this structure; VeinOf
    // passes the same option on without a cast. The keys start empty and are filled by ReadKeys
    // just below.
    QORMarbleParameters p{FractalOf(v),
                          static_cast<unsigned char>(v.Integer("turbulence")),
                          v.Scalar("fade-size"),
                          {}};
    ReadKeys(v, p.keys);
    return p;
}

template <class V> QORRockParameters RockOf(const V& v)
{
    return {FractalOf(v), static_cast<unsigned char>(v.Integer("turbulence")),
            v.Scalar("fade-size"), v.Color("color0"), v.Color("color1")};
}

// Both vein textures take the same parameters.
template <class V> QORVeinParameters VeinOf(const V& v)
{
    // The number of the direction option is cast straight to the library's enum, so the numbers
    // its conversion yields have to agree with the enumerators of QORDirectionText3D.
    QORVeinParameters p{FractalOf(v),
                        static_cast<QORDirectionText3D>(v.Integer("direction")),
                        v.Integer("turbulence"),
                        v.Scalar("noise-weight"),
                        v.Scalar("fade-size"),
                        {}};
    ReadKeys(v, p.keys);
    return p;
}

template <class V> QORChessboardParameters ChessboardOf(const V& v)
{
    QORChessboardParameters p{v.Scalar("tile-size-x"), v.Scalar("tile-size-y"),
                              v.Scalar("edge-size-x"), v.Scalar("edge-size-y"),
                              v.Scalar("row-shift"),   v.Scalar("blur"),
                              v.Color("edge-color"),   {}};
    // The options count from 1 and the array from 0: tile-color1 and tile-position1 fill tiles[0],
    // and tile-color4 fills tiles[3].
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        p.tiles[k] = {v.Color("tile-color" + n), v.Scalar("tile-position" + n)};
    }
    return p;
}

// ---- Batch calls: the library's batch and grid-window forms, bound --------

static_assert(sizeof(Text3DRGB) == 3 * sizeof(float), "a colour is three floats");

// The batch call of a texture with parameters p: Points(p, x, y, z, count,
// out) and Window(p, grid, window, out), Out the result of one point.
template <class Out, class P, class Points, class Window>
BatchCall Bound(P p, Points points, Window window)
{
    // The parameters and both functions are captured by value, so the returned call does not
    // depend on the Values it was made from. Out cannot be deduced and is named by the caller. It
    // also gives the channel count: 1 for float and 3 for Text3DRGB, whose layout the assertion
    // above checks because the float output is reinterpreted as an array of Out.
    BatchCall call;
    call.channels = static_cast<int>(sizeof(Out) / sizeof(float));
    call.points = [p, points](const float* x, const float* y, const float* z, int count,
                              float* out) {
        points(p, x, y, z, count, reinterpret_cast<Out*>(out));
    };
    call.window = [p, window](const QORBatchGrid& grid, const QORBatchWindow& w, float* out) {
        window(p, grid, w, reinterpret_cast<Out*>(out));
    };
    return call;
}

BatchCall BindGNoise(const Values& v)
{
    // The two noise textures need no parameter structure: the bound parameter is the bare
    // dimension.
    return Bound<float>(v.Integer("dimension"), GNoiseBatch, GNoiseGridWindow);
}

BatchCall BindNoise(const Values& v)
{
    return Bound<float>(v.Integer("dimension"), NormalizeGNoiseBatch, NormalizeGNoiseGridWindow);
}

BatchCall BindFbm(const Values& v) { return Bound<float>(FractalOf(v), FbmBatch, FbmGridWindow); }

BatchCall BindTurbulence(const Values& v)
{
    return Bound<float>(FractalOf(v), TurbulenceBatch, TurbulenceGridWindow);
}

BatchCall BindMarble(const Values& v)
{
    return Bound<Text3DRGB>(MarbleOf(v), MarbleShaderBatch, MarbleShaderGridWindow);
}

BatchCall BindRock(const Values& v)
{
    return Bound<Text3DRGB>(RockOf(v), RockBatch, RockGridWindow);
}

BatchCall BindVein(const Values& v)
{
    return Bound<Text3DRGB>(VeinOf(v), VeinPatternBatch, VeinPatternGridWindow);
}

BatchCall BindVeinAlternate(const Values& v)
{
    return Bound<Text3DRGB>(VeinOf(v), VeinAlternateColorPatternBatch,
                            VeinAlternateColorPatternGridWindow);
}

// The batch function has no z parameter, so a small adapter takes the z pointer and ignores it.
// This is what allows MakeSampler to pass a null z for this texture. The window form already has
// the expected parameters and is bound directly.
BatchCall BindChessboard(const Values& v)
{
    // A texture of x and y: no z.
    const auto points = [](const QORChessboardParameters& q, const float* x, const float* y,
                           const float*, int count,
                           Text3DRGB* out) { ChessboardBatch(q, x, y, count, out); };
    return Bound<Text3DRGB>(ChessboardOf(v), points, ChessboardGridWindow);
}

// ---- Single points: the library's single-point functions, read as Bind ----

Text3DRGB GNoisePoint(const PointValues& v, float x, float y, float z)
{
    return Grey(GNoise(v.Integer("dimension"), x, y, z));
}

Text3DRGB NoisePoint(const PointValues& v, float x, float y, float z)
{
    return Grey(NormalizeGNoise(v.Integer("dimension"), x, y, z));
}

// The library function is a template argument, so one body serves both Fbm and Turbulence, and
// each instance is an ordinary function that the table can hold.
template <float (*Sum)(int, float, float, float, float, float, float)>
Text3DRGB FractalPoint(const PointValues& v, float x, float y, float z)
{
    const QORFractalParameters f = FractalOf(v);
    return Grey(Sum(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain));
}

Text3DRGB MarblePoint(const PointValues& v, float x, float y, float z)
{
    const QORMarbleParameters m = MarbleOf(v);
    const QORFractalParameters& f = m.fractal;
    const ColorCursor* k = m.keys;
    // The single-point function takes separate arguments where the batch form takes the structure,
    // so the fields are unpacked by hand. The order differs from that of the structure: the point
    // stands between the dimension and the turbulence flag.
    return MarbleShader(f.dimension, x, y, z, m.useTurbulence, f.octaves, f.lacunarity, f.gain,
                        m.fadeSize, k[0].color, k[0].position, k[1].color, k[1].position,
                        k[2].color, k[2].position, k[3].color, k[3].position, k[4].color,
                        k[4].position);
}

Text3DRGB RockPoint(const PointValues& v, float x, float y, float z)
{
    const QORRockParameters r = RockOf(v);
    const QORFractalParameters& f = r.fractal;
    // The leading :: selects the library's function in the global namespace, whatever the name
    // Rock may mean inside this one.
    return ::Rock(f.dimension, x, y, z, r.useTurbulence, f.octaves, f.lacunarity, f.gain,
                  r.fadeSize, r.color0, r.color1);
}

template <Text3DRGB (*Bands)(int, QORDirectionText3D, float, float, float, int, float, float, float,
                             float, float, Text3DRGB, float, Text3DRGB, float, Text3DRGB, float,
                             Text3DRGB, float, Text3DRGB, float)>
Text3DRGB VeinPoint(const PointValues& v, float x, float y, float z)
{
    const QORVeinParameters b = VeinOf(v);
    const QORFractalParameters& f = b.fractal;
    const ColorCursor* k = b.keys;
    // Here the noise weight comes before the octaves and the fade size after the gain, unlike the
    // order in QORVeinParameters. These are neighbouring floats, so a wrong order would compile
    // and only show in the image.
    return Bands(f.dimension, b.direction, x, y, z, b.useTurbulence, b.noiseWeight, f.octaves,
                 f.lacunarity, f.gain, b.fadeSize, k[0].color, k[0].position, k[1].color,
                 k[1].position, k[2].color, k[2].position, k[3].color, k[3].position, k[4].color,
                 k[4].position);
}

Text3DRGB ChessboardPoint(const PointValues& v, float x, float y, float)
{
    const QORChessboardParameters t = ChessboardOf(v);
    const ColorCursor* k = t.tiles;
    return Chessboard(x, y, t.tileSizeX, t.tileSizeY, t.edgeSizeX, t.edgeSizeY, t.rowShift, t.blur,
                      t.edgeColor, k[0].color, k[0].position, k[1].color, k[1].position, k[2].color,
                      k[2].position, k[3].color, k[3].position);
}

// The ramp and the spline have no batch form: one call a point, over x.
template <class Color> BatchCall OverX(Color color)
{
    // The window member is not set, and BatchTextures relies on that to leave out the ramp and the
    // spline. The channel count is not set either: three floats are written per point, so the
    // default of BatchCall has to be 3.
    BatchCall call;
    call.points = [color](const float* x, const float*, const float*, int count, float* out) {
        std::transform(x, x + count, reinterpret_cast<Text3DRGB*>(out), color);
    };
    return call;
}

BatchCall BindRamp(const Values& v)
{
    const auto keys = KeysOf(v);
    // The keys are captured by value, so the call can outlive both this function and the Values.
    return OverX([keys](float t) { return ComputeRampColor(t, keys.data()); });
}

BatchCall BindSpline(const Values& v)
{
    // SplineRGB takes a pointer to non-const knots but only reads them, so
    // one copy serves every thread.
    auto knots = std::make_shared<std::vector<Text3DRGB>>(v.Colors("knots"));
    // A vector captured by value would be const inside the lambda, and its data() would not give
    // the non-const pointer SplineRGB takes. The shared pointer leaves its target non-const and
    // lets copies of the call share the knots instead of duplicating them.
    return OverX(
        [knots](float t) { return SplineRGB(t, static_cast<int>(knots->size()), knots->data()); });
}

// ---- The table -------------------------------------------------------------

constexpr KeyDefaults kMarbleKeys{{{"0.86,0.85,0.82", "0"},
                                   {"0.78,0.77,0.75", "0.3"},
                                   {"0.28,0.27,0.27", "0.42"},
                                   {"0.7,0.69,0.67", "0.55"},
                                   {"0.9,0.89,0.87", "1"}}};
constexpr KeyDefaults kVeinKeys{{{"0.55,0.36,0.2", "0"},
                                 {"0.7,0.5,0.3", "0.4"},
                                 {"0.9,0.78,0.6", "0.75"},
                                 {"0.35,0.2,0.1", "0.95"},
                                 {"0.3,0.17,0.08", "1"}}};
// BandKeys reads the positions as widths, so they need not increase: bands 1 to 3 are 0.6, 0.5 and
// 0.6 wide, and band 4 starts left out with -1.
constexpr KeyDefaults kBandKeys{{{"0.85,0.82,0.75", "0"},
                                 {"0.55,0.1,0.08", "0.6"},
                                 {"0.1,0.3,0.55", "0.5"},
                                 {"0.2,0.45,0.2", "0.6"},
                                 {"0,0,0", "-1"}}};
constexpr KeyDefaults kRampKeys{{{"0.05,0.05,0.2", "0"},
                                 {"0.6,0.1,0.3", "0.3"},
                                 {"1,0.5,0.1", "0.6"},
                                 {"1,0.9,0.4", "0.85"},
                                 {"1,1,1", "1"}}};

Options ChessboardOptions()
{
    const SliderRange tileSize{0.05f, 4.0f, 0.01f};
    const SliderRange edgeSize{0.0f, 1.0f, 0.005f};
    // Only -1 differs from any other value.
    const SliderRange presence{-1.0f, 1.0f, 1.0f, "-1 leaves the colour out"};
    // Only edge-size-x names a partner; edge-size-y does not point back, so code that looks for
    // the pair has to start from x.
    Options options{
        Number("tile-size-x", "1", "size along x of the plain part of a tile", tileSize),
        Number("tile-size-y", "1", "size along y of the plain part of a tile", tileSize),
        Paired(Number("edge-size-x", "0.15", "width along x of the edge band", edgeSize),
               "edge-size-y"),
        Number("edge-size-y", "0.15", "width along y of the edge band", edgeSize),
        Number("row-shift", "0", "sideways shift of every other row, in tiles",
               {0.0f, 1.0f, 0.01f}),
        Number("blur", "0", "filter width in tiles (at most 0.5); 0 or less: none",
               {0.0f, 0.5f, 0.005f, "0.5 is the most"}),
        {"edge-color", Kind::Color, "0.15,0.15,0.15", "colour on the tile boundaries"},
        {"tile-color1", Kind::Color, "0.9,0.9,0.88", "first tile colour"},
        Unread(Number("tile-position1", "0", "not read: the first tile colour is always present",
                      {-1.0f, 1.0f, 1.0f, "not read"})),
    };
    // Defaults of tile colours 2 to 4, so colour k is found at index k - 2. The first tile colour
    // is always present, the second has position 0 and the other two -1, which makes the default
    // board one of two colours.
    const KeyDefault tiles[3] = {
        {"0.2,0.2,0.25", "0"}, {"0.6,0.2,0.2", "-1"}, {"0.2,0.5,0.3", "-1"}};
    for (int k = 2; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        options.push_back({"tile-color" + n, Kind::Color, tiles[k - 2].color,
                           "tile colour " + n + "; colours cycle along the diagonals"});
        options.push_back(Number("tile-position" + n, tiles[k - 2].position,
                                 "-1 leaves tile colour " + n + " out; any other value keeps it",
                                 presence));
    }
    return options;
}

// A row is filled by position, so its order must follow the members of TextureSpec. The first true
// after the point function stands on the rows bound with a single float channel: fbm, turbulence,
// noise and gnoise. The ramp and the spline have nullptr in place of a point function. Only gnoise
// goes on to a final false, which keeps it out of the previewed textures.
std::vector<TextureSpec> MakeTable()
{
    const auto noiseView = [] { return View("0,0,8,8", true); };
    return {
        {"marble", "marble", "five-key colour ramp over fractal noise (MarbleShader)", 512, 512,
         Join({View("0,0,4,4", true),
               {Dimension(), TurbulenceSwitch("on")},
               FractalSum("6", "2", "0.5"),
               {FadeSize("10")},
               RampKeys(kMarbleKeys)}),
         BindMarble, MarblePoint},
        {"rock", "rock", "blend of two colours by fractal noise (Rock)", 512, 512,
         Join({View("0,0,6,6", true),
               {Dimension(), TurbulenceSwitch("off")},
               FractalSum("8", "2.1", "0.6"),
               {FadeSize("10"),
                {"color0", Kind::Color, "0.22,0.2,0.19", "colour where the noise is 0"},
                {"color1", Kind::Color, "0.72,0.68,0.62", "colour where the noise is 1"}}}),
         BindRock, RockPoint},
        {"vein", "vein", "bands along an axis, bent by noise, through a colour ramp (VeinPattern)",
         512, 512,
         Join({View("0,0,6,6", true),
               {Dimension(),
                {"direction", Kind::Direction, "x", "the axis along which the bands are stacked"},
                TurbulenceSwitch("off"),
                NoiseWeight()},
               FractalSum("4", "2", "0.5"),
               {FadeSize("10")},
               RampKeys(kVeinKeys)}),
         BindVein, VeinPoint<VeinPattern>},
        {"vein-alternate", "vein_alternate",
         "bands in alternating colours over a base colour (VeinAlternateColorPattern)", 512, 512,
         Join({View("0,0,10,10", true),
               {Dimension(),
                {"direction", Kind::Direction, "x", "the axis along which the bands are stacked"},
                TurbulenceSwitch("off"),
                NoiseWeight()},
               FractalSum("4", "2", "0.5"),
               {FadeSize("10")},
               BandKeys(kBandKeys)}),
         BindVeinAlternate, VeinPoint<VeinAlternateColorPattern>},
        {"chessboard", "chessboard", "tiles in up to four colours with soft edges (Chessboard)",
         512, 512, Join({View("0,0,1,1", false), ChessboardOptions()}), BindChessboard,
         ChessboardPoint},
        {"fbm", "fbm", "fractal Brownian motion, as grey (Fbm)", 512, 512,
         Join({noiseView(), {Dimension()}, FractalSum("6", "2", "0.5")}), BindFbm,
         FractalPoint<Fbm>, true},
        {"turbulence", "turbulence", "fractal sum of the absolute noise, as grey (Turbulence)", 512,
         512, Join({noiseView(), {Dimension()}, FractalSum("6", "2", "0.5")}), BindTurbulence,
         FractalPoint<Turbulence>, true},
        {"noise", "normalize_gnoise", "gradient noise mapped to 0..1, as grey (NormalizeGNoise)",
         512, 512, Join({noiseView(), {Dimension()}}), BindNoise, NoisePoint, true},
        {"ramp", "ramp", "the five-key colour ramp over x (ComputeRampColor)", 512, 64,
         Join({View("0,0,1,1", false), RampKeys(kRampKeys)}), BindRamp, nullptr},
        {"spline", "spline", "the Catmull-Rom colour spline over x (SplineRGB)", 512, 64,
         Join({View("0,0,1,1", false),
               {{"knots", Kind::ColorList,
                 "0.05,0.05,0.2;0.05,0.05,0.2;0.2,0.4,0.7;0.9,0.85,0.6;0.8,0.3,0.1;0.8,0.3,0.1",
                 "the knots; the curve runs through all but the first and the last", 4, 64}}}),
         BindSpline, nullptr},
        {"gnoise", "gnoise", "gradient noise in -1..1 (GNoise)", 512, 512,
         Join({noiseView(), {Dimension()}}), BindGNoise, GNoisePoint, true, false},
    };
}

const std::vector<TextureSpec>& AllTextures()
{
    // A local static is initialised once, even when several threads make the first call together.
    // The table is not changed later, so pointers to its elements remain valid.
    static const std::vector<TextureSpec> table = MakeTable();
    return table;
}

} // namespace

const std::vector<TextureSpec>& Textures()
{
    // This is a filtered copy, so a previewed texture exists twice, at different addresses.
    // Pointers from FindTexture refer to this copy and would not equal pointers into the full
    // table.
    static const std::vector<TextureSpec> previewed = [] {
        std::vector<TextureSpec> shown;
        std::copy_if(AllTextures().begin(), AllTextures().end(), std::back_inserter(shown),
                     [](const TextureSpec& t) { return t.previewed; });
        return shown;
    }();
    return previewed;
}

const std::vector<const TextureSpec*>& BatchTextures()
{
    static const std::vector<const TextureSpec*> batch = [] {
        std::vector<const TextureSpec*> all;
        const auto take = [&](const TextureSpec& t) {
            // Binding the defaults is only a probe for a window form. Whether one is set depends
            // on the texture and not on its values: Bound sets it, OverX does not.
            if (Bind(t, DefaultValues(t)).window) all.push_back(&t);
        };
        // Previewed textures are taken from Textures() rather than from the full table, so that
        // their pointers equal those FindTexture returns. The others follow at the end, so gnoise
        // comes last.
        for (const TextureSpec& t : Textures())
            take(t);
        for (const TextureSpec& t : AllTextures())
            if (!t.previewed) take(t);
        return all;
    }();
    return batch;
}

// Compares the identifier, not the name, and the two can differ: "normalize_gnoise" finds the
// texture named noise, while "noise" finds nothing. The ramp and the spline also give null, as
// they have no window form.
const TextureSpec* FindBatchTexture(const std::string& identifier)
{
    for (const TextureSpec* texture : BatchTextures())
        if (texture->identifier == identifier) return texture;
    return nullptr;
}

const std::array<float, 3>& PointValues::At(std::string_view name) const
{
    // Only the first count entries are searched, by comparing names one after another. Each value
    // has a slot of three floats, enough for a colour. An absent name means that the code asks for
    // an option the values were not made for, hence a logic_error.
    for (std::size_t k = 0; k < count; ++k)
        if (names[k] == name) return values[k];
    throw std::logic_error("no value of the option " + std::string(name));
}

// The answer depends on the option list alone: a texture with a z option counts as reading z even
// when its dimension is set to 1 or 2.
bool ReadsZ(const TextureSpec& texture) { return FindOption(texture, "z") != nullptr; }

Values DefaultValues(const TextureSpec& texture)
{
    Values values;
    // Each default text in the table must convert under its own option, because the result is
    // dereferenced directly. A new option needs a default that fits its kind and its limits.
    for (const OptionSpec& option : texture.options)
        values.Set(option.name, {option.defaultText, *ConvertValue(option, option.defaultText),
                                 Origin::BuiltIn});
    return values;
}

Sampler MakeSampler(const TextureSpec& texture, const Values& values)
{
    // Binding and the lookup of z happen once, before any sampling. The returned function holds
    // its own copies, so the texture and the values are not needed later.
    const BatchCall call = Bind(texture, values);
    const bool readsZ = ReadsZ(texture);
    const float z = readsZ ? values.Scalar("z") : 0.0f;
    return [call, readsZ, z](const float* x, const float* y, int count, Text3DRGB* out) {
        const auto n = static_cast<std::size_t>(count);
        // A texture with z gets count copies of the one height, as the batch form takes a
        // coordinate per point. The others get a null pointer, which the chessboard, ramp and
        // spline calls ignore.
        const std::vector<float> zs(readsZ ? n : 0, z);
        const float* pz = readsZ ? zs.data() : nullptr;
        // Three channels go straight into the caller's colours. Single values need an array of
        // their own: if they were written into out and widened there from the front, the first
        // colour would overwrite the second and third values.
        if (call.channels == 3) return call.points(x, y, pz, count, reinterpret_cast<float*>(out));
        std::vector<float> grey(n);
        call.points(x, y, pz, count, grey.data());
        std::transform(grey.begin(), grey.end(), out, Grey);
    };
}

Sampler ThroughRamp(Sampler scalar, const Values& ramp)
{
    const auto keys = KeysOf(ramp);
    return [=](const float* x, const float* y, int count, Text3DRGB* out) {
        // The values are sampled into out and recoloured in place. Each colour is passed by value
        // before its slot is written, so no second buffer is needed.
        scalar(x, y, count, out);
        std::transform(out, out + count, out,
                       [&](Text3DRGB grey) { return ComputeRampColor(grey.r, keys.data()); });
    };
}

// Takes the slope from the neighbours on either side, so the wrapped sampler runs four times per
// batch and is never asked for the point itself. Neither dx nor dy may be 0, since the slopes are
// divided by them.
Sampler NormalMap(Sampler scalar, float strength, float dx, float dy)
{
    return [=](const float* x, const float* y, int count, Text3DRGB* out) {
        const auto n = static_cast<std::size_t>(count);
        // The neighbours' coordinates, then the height at each neighbour.
        std::vector<float> left(n), right(n), below(n), above(n);
        for (std::size_t k = 0; k < n; ++k) {
            left[k] = x[k] - dx;
            right[k] = x[k] + dx;
            below[k] = y[k] - dy;
            above[k] = y[k] + dy;
        }
        // The coordinate that does not move is passed as the caller's own array; only the shifted
        // one needs a new array.
        const auto heights = [&](const float* xs, const float* ys) {
            std::vector<Text3DRGB> h(n);
            scalar(xs, ys, count, h.data());
            return h;
        };
        const auto hRight = heights(right.data(), y), hLeft = heights(left.data(), y);
        const auto hAbove = heights(x, above.data()), hBelow = heights(x, below.data());
        for (std::size_t k = 0; k < n; ++k) {
            // The neighbours lie two steps apart, hence dx + dx: heights 0.7 and 0.5 with dx = 0.1
            // give a slope of 0.2 / 0.2 = 1.
            const float slopeX = (hRight[k].r - hLeft[k].r) / (dx + dx);
            const float slopeY = (hAbove[k].r - hBelow[k].r) / (dy + dy);
            const float nx = -(strength * slopeX), ny = -(strength * slopeY);
            // The added 1 is the square of the z component, so the length is at least 1 for finite
            // slopes and a flat area causes no division by zero.
            const float length = std::sqrt(((nx * nx) + (ny * ny)) + 1.0f);
            // Maps a component from -1..1 to 0..1. A flat area is stored as (0.5, 0.5, 1). With
            // strength 1, slopeX 1 and slopeY 0 the length is about 1.414, and the result is about
            // (0.146, 0.5, 0.854).
            const auto stored = [length](float c) { return ((c / length) * 0.5f) + 0.5f; };
            out[k] = {stored(nx), stored(ny), stored(1.0f)};
        }
    };
}

// Searches the previewed textures only, so "gnoise" gives null here although FindBatchTexture
// finds it. The comparison is exact, including case.
const TextureSpec* FindTexture(const std::string& name)
{
    for (const TextureSpec& texture : Textures())
        if (texture.name == name) return &texture;
    return nullptr;
}

// The pointer refers to an element of texture.options, so it is valid only while that texture
// exists and its options are unchanged. A missing name gives null, which ReadsZ uses as its
// answer.
const OptionSpec* FindOption(const TextureSpec& texture, const std::string& name)
{
    for (const OptionSpec& option : texture.options)
        if (option.name == name) return &option;
    return nullptr;
}

} // namespace moxpreview
