// The texture table: well-formed options with defaults that convert, and a
// sampler for every texture that runs on its defaults.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "textures/Presets.h"
#include "textures/Textures.h"

namespace {

using namespace moxpreview;

TEST(TextureTable, EveryOptionIsUniqueWithADefaultThatConverts)
{
    std::set<std::string> textures;
    for (const TextureSpec& t : Textures()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(textures.insert(t.name).second);
        EXPECT_NE(FindOption(t, kRegionOption), nullptr);
        std::set<std::string> names;
        for (const OptionSpec& o : t.options) {
            EXPECT_TRUE(names.insert(o.name).second) << o.name;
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
        const auto values = ResolveValues(t, {}, nullptr, "", error);
        ASSERT_TRUE(values) << error;
        const float x = 0.3f, y = 0.7f;
        Text3DRGB c{};
        t.makeSampler (*values)(&x, &y, 1, &c);
        EXPECT_TRUE(c.r == c.r && c.g == c.g && c.b == c.b);
        for (const OptionSpec& o : t.options)
            EXPECT_EQ(values->Get(o.name).origin, Origin::BuiltIn);
    }
}

TEST(TextureTable, FindsByName)
{
    ASSERT_NE(FindTexture("vein-alternate"), nullptr);
    EXPECT_EQ(FindTexture("vein-alternate")->name, "vein-alternate");
    EXPECT_EQ(FindTexture("Marble"), nullptr);
    EXPECT_EQ(FindOption(*FindTexture("marble"), "octave"), nullptr);
}

} // namespace
