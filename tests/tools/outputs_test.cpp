// The outputs beyond one grey or colour image: OpenEXR floats, scalar
// textures through a ramp or as a normal map, the 2 x 2 tiling and frame
// sequences over z.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/images/OutputFile.h"
#include "moxpreview/render/Render.h"
#include "support/FloatBits.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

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

// The floats of every channel of an OpenEXR file, pixel by pixel.
std::vector<float> ReadExr(const std::string& path, const std::vector<const char*>& channels,
                           int& width, int& height)
{
    Imf::InputFile file(path.c_str());
    const auto window = file.header().dataWindow();
    width = window.max.x - window.min.x + 1;
    height = window.max.y - window.min.y + 1;
    std::size_t found = 0;
    for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it)
        ++found;
    EXPECT_EQ(found, channels.size()) << "no other channel";
    const std::size_t n = channels.size();
    std::vector<float> read(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * n);
    Imf::FrameBuffer frame;
    for (std::size_t c = 0; c < n; ++c) {
        const Imf::Channel* channel = file.header().channels().findChannel(channels[c]);
        EXPECT_TRUE(channel != nullptr && channel->type == Imf::FLOAT) << channels[c];
        frame.insert(channels[c],
                     Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&read[c]), n * sizeof(float),
                                n * sizeof(float) * static_cast<std::size_t>(width)));
    }
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    return read;
}

// Every compression, colour and grey, holds every float, NaN and infinity
// among them, bit for bit, and the same bytes for every thread count.
TEST(Exr, HoldsTheFloatsBitForBit)
{
    Image image;
    image.width = 3;
    image.height = 40;
    const float specials[] = {0.25f,   -2.0f,  1e30f, std::numeric_limits<float>::infinity(),
                              -0.0f,   1e-40f, 7.0f,  std::numeric_limits<float>::quiet_NaN(),
                              65504.0f};
    for (int i = 0; i < 3 * 40; ++i) {
        const float v = i < 9 ? specials[i] : static_cast<float>(i) * 0.37f - 5.0f;
        image.rgb.insert(image.rgb.end(), {v, 0.5f * v, -v});
    }
    TempFolder folder;
    for (const std::string& name : ExrCompressionNames()) {
        const ExrCompression compression = *ExrCompressionOfName(name);
        for (const bool grey : {false, true}) {
            SCOPED_TRACE(name + (grey ? " grey" : " colour"));
            const auto bytes = EncodeExr(image, 1, compression, grey);
            for (const int threads : {2, 7})
                EXPECT_TRUE(EncodeExr(image, threads, compression, grey) == bytes) << threads;
            folder.Write("i.exr", std::string(bytes.begin(), bytes.end()));
            int width = 0, height = 0;
            const std::vector<const char*> channels =
                grey ? std::vector<const char*>{"Y"} : std::vector<const char*>{"R", "G", "B"};
            const auto read = ReadExr(folder / "i.exr", channels, width, height);
            EXPECT_EQ(width, 3);
            EXPECT_EQ(height, 40);
            ASSERT_EQ(read.size(), image.rgb.size() / (grey ? 3 : 1));
            for (std::size_t i = 0; i < read.size(); ++i)
                EXPECT_SAME_FLOAT(read[i], image.rgb[grey ? 3 * i : i]) << i;
        }
    }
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

// Grey textures go out as one channel: a grey PNG of the red codes, an
// OpenEXR file of channel Y; through a ramp or as a normal map, colour.
TEST(Grey, ScalarTexturesWriteOneChannel)
{
    TempFolder folder;
    const Image floats = Rendered({"turbulence", "--size", "7x5"}, folder, "t.pfm");
    ASSERT_EQ(RunTool({"render", "turbulence", "--size", "7x5", "-o", folder / "t.exr"}).status, 0);
    int width = 0, height = 0;
    const auto y = ReadExr(folder / "t.exr", {"Y"}, width, height);
    ASSERT_EQ(y.size(), 35u);
    for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_SAME_FLOAT(y[i], floats.rgb[3 * i]) << i;
    const auto colourType = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"render", "noise", "--size", "4", "-o", folder / "n.png"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = RunTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return static_cast<int>(static_cast<unsigned char>(ReadFile(folder / "n.png")[25]));
    };
    EXPECT_EQ(colourType({}), 0) << "grey";
    EXPECT_EQ(colourType({"--depth", "16"}), 0) << "grey";
    EXPECT_EQ(colourType({"--ramp", "Sunset"}), 2) << "RGB";
    EXPECT_EQ(colourType({"--normal-map", "1"}), 2) << "RGB";
    EXPECT_EQ(colourType({"--tile"}), 0) << "grey";
    const auto marble = RunTool({"render", "marble", "--size", "4", "-o", folder / "m.png"});
    ASSERT_EQ(marble.status, 0) << marble.err;
    EXPECT_EQ(static_cast<unsigned char>(ReadFile(folder / "m.png")[25]), 2) << "RGB";
    EXPECT_NE(RunTool({"help"}).out.find("Grey textures"), std::string::npos);
}

