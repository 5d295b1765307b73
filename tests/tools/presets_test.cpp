// Presets: the order in which the command line, a preset chain and the
// built-in defaults decide a value, and the shipped catalogs themselves.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "host/QORCatalog.h"
#include "moxpreview/Presets.h"
#include "moxpreview/Render.h"

namespace {

using namespace moxpreview;
using tool_testing::ReadFile;
using tool_testing::RunTool;
using tool_testing::ShippedPresets;
using tool_testing::TempFolder;

// Catalog names are process-wide in the host, so each test's catalogs have
// names of their own.
TEST(Presets, CommandLineThenChainThenBuiltIn)
{
    TempFolder folder;
    folder.Write("OrderFamily.rsc", "Texture = rock\nOctaves = 3\nGain = 0.4\nLacunarity = 2.5\n");
    folder.Write("OrderParent.rsc", "InheritsFrom = OrderFamily\nOctaves = 5\nGain = 0.45\n");
    folder.Write("OrderChild.rsc", "InheritsFrom = OrderParent\nOctaves = 7\n");
    const PresetCatalogs catalogs(folder.Path().string());

    std::string error;
    const auto v =
        ResolveValues(*FindTexture("rock"), {{"gain", "0.9"}}, &catalogs, "OrderChild", error);
    ASSERT_TRUE(v) << error;
    const struct {
        const char* option;
        const char* text;
        Origin origin;
    } expected[] = {
        {"gain", "0.9", Origin::CommandLine},  // over the parent's 0.45 and the family's 0.4
        {"octaves", "7", Origin::Preset},      // the child's, over the parent's and the family's
        {"lacunarity", "2.5", Origin::Preset}, // from the family, two levels up
        {"fade-size", "10", Origin::BuiltIn},  // set nowhere
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.option);
        EXPECT_EQ(v->Get(e.option).text, e.text);
        EXPECT_EQ(v->Get(e.option).origin, e.origin);
    }
    const auto parent = ResolveValues(*FindTexture("rock"), {}, &catalogs, "OrderParent", error);
    ASSERT_TRUE(parent) << error;
    EXPECT_EQ(parent->Get("octaves").text, "5");
    EXPECT_EQ(parent->Get("gain").text, "0.45");

    // The whole way through the program: the preset and an override give the
    // same floats as the same values spelt out on the command line.
    const auto a = RunTool({"render", "rock", "--preset", "OrderChild", "--gain", "0.9", "--size",
                            "24", "-o", folder / "a.pfm"},
                           folder.Path().string());
    const auto b = RunTool({"render", "rock", "--octaves", "7", "--gain", "0.9", "--lacunarity",
                            "2.5", "--size", "24", "-o", folder / "b.pfm"},
                           folder.Path().string());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadFile(folder / "a.pfm"), ReadFile(folder / "b.pfm"));
    const auto c = RunTool(
        {"render", "rock", "--preset", "OrderChild", "--size", "24", "-o", folder / "c.pfm"},
        folder.Path().string());
    EXPECT_NE(ReadFile(folder / "a.pfm"), ReadFile(folder / "c.pfm"));
}

