// The outputs beyond one grey or colour image: OpenEXR floats, scalar
// textures through a ramp or as a normal map, the 2 x 2 tiling and frame
// sequences over z.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/ImageFiles.h"
#include "moxpreview/Presets.h"
#include "moxpreview/Render.h"
#include "support/FloatBits.h"

namespace {

using namespace moxpreview;
using tool_testing::ReadFile;
using tool_testing::RunTool;
using tool_testing::ShippedPresets;
using tool_testing::TempFolder;

// The floats of a PFM file, top row first, as the renderer holds them.
Image ReadPfm(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    Image image;
    std::size_t at = 0;
    const auto line = [&] {
        const std::size_t end = bytes.find('\n', at);
        const std::string text = bytes.substr(at, end - at);
        at = end + 1;
        return text;
    };
    EXPECT_EQ(line(), "PF");
    EXPECT_EQ(std::sscanf(line().c_str(), "%d %d", &image.width, &image.height), 2);
    EXPECT_EQ(line(), "-1");
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    image.rgb.resize(row * static_cast<std::size_t>(image.height));
    EXPECT_EQ(bytes.size(), at + image.rgb.size() * 4) << path;
    for (int y = image.height - 1; y >= 0; --y, at += row * 4)
        std::memcpy(&image.rgb[static_cast<std::size_t>(y) * row], bytes.data() + at, row * 4);
    return image;
}

Image Rendered(const std::vector<std::string>& args, const TempFolder& folder,
               const std::string& name)
{
    std::vector<std::string> all{"render"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"-o", folder / name});
    const auto r = RunTool(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPfm(folder / name);
}

TEST(Exr, HoldsTheFloatsBitForBit)
{
    Image image;
    image.width = 3;
    image.height = 2;
    image.rgb = {0.25f,  -2.0f,
                 1e30f,  std::numeric_limits<float>::infinity(),
                 -0.0f,  1e-40f,
                 7.0f,   0.1f,
                 0.0f,   std::numeric_limits<float>::quiet_NaN(),
                 1.0f,   0.5f,
                 -1.0f,  3.0f,
                 2.0f,   0.75f,
                 0.125f, 65504.0f};
    TempFolder folder;
    const auto bytes = EncodeExr(image, 2);
    EXPECT_TRUE(EncodeExr(image, 1) == bytes) << "the same bytes for every thread count";
    folder.Write("i.exr", std::string(bytes.begin(), bytes.end()));

    Imf::InputFile file((folder / "i.exr").c_str());
    const auto window = file.header().dataWindow();
    EXPECT_EQ(window.max.x - window.min.x + 1, 3);
    EXPECT_EQ(window.max.y - window.min.y + 1, 2);
    for (const char* channel : {"R", "G", "B"})
        EXPECT_EQ(file.header().channels().findChannel(channel)->type, Imf::FLOAT) << channel;
    std::vector<float> read(image.rgb.size());
    Imf::FrameBuffer frame;
    const char* const channels[] = {"R", "G", "B"};
    for (std::size_t c = 0; c < 3; ++c)
        frame.insert(channels[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&read[c]),
                                             3 * sizeof(float), 9 * sizeof(float)));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_SAME_FLOAT(read[i], image.rgb[i]) << i;
}

// Through a ramp, each pixel is the ramp's colour at the grey value of the
// same pixel.
TEST(Ramp, ColoursEachScalarPixelThroughThePresetsKeys)
{
    TempFolder folder;
    const Image grey = Rendered({"fbm", "--size", "9", "--octaves", "3"}, folder, "grey.pfm");
    const Image coloured = Rendered({"fbm", "--size", "9", "--octaves", "3", "--ramp", "Sunset"},
                                    folder, "sunset.pfm");
    const PresetCatalogs catalogs(ShippedPresets());
    std::string error;
    const auto sunset = ResolveValues(*FindTexture("ramp"), {}, &catalogs, "Sunset", error);
    ASSERT_TRUE(sunset) << error;
    ColorCursor keys[5];
    for (int k = 0; k < 5; ++k)
        keys[k] = {sunset->Color("color" + std::to_string(k)),
                   sunset->Scalar("position" + std::to_string(k))};
    ASSERT_EQ(coloured.rgb.size(), grey.rgb.size());
    for (std::size_t p = 0; p < grey.rgb.size(); p += 3) {
        const Text3DRGB expected = ComputeRampColor(grey.rgb[p], keys);
        EXPECT_SAME_FLOAT(coloured.rgb[p], expected.r) << p;
        EXPECT_SAME_FLOAT(coloured.rgb[p + 1], expected.g) << p;
        EXPECT_SAME_FLOAT(coloured.rgb[p + 2], expected.b) << p;
    }
}

