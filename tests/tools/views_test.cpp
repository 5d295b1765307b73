// The tool's views of a texture: seamless tiles whose opposite edges continue
// each other, the display range, and presets in a per-user folder searched
// after the installed ones.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/cli/MoxPreview.h"
#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/Serve.h"
#include "moxpreview/render/Render.h"
#include "moxpreview/render/Views.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

// The page's own requests to an editor on 127.0.0.1:8080.
EditorRequest PageSave(std::multimap<std::string, std::string> params)
{
    // Host and origin name the address and port that the editors below receive through OwnHosts;
    // change them together.
    return {"POST",
            "/api/presets",
            "127.0.0.1:8080",
            "http://127.0.0.1:8080",
            std::move(params),
            "same-origin",
            true,
            false};
}
EditorRequest PagePresets()
{
    return {"GET", "/api/presets", "127.0.0.1:8080", "", {}, "same-origin", true, false};
}

// The values a texture has when nothing is given, for tests that only need a working sampler.
Values Defaults(const TextureSpec& texture)
{
    std::string error;
    auto values = ResolveValues(texture, {}, nullptr, "", error);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(values) << error;
    return *values;
}

// Pixels lie row by row with three floats each: in an image 64 wide, channel 1 of column 2 in row
// 1 is float (64 + 2) * 3 + 1 = 199. Column and row must lie inside the image.
float At(const Image& image, int column, int row, int channel)
{
    return image.rgb[(static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(column)) *
                         3 +
                     static_cast<std::size_t>(channel)];
}

// The largest and the mean difference of one channel between the pixel
// pairs `pairs` gives, as (column, row, column, row).
struct Steps {
    float largest = 0.0f;
    // Holds the running sum while pairs are visited and becomes the mean only at the end.
    double mean = 0.0;
};
// The caller passes a function that receives a visitor and calls it for each pair, so one measure
// serves inner neighbours and both edges. At least one pair must be visited, as the sum is divided
// by the count.
template <class Pairs> Steps Differences(const Image& image, Pairs pairs)
{
    Steps steps;
    long count = 0;
    pairs([&](int c0, int r0, int c1, int r1) {
        for (int channel = 0; channel < 3; ++channel) {
            const float d = std::fabs(At(image, c0, r0, channel) - At(image, c1, r1, channel));
            steps.largest = std::max(steps.largest, d);
            steps.mean += static_cast<double>(d);
            // Counts channels, not pairs: each pair adds three.
            ++count;
        }
    });
    steps.mean /= static_cast<double>(count);
    return steps;
}

// Whether the image continues across its own edges as it does between
// neighbours inside: the step from the last column to the first (and the
// last row to the first) no larger than the largest step between
// neighbouring pixels, and no larger on average than 1.5 times theirs.
::testing::AssertionResult TilesWithoutSeams(const Image& image)
{
    const int w = image.width, h = image.height;
    // Neighbours along the rows first, then down the columns. The + 1 < bounds keep the second
    // pixel inside: a 96 by 96 image gives 2 * 96 * 95 = 18240 pairs.
    const Steps inside = Differences(image, [&](auto visit) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c + 1 < w; ++c)
                visit(c, r, c + 1, r);
        for (int r = 0; r + 1 < h; ++r)
            for (int c = 0; c < w; ++c)
                visit(c, r, c, r + 1);
    });
    // Pairs the last column with the first in the same row, which would touch if the tile were
    // laid beside itself.
    const Steps across = Differences(image, [&](auto visit) {
        for (int r = 0; r < h; ++r)
            visit(w - 1, r, 0, r);
    });
    // The same for the last row and the first, which meet when tiles are stacked.
    const Steps down = Differences(image, [&](auto visit) {
        for (int c = 0; c < w; ++c)
            visit(c, h - 1, c, 0);
    });
    // The two limits catch different seams: the largest step a single sharp jump, the mean a faint
    // edge along the whole side. With an inner mean of 0.02, a seam may average up to 0.03.
    for (const Steps& seam : {across, down}) {
        if (seam.largest > inside.largest || seam.mean > 1.5 * inside.mean)
            return ::testing::AssertionFailure()
                   << "seam step largest " << seam.largest << " mean " << seam.mean
                   << "; inside largest " << inside.largest << " mean " << inside.mean;
    }
    return ::testing::AssertionSuccess();
}