TEST(Presets, BadValueInACatalogIsStatus2AndWritesNothing)
{
    TempFolder folder;
    folder.Write("BadValueFamily.rsc", "Texture = marble\n");
    folder.Write("BadValueChild.rsc", "InheritsFrom = BadValueFamily\nColor2 = 1,2\n");
    const auto r =
        RunTool({"render", "marble", "--preset", "BadValueChild", "-o", folder / "m.png"},
                folder.Path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "moxpreview: error: preset 'BadValueChild': Color2 = '1,2' is not a colour r,g,b\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "m.png"));
}

// A catalog line the reader would skip, or a key no option reads, would leave
// a default silently in force: each is an error naming the file and line, for
// render and gallery alike, and nothing is written.
TEST(Presets, EveryLineOfTheChainIsChecked)
{
    const struct {
        const char* family;
        const char* child;
        std::string message; // after "<folder>/"
    } cases[] = {
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nFooBar = 3\n",
         "CheckChild.rsc:2: unknown key 'FooBar' (a marble catalog)"},
        {"Texture = marble\n", "InheritsFrom = CheckFamily\r\n\r\nOctave = 7\n",
         "CheckChild.rsc:3: unknown key 'Octave' (did you mean 'Octaves'?) (a marble catalog)"},
        {"Texture = marble\n", "# a comment\nInheritsFrom = CheckFamily\n  Octaves 7\n",
         "CheckChild.rsc:3: not a 'Key = Value' line: Octaves 7 (a marble catalog)"},
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nDescription = a \\q\n",
         "CheckChild.rsc:2: Description: an escape other than \\\\, \\n, \\t or \\s "
         "(a marble catalog)"},
        {"Texture = marble\nGa in = 1\n", "InheritsFrom = CheckFamily\n",
         "CheckFamily.rsc:2: bad key 'Ga in' (a key is a word without blanks or backslashes) "
         "(a marble catalog)"},
        {"Texture = marble\n\xEF\xBB\xBFOctaves = 2\n", "InheritsFrom = CheckFamily\n",
         "CheckFamily.rsc:2: unknown key '\xEF\xBB\xBFOctaves' (did you mean 'Octaves'?) (a "
         "marble catalog)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder folder;
        folder.Write("CheckFamily.rsc", c.family);
        folder.Write("CheckChild.rsc", c.child);
        const std::string expected = "moxpreview: error: " + (folder / "") + c.message + "\n";
        const auto r =
            RunTool({"render", "marble", "--preset", "CheckChild", "-o", folder / "m.png"},
                    folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err, expected);
        const auto g = RunTool({"gallery", folder / "g"}, folder.Path().string());
        EXPECT_EQ(g.status, kExitUsage);
        EXPECT_EQ(g.err, expected);
        EXPECT_EQ(folder.Files(), (std::vector<std::string>{"CheckChild.rsc", "CheckFamily.rsc"}));
        QORRscCatalog::UnloadRscCatalog("CheckFamily");
        QORRscCatalog::UnloadRscCatalog("CheckChild");
    }
}

TEST(Presets, ABrokenChainIsAnErrorNamingIt)
{
    TempFolder folder;
    folder.Write("LoopA.rsc", "InheritsFrom = LoopB\n");
    folder.Write("LoopB.rsc", "InheritsFrom = LoopC\n");
    folder.Write("LoopC.rsc", "InheritsFrom = LoopA\n");
    folder.Write("Orphan.rsc", "InheritsFrom = NoSuchFamily\n");
    const struct {
        const char* preset;
        std::string message;
    } cases[] = {
        {"LoopA", "preset 'LoopA': InheritsFrom goes round: LoopA -> LoopB -> LoopC -> LoopA"},
        {"LoopB", "preset 'LoopB': InheritsFrom goes round: LoopB -> LoopC -> LoopA -> LoopB"},
        {"Orphan", "preset 'Orphan': Orphan.rsc inherits from 'NoSuchFamily', which is not a "
                   "catalog in " +
                       folder.Path().string()},
    };
    for (const auto& c : cases) {
        const auto r = RunTool({"render", "marble", "--preset", c.preset, "-o", folder / "m.png"},
                               folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage) << c.preset;
        EXPECT_EQ(r.err, "moxpreview: error: " + c.message + "\n");
    }
    EXPECT_EQ(folder.Files().size(), 4u);
}

TEST(Presets, PresetNamesAreTheCatalogsThatInherit)
{
    TempFolder folder;
    folder.Write("NamesFamily.rsc", "Texture = noise\n");
    folder.Write("NamesB.rsc", "InheritsFrom = NamesFamily\n");
    folder.Write("NamesA.rsc", "InheritsFrom = NamesFamily\n");
    folder.Write("NamesMessages.msg", "InheritsFrom = NamesFamily\n");
    folder.Write("Names.Dotted.rsc", "InheritsFrom = NamesFamily\n");
    const PresetCatalogs catalogs(folder.Path().string());
    EXPECT_EQ(catalogs.PresetNames(), (std::vector<std::string>{"NamesA", "NamesB"}));
    EXPECT_EQ(catalogs.Parent("NamesA"), "NamesFamily");
    EXPECT_FALSE(catalogs.Parent("NamesFamily"));
}

