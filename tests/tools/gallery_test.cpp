// The gallery: one image per preset and an index that names them all.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/gallery/Gallery.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> PngSize(const std::string& png)
{
    // Reads four bytes as one big-endian number, which is how PNG stores its integers: 00 00 00 20
    // gives 32. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended, and
    // at() throws if the data is too short.
    auto word = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(png.at(at + i));
        return v;
    };
    // Eight signature bytes and a four-byte chunk length come before the chunk type at offset 12.
    // That puts the width at 16 and the height at 20.
    EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
    return {word(16), word(20)};
}

TEST(Gallery, WritesOneImagePerPresetAndAnIndexNamingThemAll)
{
    TempFolder folder;
    const std::string out = folder / "gallery";
    const auto r = RunTool({"gallery", out, "--size", "32", "--threads", "3"});
    // Stops the test here on failure, since the checks below read the files this run should have
    // written.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const PresetCatalogs catalogs(ShippedPresets());
    const auto presets = catalogs.PresetNames();
    ASSERT_GE(presets.size(), Textures().size());
    // Comparing whole sets catches a missing image and also a stray file left in the folder.
    std::set<std::string> expected{"index.html"};
    for (const std::string& name : presets)
        expected.insert(name + ".png");
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected);

    const std::string index = ReadFile(out + "/index.html");
    for (const std::string& name : presets) {
        SCOPED_TRACE(name);
        EXPECT_NE(index.find("<figure id=\"" + name + "\">"), std::string::npos);
        EXPECT_NE(index.find("<img src=\"" + name + ".png\""), std::string::npos);
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        const auto size = PngSize(ReadFile(out + "/" + name + ".png"));
        EXPECT_EQ(size.first, 32);
        // The size option fixes the width, and the height follows the texture's default
        // proportions. Multiplying first matters in integer arithmetic: defaults 2 wide and 1 high
        // give 32 * 1 / 2 = 16, while 1 / 2 on its own would be 0.
        EXPECT_EQ(size.second, 32 * texture->defaultHeight / texture->defaultWidth);
    }
    EXPECT_EQ(r.out, "moxpreview: " + std::to_string(presets.size()) + " presets rendered; open " +
                         out + "/index.html\n");
}

TEST(Gallery, SeamlessImagesAreTheSeamlessRenders)
{
    TempFolder folder;
    const std::string out = folder / "gallery";
    const auto r = RunTool({"gallery", out, "--size", "24", "--seamless"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string index = ReadFile(out + "/index.html");
    for (const char* name : {"WhiteMarble", "Oak"}) {
        SCOPED_TRACE(name);
        const std::string file = folder / (std::string(name) + ".png");
        const PresetCatalogs catalogs(ShippedPresets());
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        const auto render = RunTool(
            {"render", texture->name, "--preset", name, "--seamless", "--size", "24", "-o", file});
        ASSERT_EQ(render.status, 0) << render.err;
        EXPECT_EQ(ReadFile(out + "/" + name + ".png"), ReadFile(file));
        // The index spells out both sides, so a size of 24 appears as 24x24, with the seamless
        // flag kept in the command.
        EXPECT_NE(index.find("--preset " + std::string(name) + " --size 24x24 --seamless -o"),
                  std::string::npos);
    }
}

TEST(Gallery, AnUnresolvablePresetLeavesNoFolder)
{
    TempFolder folder;
    folder.Write("GalleryBadFamily.rsc", "Texture = noise\n");
    // The bad value stands on the second line of the child file, hence the ":2:" in the expected
    // error.
    folder.Write("GalleryBadChild.rsc", "InheritsFrom = GalleryBadFamily\nDimension = 4\n");
    const auto r = RunTool({"gallery", folder / "out"}, folder.Path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "moxpreview: error: " + (folder / "GalleryBadChild.rsc") +
                         ":2: Dimension = '4' is not an integer from 1 to 3\n");
    // One bad preset must stop the run before the output folder is created, even though other
    // presets could be drawn.
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

TEST(Gallery, IndexEscapesCatalogText)
{
    TempFolder folder;
    folder.Write("EscapeFamily.rsc", "Texture = ramp\n");
    folder.Write("EscapeChild.rsc",
                 "InheritsFrom = EscapeFamily\nDescription = <script>&\"x'</script>\n");
    const auto r = RunTool({"gallery", folder / "out", "--size", "8"}, folder.Path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string index = ReadFile(folder / "out/index.html");
    // This searches the whole page, so it also fails if the gallery's own markup ever gains a bare
    // script tag.
    EXPECT_EQ(index.find("<script>"), std::string::npos);
    EXPECT_NE(index.find("&lt;script&gt;&amp;&quot;x&#39;&lt;/script&gt;"), std::string::npos);
}

// The command under each tile writes that tile's image, byte for byte.
TEST(Gallery, EachTileShowsTheCommandThatWritesItsImage)
{
    TempFolder folder;
    const std::string out = folder / "gallery";
    const auto r = RunTool({"gallery", out, "--size", "24", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string index = ReadFile(out + "/index.html");
    const std::string open = "<code>moxpreview render ", close = "</code>";
    std::size_t tiles = 0;
    // Starting again at one past the last match moves on to the next tile, and the loop ends when
    // no command is left.
    for (std::size_t at = index.find(open); at != std::string::npos;
         at = index.find(open, at + 1), ++tiles) {
        // The command is split at whitespace and its HTML escapes are not undone, so the
        // comparison relies on arguments that have neither spaces nor escaped characters.
        std::istringstream words(
            index.substr(at + open.size(), index.find(close, at) - at - open.size()));
        std::vector<std::string> args{"render"};
        for (std::string word; words >> word;)
            args.push_back(word);
        // Guards the index arithmetic below, which needs at least "render", "-o" and the image
        // name.
        ASSERT_GE(args.size(), 3u);
        ASSERT_EQ(args[args.size() - 2], "-o");
        const std::string image = args.back();
        SCOPED_TRACE(image);
        // Sends the image to the temporary folder itself. The gallery lies in a subfolder, so the
        // two files of the same name stay apart.
        args.back() = folder / image;
        const auto rendered = RunTool(args);
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        EXPECT_EQ(ReadFile(folder / image), ReadFile(out + "/" + image));
    }
    // Without this count, an index with no matching commands would skip the loop and pass.
    EXPECT_EQ(tiles, PresetCatalogs(ShippedPresets()).PresetNames().size());
}

TEST(EscapeHtml, ReplacesTheFiveSpecialCharacters)
{
    // The ampersands that the escapes bring in must not be escaped again: "<" becomes "&lt;", not
    // "&amp;lt;".
    EXPECT_EQ(EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(EscapeHtml("0.9,0.9,0.85"), "0.9,0.9,0.85");
}

} // namespace
