// The texture table: well-formed options with defaults that convert, and a
// sampler for every texture that runs on its defaults.
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "textures/Presets.h"
#include "textures/Textures.h"

namespace {

using namespace moxpreview;

// Both sets rely on insert() returning false in .second for a name already present, so a duplicate
// fails under the trace of its second holder.
TEST(TextureTable, EveryOptionIsUniqueWithADefaultThatConverts)
{
    std::set<std::string> textures;
    for (const TextureSpec& t : Textures()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(textures.insert(t.name).second);
        EXPECT_NE(FindOption(t, kRegionOption), nullptr);
        // Made anew for each texture: two textures may share an option name, one texture may not
        // repeat it.
        std::set<std::string> names;
        for (const OptionSpec& o : t.options) {
            EXPECT_TRUE(names.insert(o.name).second) << o.name;
            // Conversion applies the option's own kind and limits, so a default outside its
            // declared range fails here too.
            EXPECT_TRUE(ConvertValue(o, o.defaultText)) << o.name << " = " << o.defaultText;
            EXPECT_FALSE(o.help.empty()) << o.name;
            // Catalog keys of their own would be shadowed by an option's.
            const std::string key = CatalogKey(o.name);
            EXPECT_NE(key, kTextureKey);
            EXPECT_NE(key, kDescriptionKey);
            EXPECT_NE(key, kInheritsFromKey);
        }
        EXPECT_GT(t.defaultWidth, 0);
        EXPECT_GT(t.defaultHeight, 0);
    }
}

TEST(TextureTable, EverySamplerRunsOnItsDefaults)
{
    for (const TextureSpec& t : Textures()) {
        SCOPED_TRACE(t.name);
        std::string error;
        // No values are given and there are no catalogs, so what comes back must be the built-in
        // defaults, which the origin check at the end of the loop confirms.
        const auto values = ResolveValues(t, {}, nullptr, "", error);
        ASSERT_TRUE(values) << error;
        const float x = 0.3f, y = 0.7f;
        Text3DRGB c{};
        // A sampler takes arrays of coordinates and a count; with a count of 1 the addresses of
        // single variables serve as arrays.
        MakeSampler(t, *values)(&x, &y, 1, &c);
        // A NaN is the one float unequal to itself, so this rejects NaN in each channel; an
        // infinity would pass.
        EXPECT_TRUE(c.r == c.r && c.g == c.g && c.b == c.b);
        for (const OptionSpec& o : t.options)
            EXPECT_EQ(values->Get(o.name).origin, Origin::BuiltIn);
    }
}

TEST(TextureTable, FindsByName)
{
    // ASSERT, because the next line dereferences the result. Names match exactly, case included:
    // "Marble" finds nothing although "marble" is a texture.
    ASSERT_NE(FindTexture("vein-alternate"), nullptr);
    EXPECT_EQ(FindTexture("vein-alternate")->name, "vein-alternate");
    EXPECT_EQ(FindTexture("Marble"), nullptr);
    EXPECT_EQ(FindOption(*FindTexture("marble"), "octave"), nullptr);
}

// The grid-window form bound for a texture is the same texture as its points
// form: at every point of a window, bit for bit, with z where it is read.
TEST(TextureTable, EveryGridWindowIsItsPointsForm)
{
    const QORBatchGrid grid{-1.25f, 2.5f, 0.375f, 0.3f, -0.2f, 5, 4};
    // The window starts away from the grid's origin in both directions, so a form that dropped its
    // column or row offset would sample other points.
    const QORBatchWindow window{2, 1, 3, 2};
    std::vector<float> x, y;
    for (int r = 0; r < window.height; ++r)
        for (int c = 0; c < window.width; ++c) {
            // Worked out in double and rounded to float once. Adding float steps could round
            // differently, and the comparison below is of bits.
            x.push_back(static_cast<float>(static_cast<double>(grid.x0) +
                                           (window.column + c) * static_cast<double>(grid.dx)));
            y.push_back(static_cast<float>(static_cast<double>(grid.y0) +
                                           (window.row + r) * static_cast<double>(grid.dy)));
        }
    // The points form takes a z for each point, while the grid has one z for all, so that one is
    // repeated.
    const std::vector<float> z(x.size(), grid.z0);
    std::set<std::string> identifiers;
    // An empty table would let the loop below pass without checking a thing.
    ASSERT_FALSE(BatchTextures().empty());
    for (const TextureSpec* t : BatchTextures()) {
        SCOPED_TRACE(t->name);
        EXPECT_TRUE(identifiers.insert(t->identifier).second);
        // Compares addresses: the lookup must return this very table entry, not an equal copy.
        EXPECT_EQ(FindBatchTexture(t->identifier), t);
        Values values = DefaultValues(*t);
        // Away from the defaults, so that a parameter bound to the wrong field shows.
        if (FindOption(*t, "octaves")) values.Set("octaves", {"3.5", 3.5f, Origin::CommandLine});
        const BatchCall call = Bind(*t, values);
        // Stops here when no window form is bound, since it is called below.
        ASSERT_TRUE(call.window);
        const std::size_t n = x.size() * static_cast<std::size_t>(call.channels);
        std::vector<float> byPoints(n), byWindow(n);
        // A null z stands for a texture that does not read it; both forms write call.channels
        // floats per point.
        call.points(x.data(), y.data(), ReadsZ(*t) ? z.data() : nullptr, static_cast<int>(x.size()),
                    byPoints.data());
        call.window(grid, window, byWindow.data());
        EXPECT_EQ(std::memcmp(byPoints.data(), byWindow.data(), n * sizeof(float)), 0);
    }
    EXPECT_EQ(FindBatchTexture("ramp"), nullptr);
    // The two lookups cover different tables: "gnoise" is a batch texture by identifier, yet no
    // name that FindTexture knows.
    ASSERT_NE(FindBatchTexture("gnoise"), nullptr);
    EXPECT_EQ(FindTexture("gnoise"), nullptr);
}

// The single-point call of each batch texture gives its points form's bits,
// with every parameter at a value of its own, so that two arguments passed
// in each other's place show.
TEST(TextureTable, EverySinglePointIsItsPointsForm)
{
    const float x[] = {0.3f, -1.7f, 2.45f, 5.5f}, y[] = {1.1f, 0.25f, -3.2f, 0.6f},
                z[] = {0.5f, 2.75f, -0.4f, 1.3f};
    for (const TextureSpec* t : BatchTextures()) {
        SCOPED_TRACE(t->name);
        ASSERT_NE(t->point, nullptr);
        Values values = DefaultValues(*t);
        std::vector<std::string> names;
        // Grows in step with names, so entry i holds the value of names[i]. Each entry is three
        // floats; a single number fills the first and leaves zeros in the others.
        std::vector<std::array<float, 3>> held;
        for (const OptionSpec& o : t->options) {
            if (o.view) continue;
            // Runs through 0.3, 0.35 and so on to 0.65 for the eighth option, then starts again at
            // 0.3. View options are skipped before this and do not advance it.
            const float f = 0.3f + 0.05f * static_cast<float>(names.size() % 8);
            // The starting point is the default, which stays for kinds without a rule below, such
            // as Integer.
            Value v = values.Get(o.name).value;
            // Stays inside the limits: a range of 0 to 10 with f = 0.35 gives 3.5.
            if (o.kind == Kind::Scalar) v = o.range.low + ((o.range.high - o.range.low) * f);
            if (o.kind == Kind::Direction) v = 1;
            // Flips the switch away from its default, 1 to 0 or 0 to 1.
            if (o.kind == Kind::Switch) v = 1 - std::get<int>(v);
            // Three unequal channels, so swapped ones show: f = 0.3 gives 0.3, 0.7 and 0.09.
            if (o.kind == Kind::Color) v = Text3DRGB{f, 1.0f - f, f * f};
            values.Set(o.name, {ValueText(o, v), v, Origin::CommandLine});
            names.push_back(o.name);
            if (const auto* c = std::get_if<Text3DRGB>(&v))
                held.push_back({c->r, c->g, c->b});
            else if (const auto* n = std::get_if<float>(&v))
                held.push_back({*n, 0.0f, 0.0f});
            else
                held.push_back({static_cast<float>(std::get<int>(v)), 0.0f, 0.0f});
        }
        const BatchCall call = Bind(*t, values);
        // Built from pointers into names and held, so neither vector may grow or go away while
        // read is in use.
        const PointValues read{names.data(), held.data(), names.size()};
        std::vector<float> batch(std::size(x) * static_cast<std::size_t>(call.channels));
        call.points(x, y, z, static_cast<int>(std::size(x)), batch.data());
        for (std::size_t k = 0; k < std::size(x); ++k) {
            const Text3DRGB c = t->point(read, x[k], y[k], ReadsZ(*t) ? z[k] : 0.0f);
            // Results lie one point after another: with three channels, point 2 starts at float 6.
            const float* at = &batch[k * static_cast<std::size_t>(call.channels)];
            // Compares as many leading floats of the colour as the texture has channels, so a
            // one-channel texture is judged by its first float alone.
            EXPECT_EQ(std::memcmp(&c, at, static_cast<std::size_t>(call.channels) * sizeof(float)),
                      0)
                << k;
        }
    }
}

// Values given as values, not text: checked against the option's limits
// and written back in the form the text reader takes.
TEST(TextureTable, GivenValuesAreCheckedAndReadBack)
{
    const TextureSpec& vein = *FindTexture("vein");
    // A value must have the option's type as well as fit its limits: 2.0f is refused for the
    // integer dimension although it is a whole number.
    const struct {
        const char* option;
        Value value;
        bool fits;
    } cases[] = {
        {"dimension", 2, true},
        {"dimension", 4, false},
        {"dimension", 2.0f, false},
        {"turbulence", 1, true},
        {"turbulence", 2, false},
        {"direction", 2, true},
        {"direction", -1, false},
        {"fade-size", 0.1f, true},
        {"color1", Text3DRGB{1, 0.5f, 0}, true},
        {"color1", 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const OptionSpec& option = *FindOption(vein, c.option);
        // An empty message from CheckValue means that the value fits.
        EXPECT_EQ(CheckValue(option, c.value).empty(), c.fits);
        if (!c.fits) continue;
        // The round trip goes value, text, value, text. Comparing the two texts works for every
        // kind in the table without unpacking the variant.
        const auto back = ConvertValue(option, ValueText(option, c.value));
        ASSERT_TRUE(back);
        EXPECT_EQ(ValueText(option, *back), ValueText(option, c.value));
    }
    EXPECT_EQ(Identifier("tile-size-x"), "tile_size_x");
}

} // namespace