TEST(Seamless, OppositeEdgesContinueEachOther)
{
    // Besides different textures, the regions cover negative coordinates and unequal starting
    // corners; sizes are kept small because each case renders two images.
    const struct {
        const char* texture;
        Region region;
        int size;
    } cases[] = {
        {"fbm", {0.0f, 0.0f, 8.0f, 8.0f}, 96},
        {"turbulence", {-3.0f, 1.0f, 2.0f, 4.0f}, 80},
        {"noise", {0.0f, 0.0f, 8.0f, 8.0f}, 64},
        {"marble", {0.0f, 0.0f, 4.0f, 4.0f}, 96},
        {"vein", {0.0f, 0.0f, 6.0f, 6.0f}, 64},
        {"rock", {10.0f, 10.0f, 4.0f, 4.0f}, 64}, // a region given right to left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        const TextureSpec& texture = *FindTexture(c.texture);
        const Sampler plain = MakeSampler(texture, Defaults(texture));
        // The check tells a seam: the plain texture fails it.
        EXPECT_FALSE(TilesWithoutSeams(RenderImage(plain, c.region, c.size, c.size, 2)));
        // Seamless and RenderImage must get the same region, since the edges that are made to
        // match are those of the region given to Seamless.
        EXPECT_TRUE(
            TilesWithoutSeams(RenderImage(Seamless(plain, c.region), c.region, c.size, c.size, 2)));
    }
}

TEST(Seamless, LeavesTheTextureAsItIsOutsideTheBands)
{
    const TextureSpec& texture = *FindTexture("marble");
    const Sampler plain = MakeSampler(texture, Defaults(texture));
    const Region region{0.0f, 0.0f, 4.0f, 4.0f};
    const int size = 64;
    const Image a = RenderImage(plain, region, size, size, 1);
    const Image b = RenderImage(Seamless(plain, region), region, size, size, 1);
    // The bands are the right quarter and the top quarter (rows 0 to 15).
    const int band = static_cast<int>(static_cast<float>(size) * kSeamlessBand);
    int changed = 0;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            for (int channel = 0; channel < 3; ++channel) {
                const float p = At(a, column, row, channel), q = At(b, column, row, channel);
                // True for the 48 by 48 pixels outside both bands. These must match bit for bit,
                // as the wrapper may not recompute them in a way that rounds differently.
                if (row >= band && column < size - band)
                    ASSERT_EQ(std::memcmp(&p, &q, sizeof p), 0) << column << "," << row;
                else
                    changed += p != q;
            }
    // Guards against a wrapper that changes nothing, which would pass the check above. The bands
    // hold 4096 - 2304 = 1792 pixels, or 5376 channel values, of which more than 16 * 64 = 1024
    // must differ.
    EXPECT_GT(changed, band * size);
}

TEST(Seamless, RegionOfNoSizeIsLeftAsItIs)
{
    const TextureSpec& texture = *FindTexture("noise");
    const Sampler plain = MakeSampler(texture, Defaults(texture));
    // Both x edges are 1, so the width is zero while the height is 2: one flat side is enough to
    // leave the sampler unwrapped in effect.
    const Region flat{1.0f, 1.0f, 1.0f, 3.0f};
    EXPECT_EQ(ImageDigest(RenderImage(Seamless(plain, flat), flat, 8, 8, 1)),
              ImageDigest(RenderImage(plain, flat, 8, 8, 1)));
}

// The expected values are written as the same float expression, not as rounded decimals, because
// the comparison is of bits. The last row comes out exactly: (0.75 + 1) / 4 = 0.4375.
TEST(Levels, MapsLowToZeroAndHighToOneInSinglePrecision)
{
    const struct {
        float value, low, high, shown;
    } cases[] = {
        {0.2f, 0.2f, 0.8f, 0.0f},
        {0.8f, 0.2f, 0.8f, 1.0f},
        {0.5f, 0.2f, 0.8f, (0.5f - 0.2f) / (0.8f - 0.2f)},
        {0.0f, 0.2f, 0.8f, (0.0f - 0.2f) / (0.8f - 0.2f)}, // below: negative, clamped on encoding
        {0.75f, -1.0f, 3.0f, 0.4375f},
    };
    for (const auto& c : cases) {
        const float v = c.value;
        // Ignores the coordinates and fills all count outputs with v, so the result depends on the
        // mapping alone.
        const Sampler constant = [v](const float*, const float*, int count, Text3DRGB* out) {
            std::fill(out, out + count, Text3DRGB{v, v, v});
        };
        const float x = 0.0f, y = 0.0f;
        Text3DRGB out{};
        Levels(constant, c.low, c.high)(&x, &y, 1, &out);
        EXPECT_EQ(std::memcmp(&out.r, &c.shown, sizeof(float)), 0) << v << " -> " << out.r;
        // All three channels go in equal, so they must come out equal if each is mapped the same
        // way.
        EXPECT_EQ(out.g, out.r);
        EXPECT_EQ(out.b, out.r);
    }
}