// The normal of a height that varies along x alone leans along x only; its
// x part has the sign opposite to the slope, and strength 0 is flat.
TEST(NormalMap, CentralDifferencesInTheOpenGlConvention)
{
    TempFolder folder;
    const std::vector<std::string> noise1d{"noise", "--dimension", "1", "--size", "16x4"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = noise1d;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const Image height = Rendered(noise1d, folder, "h.pfm");
    const Image normal = Rendered(with({"--normal-map", "2"}), folder, "n.pfm");
    const Image flat = Rendered(with({"--normal-map", "0"}), folder, "f.pfm");
    const float dx = 8.0f / 16.0f; // the default region spans 8 across 16 pixels
    for (int column = 1; column + 1 < 16; ++column) {
        SCOPED_TRACE(column);
        const float* n = &normal.rgb[static_cast<std::size_t>(column) * 3];
        EXPECT_EQ(n[1], 0.5f) << "no slope along y";
        const float x = PixelX({0, 0, 8, 8}, 16, column);
        const float slope =
            (NormalizeGNoise(1, x + dx, 0, 0.5f) - NormalizeGNoise(1, x - dx, 0, 0.5f)) / (dx + dx);
        const double nx = -2.0 * static_cast<double>(slope), length = std::sqrt(nx * nx + 1.0);
        EXPECT_NEAR(n[0], nx / length * 0.5 + 0.5, 1e-6);
        EXPECT_NEAR(n[2], 1.0 / length * 0.5 + 0.5, 1e-6);
        const float* f = &flat.rgb[static_cast<std::size_t>(column) * 3];
        EXPECT_EQ(f[0], 0.5f);
        EXPECT_EQ(f[1], 0.5f);
        EXPECT_EQ(f[2], 1.0f);
    }
    // As a PNG a normal map is stored linear by default.
    const auto png =
        RunTool({"render", "noise", "--normal-map", "1", "--size", "4", "-o", folder / "n.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(ReadFile(folder / "n.png").find("sRGB"), std::string::npos);
    EXPECT_NE(ReadFile(folder / "n.png").find("gAMA"), std::string::npos);
}

TEST(Tile, RepeatsTheImageTwiceEachWay)
{
    TempFolder folder;
    const Image one = Rendered({"marble", "--size", "5x3", "--octaves", "2"}, folder, "one.pfm");
    const Image tiled =
        Rendered({"marble", "--size", "5x3", "--octaves", "2", "--tile"}, folder, "four.pfm");
    ASSERT_EQ(tiled.width, 10);
    ASSERT_EQ(tiled.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_SAME_FLOAT(tiled.rgb[static_cast<std::size_t>((y * 10 + x) * 3 + c)],
                                  one.rgb[static_cast<std::size_t>(((y % 3) * 5 + x % 5) * 3 + c)])
                    << x << "," << y;
}

TEST(Frames, NumberedFilesStepZ)
{
    TempFolder folder;
    const auto r = RunTool({"render", "noise", "--size", "6", "--frames", "3", "--z-step", "0.25",
                            "-o", folder / "seq.pfm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"seq.0001.pfm", "seq.0002.pfm", "seq.0003.pfm"}));
    const Image third = ReadPfm(folder / "seq.0003.pfm");
    const Image atZ = Rendered({"noise", "--size", "6", "--z", "1"}, folder, "z1.pfm");
    EXPECT_EQ(ImageDigest(third), ImageDigest(atZ)) << "frame 3 at z = 0.5 + 2 * 0.25";
    EXPECT_NE(ImageDigest(ReadPfm(folder / "seq.0001.pfm")), ImageDigest(third));
}

} // namespace