#if !defined(_WIN32)

// Changes the working folder for one scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

// The host's search path splits at ':'. A presets folder whose absolute path
// holds one is still read as that folder alone, never as the pieces; where
// no path without ':' names it, it is refused.
TEST(PresetsFolder, IsExactlyOneFolderWhateverItsPathHolds)
{
    TempFolder folder;
    const std::filesystem::path working = folder.Path() / "a:b";
    std::filesystem::create_directories(working / "p");
    std::filesystem::create_directories(working / "b" / "p");
    folder.Write("a:b/p/ColonFamily.rsc", "Texture = noise\n");
    folder.Write("a:b/p/ColonChild.rsc", "InheritsFrom = ColonFamily\n");
    // What splitting ".../a:b/p" would find: "b/p" under the working folder.
    folder.Write("a:b/b/p/ColonFamily.rsc", "Texture = chessboard\n");
    folder.Write("a:b/b/p/ColonChild.rsc", "InheritsFrom = ColonFamily\n");
    {
        WorkingFolder cd(working);
        const auto r = RunTool(
            {"render", "noise", "--preset", "ColonChild", "--size", "4", "-o", folder / "n.pfm"},
            "p");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    const auto refused = RunTool({"list"}, (working / "p").string());
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_EQ(refused.err, "moxpreview: error: presets folder " + (working / "p").string() +
                               ": its path holds ':', which the host's catalog search path "
                               "takes as a separator; give it by a path without ':'\n");
}

#endif

TEST(PresetsFolder, AMissingFolderIsAnError)
{
    TempFolder folder;
    folder.Write("file", "");
    for (const auto& [name, reason] :
         {std::pair{"none", "No such file or directory"}, {"file", "not a folder"}}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list"},
              {"gallery", folder / "g"},
              {"render", "noise", "--preset", "Noise", "-o", folder / "n.png"}}) {
            const auto r = RunTool(args, folder / name);
            EXPECT_EQ(r.status, kExitUsage) << args[0];
            EXPECT_EQ(r.err, "moxpreview: error: presets folder " + (folder / name) + ": " +
                                 reason + "\n");
        }
    }
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"file"});
}

TEST(IsPresetName, LettersDigitsUnderscoreAndHyphenAfterALetter)
{
    for (const char* good : {"WhiteMarble", "a", "Oak_2", "brick-wall"})
        EXPECT_TRUE(IsPresetName(good)) << good;
    for (const char* bad :
         {"", "2Oak", "../x", "a/b", "a\\b", "C:x", "a.b", "a b", "-a", "_a", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(IsPresetName(bad)) << bad;
    EXPECT_TRUE(IsPresetName(std::string(64, 'a')));
    EXPECT_FALSE(IsPresetName(std::string(65, 'a')));
}

// ---- The shipped catalogs -----------------------------------------------

// The entries of one catalog file, read directly: key = value lines, '#'
// comments and blank lines skipped.
std::map<std::string, std::string> Entries(const std::string& path)
{
    std::map<std::string, std::string> entries;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const auto equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << path << ": " << line;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
            return s;
        };
        EXPECT_TRUE(
            entries.emplace(trim(line.substr(0, equals)), trim(line.substr(equals + 1))).second)
            << path << " repeats " << line;
    }
    return entries;
}

std::vector<std::string> ShippedCatalogs()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedPresets()))
        if (entry.path().extension() == ".rsc") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A misspelt key would be silently ignored by the lookup, so every key must
// be an option of the catalog's texture. Only families name a texture, and
// every catalog that is not a family inherits.
TEST(ShippedPresets, EveryKeyIsAnOptionOfItsTexture)
{
    const PresetCatalogs catalogs(ShippedPresets());
    const auto names = ShippedCatalogs();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsPresetName(name));
        const auto entries = Entries(ShippedPresets() + "/" + name + ".rsc");
        EXPECT_NE(entries.count(kTextureKey), entries.count(kInheritsFromKey))
            << "a family names its texture, a preset its parent; never both";
        EXPECT_EQ(entries.count(kDescriptionKey), 1u);
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        std::set<std::string> keys{kTextureKey, kDescriptionKey, kInheritsFromKey};
        for (const OptionSpec& o : texture->options)
            keys.insert(CatalogKey(o.name));
        for (const auto& [key, value] : entries)
            EXPECT_EQ(keys.count(key), 1u) << key << " is no option of " << texture->name;
    }
}