// The rows of a marble, tiled or not, as the render command makes them.
RowSource MarbleRows(int width, int height, bool tile)
{
    std::string error;
    const auto values =
        ResolveValues(*FindTexture("marble"), {{"octaves", "3"}}, nullptr, "", error);
    const Sampler sample = MakeSampler(*FindTexture("marble"), *values);
    const Region region = values->GetRegion(kRegionOption);
    return {tile ? 2 * width : width, tile ? 2 * height : height,
            [=](int row, float* rgb) { RenderRow(sample, region, width, height, tile, row, rgb); }};
}

// Bands of a few pixels cut small images into many bands: written as they
// are done, on any number of threads, the files are the bytes of the whole
// image encoded at once, and the rows the rendered image's.
TEST(Stream, SmallBandsGiveTheBytesOfTheWholeImage)
{
    const struct {
        OutputSettings settings;
        const char* name;
    } formats[] = {
        {{FileFormat::Png}, "png"},
        {{FileFormat::Png, 16, Encoding::Linear, true}, "png 16 grey"},
        {{FileFormat::Pfm}, "pfm"},
        {{FileFormat::Exr}, "exr"},
        {{FileFormat::Exr, 8, Encoding::Srgb, true, ExrCompression::Zip}, "exr zip grey"},
        {{FileFormat::Exr, 8, Encoding::Srgb, false, ExrCompression::Piz}, "exr piz"},
    };
    const struct {
        int width, height;
        bool tile;
    } sizes[] = {{1, 1, false}, {13, 37, false}, {5, 70, true}, {70, 3, false}};
    for (const long bandPixels : {0L, 1L, 40L}) {
        SetBandPixelsForTesting(bandPixels);
        for (const auto& size : sizes) {
            const RowSource rows = MarbleRows(size.width, size.height, size.tile);
            Image image;
            std::string error;
            const auto values =
                ResolveValues(*FindTexture("marble"), {{"octaves", "3"}}, nullptr, "", error);
            image = RenderImage(MakeSampler(*FindTexture("marble"), *values),
                                values->GetRegion(kRegionOption), size.width, size.height, 2);
            if (size.tile) image = Tiled2x2(image);
            for (const auto& f : formats) {
                SCOPED_TRACE(testing::Message() << f.name << ", " << size.width << "x"
                                                << size.height << (size.tile ? " tiled" : "")
                                                << ", bands of " << bandPixels << " pixels");
                const auto whole = EncodeImage(image, f.settings, 1);
                for (const int threads : {1, 3, 8}) {
                    MemorySink sink;
                    int lastRows = 0;
                    ASSERT_TRUE(WriteImage(rows, f.settings, threads, sink, [&](int done, int all) {
                        EXPECT_EQ(all, rows.height);
                        EXPECT_GT(done, lastRows);
                        lastRows = done;
                    }));
                    EXPECT_EQ(lastRows, rows.height);
                    EXPECT_TRUE(sink.bytes == whole) << threads << " threads";
                }
            }
        }
    }
    SetBandPixelsForTesting(0);
}

// A sink that counts the bytes it keeps none of; it seeks as a file does.
class CountingSink : public ByteSink {
public:
    bool Write(const void*, std::size_t size) override
    {
        at_ += size;
        return at_ <= failAfter;
    }
    std::uint64_t Position() const override { return at_; }
    bool CanSeek() const override { return true; }
    bool Seek(std::uint64_t offset) override
    {
        at_ = offset;
        return true;
    }
    std::uint64_t failAfter = ~std::uint64_t{0};

private:
    std::uint64_t at_ = 0;
};