TEST(Levels, RenderStretchesTheChosenRange)
{
    TempFolder folder;
    // PFM stores floats, so the mapped values can be compared without clamping or rounding to
    // whole steps.
    const auto plain = RunTool({"render", "noise", "--size", "32", "-o", folder / "a.pfm"});
    const auto stretched = RunTool(
        {"render", "noise", "--size", "32", "--levels", "0.25,0.75", "-o", folder / "b.pfm"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(stretched.status, 0) << stretched.err;
    const std::string a = ReadFile(folder / "a.pfm"), b = ReadFile(folder / "b.pfm");
    // Equal sizes let one offset address the same channel in both files.
    ASSERT_EQ(a.size(), b.size());
    // The pixels are the last 32 * 32 * 3 floats, 12288 bytes, so whatever precedes them is the
    // header and need not be parsed.
    const std::size_t header = a.size() - 32 * 32 * 3 * sizeof(float);
    for (std::size_t i = header; i < a.size(); i += sizeof(float)) {
        float v, shown;
        // Copied out, since a position in a string need not be aligned for a float.
        std::memcpy(&v, a.data() + i, sizeof v);
        std::memcpy(&shown, b.data() + i, sizeof shown);
        // The range is half a unit wide, so the mapping doubles the distance from 0.25: a value of
        // 0.5 becomes 0.5 and 0.75 becomes 1.
        const float expected = (v - 0.25f) / (0.75f - 0.25f);
        ASSERT_EQ(std::memcmp(&shown, &expected, sizeof shown), 0) << v;
    }
}

TEST(UserPresets, FolderFromTheEnvironment)
{
#if defined(_WIN32)
    // Windows needs its own paths: one without a drive, such as "/data", does not count as
    // absolute there.
    const char* const data = "C:\\data";
    const char* const home = "C:\\Users\\a";
#else
    const char* const data = "/data";
    const char* const home = "/home/a";
#endif
    namespace fs = std::filesystem;
    // Joined by the filesystem library, so that the separators are those of the platform the test
    // runs on.
    const std::string fromData = (fs::u8path(data) / "QORMoxShaders" / "presets").u8string();
    const std::string fromHome =
        (fs::u8path(home) / ".local" / "share" / "QORMoxShaders" / "presets").u8string();
    // The data folder wins when it is usable; otherwise the home folder is used with .local/share
    // added. With neither there is no user folder, and the result is empty. A null pointer stands
    // for a variable that is not set.
    const struct {
        const char* dataHome;
        const char* home;
        std::string folder;
    } cases[] = {
        {data, home, fromData},
        {nullptr, home, fromHome},
        {"relative/data", home, fromHome}, // a relative XDG_DATA_HOME is ignored
        {"", home, fromHome},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserPresetsFolder(c.dataHome, c.home), c.folder)
            << (c.dataHome ? c.dataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(UserPresets, SearchedAfterTheInstalledOnesAndWrittenBySaves)
{
    TempFolder folder;
    // Mine inherits from Shared, which exists in both folders, and Shared from Noises, which is
    // only installed. The differing Z values tell which Shared was used.
    const std::string installed = folder / "installed", user = folder / "user";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(user);
    folder.Write("installed/Noises.rsc", "Texture = noise\n");
    folder.Write("installed/Shared.rsc", "InheritsFrom = Noises\nZ = 1\n");
    folder.Write("user/Shared.rsc", "InheritsFrom = Noises\nZ = 2\n"); // hidden
    folder.Write("user/Mine.rsc", "InheritsFrom = Shared\nDimension = 2\n");

    const PresetCatalogs catalogs(installed, user);
    // Noises names a texture and inherits from nothing, and is not listed as a preset. Shared
    // appears once although two files carry the name.
    EXPECT_EQ(catalogs.PresetNames(), (std::vector<std::string>{"Mine", "Shared"}));
    EXPECT_EQ(catalogs.Lookup("Shared", "Z"), "1");
    // A user preset's parent is searched for in the same order as any name, so Mine gets Z from
    // the installed Shared and not from its neighbour in the user folder.
    EXPECT_EQ(catalogs.Lookup("Mine", "Z"), "1");
    EXPECT_EQ(catalogs.Lookup("Mine", "Dimension"), "2");
    EXPECT_EQ(catalogs.SaveFolder(), catalogs.UserFolder());
    // Compared with the absolute form, since File() gives a full path.
    EXPECT_EQ(catalogs.File("Mine").parent_path(), std::filesystem::absolute(user));

    // serve saves into the user folder, and render finds the result there.
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // Saves a copy of Mine under a new name with z changed. The two file checks below show that
    // the new file lands in the user folder alone.
    const EditorReply saved =
        editor.Respond(PageSave({{"name", "Saved"}, {"from", "Mine"}, {"z", "3"}}));
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "user/Saved.rsc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "installed/Saved.rsc"));
    // The name is refused even though Noises is not among the listed presets: a file written under
    // it would be hidden by the installed one.
    const EditorReply taken = editor.Respond(PageSave({{"name", "Noises"}, {"from", "Mine"}}));
    EXPECT_EQ(taken.status, 409) << "a name of the installed folder stays taken";
    const std::string list = editor.Respond(PagePresets()).body;
    EXPECT_NE(list.find("\"presetsArgument\":\"\""), std::string::npos) << list;

    // With --presets DIR, the one folder is named on the command line.
    const PresetCatalogs given(installed);
    Editor named(given, 1, OwnHosts("127.0.0.1", 8080));
    const std::string namedList = named.Respond(PagePresets()).body;
    // JsonString escapes the path as the reply does, which matters where it contains backslashes.
    EXPECT_NE(namedList.find("\"presetsArgument\":" +
                             JsonString(std::filesystem::absolute(installed).string())),
              std::string::npos)
        << namedList;
}

TEST(UserPresets, ListAndRenderSearchThemUnlessPresetsIsGiven)
{
    // Catalogs are kept by name for the whole process: a name of its own.
    TempFolder folder;
    const std::string user = folder / "user";
    std::filesystem::create_directories(user);
    folder.Write("user/Listed.rsc", "InheritsFrom = WhiteMarble\nGain = 0.6\n");
    // Calls the tool directly with an environment of its own, so that the user folder is the
    // test's and both output streams can be examined.
    const auto run = [&](const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Environment environment;
        environment.presetsFolder = ShippedPresets();
        environment.userPresetsFolder = user;
        const int status = RunMoxPreview(args, out, err, environment);
        return tool_testing::RunResult{status, out.str(), err.str()};
    };
    const auto list = run({"list"});
    EXPECT_EQ(list.status, kExitSuccess) << list.err;
    // The texture in brackets is not in Listed.rsc itself; it is found through WhiteMarble.
    EXPECT_NE(list.out.find("Presets in " + std::filesystem::absolute(user).string() +
                            ":\n  Listed (marble)\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("  WhiteMarble (marble)\n"), std::string::npos);

    const std::string mine = folder / "mine.png", same = folder / "same.png";
    const auto rendered =
        run({"render", "marble", "--preset", "Listed", "--size", "16", "-o", mine});
    EXPECT_EQ(rendered.status, kExitSuccess) << rendered.err;
    // States the content of Listed on the command line instead: the same parent and the same gain,
    // so both ways must lead to the same picture.
    ASSERT_EQ(run({"render", "marble", "--preset", "WhiteMarble", "--gain", "0.6", "--size", "16",
                   "-o", same})
                  .status,
              kExitSuccess);
    // Compares whole files, so the PNG may not contain anything that differs between the two runs,
    // such as the preset's or the output's name.
    EXPECT_EQ(ReadFile(mine), ReadFile(same));

    // The environment still names the user folder, but an explicit --presets replaces it, so
    // Listed is unknown and the run ends as a usage error.
    const auto alone = run({"render", "marble", "--preset", "Listed", "--presets", ShippedPresets(),
                            "-o", folder / "x.png"});
    EXPECT_EQ(alone.status, kExitUsage);
    EXPECT_NE(alone.err.find("unknown preset 'Listed'"), std::string::npos) << alone.err;
}

TEST(UserPresets, AFolderNotYetMadeIsMadeOnTheFirstSave)
{
    TempFolder folder;
    // Several levels are absent, so the save has to create the parents as well as the last folder.
    const std::string user = folder / "data/QORMoxShaders/presets";
    // Catalogs must accept a user folder that does not exist yet; it then simply contributes no
    // presets.
    const PresetCatalogs catalogs(ShippedPresets(), user);
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const EditorReply saved =
        editor.Respond(PageSave({{"name", "FirstOfMine"}, {"from", "WhiteMarble"}}));
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_TRUE(std::filesystem::is_regular_file(user + "/FirstOfMine.rsc"));
    std::string error;
    // Asks the same catalogs object, built before the folder existed, so it must see a preset
    // saved later. The texture comes through WhiteMarble, and the pointers are equal because both
    // lead to the same table entry.
    EXPECT_EQ(PresetTexture(catalogs, "FirstOfMine", error), FindTexture("marble")) << error;
}

} // namespace