TEST(ShippedPresets, EveryTextureHasAFamilyAndAPresetThatResolves)
{
    const PresetCatalogs catalogs(ShippedPresets());
    std::map<std::string, int> presets;
    for (const std::string& name : catalogs.PresetNames()) {
        SCOPED_TRACE(name);
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        EXPECT_TRUE(ResolveValues(*texture, {}, &catalogs, name, error)) << error;
        ++presets[texture->name];
    }
    for (const TextureSpec& t : Textures())
        EXPECT_GE(presets[t.name], 1) << t.name << " has no preset";
}

// The fractal sum behind each pixel of a preset's render: every fractal
// texture shades the value of Fbm or Turbulence at the pixel's point, which
// the library clamps to 0..1.
std::vector<float> FractalSums(const TextureSpec& texture, const Values& v, int size)
{
    const bool turbulence =
        texture.name == "turbulence" ||
        (FindOption(texture, "turbulence") != nullptr && v.Integer("turbulence") == 1);
    const Region region = v.GetRegion(kRegionOption);
    std::vector<float> sums;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const float x = PixelX(region, size, column), y = PixelY(region, size, row);
            const auto sum = turbulence ? Turbulence : Fbm;
            sums.push_back(sum(v.Integer("dimension"), x, y, v.Scalar("z"), v.Scalar("octaves"),
                               v.Scalar("lacunarity"), v.Scalar("gain")));
        }
    }
    return sums;
}

// No preset loses more than 2% of its pixels to the clamp of the fractal sum
// (which flattens them to the end colours), unless its description says it
// means to; and no two fractal presets sample the same plane, so each shows a
// layout of its own.
TEST(ShippedPresets, FewPixelsClippedAndEachItsOwnLayout)
{
    const PresetCatalogs catalogs(ShippedPresets());
    std::map<std::string, std::string> planes; // "region z" -> preset
    for (const std::string& name : catalogs.PresetNames()) {
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        if (FindOption(*texture, "octaves") == nullptr) continue;
        const auto v = ResolveValues(*texture, {}, &catalogs, name, error);
        ASSERT_TRUE(v) << error;
        const auto sums = FractalSums(*texture, *v, 96);
        const auto clipped =
            std::count_if(sums.begin(), sums.end(), [](float s) { return s == 0.0f || s == 1.0f; });
        const double fraction = static_cast<double>(clipped) / static_cast<double>(sums.size());
        const bool meant =
            catalogs.Lookup(name, kDescriptionKey)->find("clip") != std::string::npos;
        EXPECT_TRUE(fraction <= 0.02 || meant) << name << ": " << 100 * fraction << "% clipped";
        const std::string plane = v->Get(kRegionOption).text + " z " + v->Get("z").text;
        const auto [other, added] = planes.emplace(plane, name);
        EXPECT_TRUE(added) << name << " samples the same plane as " << other->second << ": "
                           << plane;
    }
}

TEST(ShippedPresets, WhiteMarbleInheritsFromMarble)
{
    const PresetCatalogs catalogs(ShippedPresets());
    EXPECT_EQ(catalogs.Parent("WhiteMarble"), "Marble");
    EXPECT_EQ(catalogs.Lookup("WhiteMarble", kTextureKey), "marble");
    std::string error;
    const auto v =
        ResolveValues(*FindTexture("marble"), {{"octaves", "2"}}, &catalogs, "WhiteMarble", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->Get("color0").text, "0.9,0.9,0.85");
    EXPECT_EQ(v->Get("color0").origin, Origin::Preset);
    EXPECT_EQ(v->Get("octaves").origin, Origin::CommandLine);
    EXPECT_EQ(v->Get("fade-size").origin, Origin::BuiltIn);
}

} // namespace