// The rows are made only a few bands ahead of the rows written, in every
// format: memory holds bands, not the image.
TEST(Stream, RowsAreMadeOnlyAFewBandsAheadOfTheWriting)
{
    SetBandPixelsForTesting(64); // 4 rows a band at 16 pixels across
    const RowSource marble = MarbleRows(16, 3000, false);
    for (const FileFormat format : {FileFormat::Png, FileFormat::Pfm, FileFormat::Exr}) {
        SCOPED_TRACE(FormatName(format));
        const int threads = 4;
        std::atomic<int> written{0}, ahead{0};
        RowSource rows = marble;
        rows.row = [&](int row, float* rgb) {
            // PFM goes from the bottom row up.
            const int place = format == FileFormat::Pfm ? 2999 - row : row;
            const int by = place - written.load();
            for (int seen = ahead.load(); by > seen && !ahead.compare_exchange_weak(seen, by);) {
            }
            marble.row(row, rgb);
        };
        CountingSink sink;
        ASSERT_TRUE(
            WriteImage(rows, {format}, threads, sink, [&](int done, int) { written = done; }));
        EXPECT_EQ(written.load(), 3000);
        // The bands in the window, and OpenEXR's chunk of blocks.
        EXPECT_LE(ahead.load(), (BandWindow(threads) + 1) * BandRows(16) + 2 * threads * 16);
    }
    SetBandPixelsForTesting(0);
}

// The float bands of PFM and OpenEXR in flight hold at most a fixed budget
// however many threads write: more threads make smaller bands, not more
// memory.
TEST(Stream, FloatBandsInFlightStayWithinTheirBudgetForAnyThreadCount)
{
    constexpr int kSide = 2048;
    const long rowBytes = kSide * 3 * static_cast<long>(sizeof(float));
    for (const FileFormat format : {FileFormat::Pfm, FileFormat::Exr}) {
        for (const int threads : {4, 64}) {
            SCOPED_TRACE(testing::Message() << FormatName(format) << ", " << threads << " threads");
            std::atomic<int> written{0}, ahead{0};
            RowSource rows{kSide, kSide, [&](int row, float* rgb) {
                               const int place = format == FileFormat::Pfm ? kSide - 1 - row : row;
                               const int by = place - written.load();
                               for (int seen = ahead.load();
                                    by > seen && !ahead.compare_exchange_weak(seen, by);) {
                               }
                               std::fill(rgb, rgb + 3 * kSide, static_cast<float>(row));
                           }};
            CountingSink sink;
            ASSERT_TRUE(
                WriteImage(rows, {format}, threads, sink, [&](int done, int) { written = done; }));
            EXPECT_LE(ahead.load() * rowBytes, kFloatBytesInFlight);
        }
    }
}

// A sink that fails stops the writing early, and WriteImage says so; a
// standard output that cannot seek still gets the OpenEXR file's bytes.
TEST(Stream, FailedSinkStopsAndNonSeekableOutputTakesOpenExr)
{
    SetBandPixelsForTesting(1024); // 4 rows a band
    const RowSource rows = MarbleRows(256, 2000, false);
    for (const FileFormat format : {FileFormat::Png, FileFormat::Pfm, FileFormat::Exr}) {
        SCOPED_TRACE(FormatName(format));
        std::atomic<int> made{0};
        RowSource counted = rows;
        counted.row = [&](int row, float* rgb) {
            ++made;
            rows.row(row, rgb);
        };
        CountingSink sink;
        sink.failAfter = 2000;
        EXPECT_FALSE(WriteImage(counted, {format}, 3, sink));
        EXPECT_LT(made.load(), 1000) << "stopped well before the end";
    }
    SetBandPixelsForTesting(0);
    TempFolder folder;
    const std::vector<std::string> render{"render", "chessboard", "--size",
                                          "40x33",  "--format",   "exr"};
    auto toFile = render, toOutput = render;
    toFile.insert(toFile.end(), {"-o", folder / "c.exr"});
    toOutput.insert(toOutput.end(), {"-o", "-"});
    ASSERT_EQ(RunTool(toFile).status, 0);
    const auto piped = RunTool(toOutput);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == ReadFile(folder / "c.exr"));
}

// A file streamed in pieces replaces the old one only once complete: an
// encoder that fails half way leaves the old file and no temporary file.
TEST(Stream, AFailureHalfWayLeavesTheOldFile)
{
    TempFolder folder;
    folder.Write("out.png", "old");
    const std::string path = folder / "out.png";
    EXPECT_THROW(WriteFileAtomically(path,
                                     [](ByteSink& sink) {
                                         sink.Write("new", 3);
                                         throw std::runtime_error("encoder failed");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.png"});
    EXPECT_EQ(WriteFileAtomically(path,
                                  [](ByteSink& sink) {
                                      EXPECT_TRUE(sink.CanSeek());
                                      sink.Write("new file", 8);
                                      EXPECT_TRUE(sink.Seek(0));
                                      sink.Write("N", 1);
                                  }),
              "");
    EXPECT_EQ(ReadFile(path), "New file");
}

} // namespace
