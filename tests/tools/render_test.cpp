// Rendering: stored digests of every texture's float pixels, the same bytes
// for every thread count, the sampled points, and the PNG and PFM encodings.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/ParallelFor.h"
#include "moxpreview/render/Render.h"
#include "support/FloatBits.h"
#include "textures/Presets.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using namespace moxpreview;

// Options are given as text, keyed by name without the leading dashes, and go through the same
// parsing whether a test sets them or not. The error text is printed if they do not resolve.
Values Resolve(const std::string& texture, const std::map<std::string, std::string>& cli = {})
{
    std::string error;
    const auto values = ResolveValues(*FindTexture(texture), cli, nullptr, "", error);
    EXPECT_TRUE(values) << error;
    return *values;
}

// The values are resolved once and serve both the sampler and the region, so a "region" entry in
// `cli` moves the sampled points as well.
Image RenderTexture(const std::string& name, int width, int height, int threads,
                    const std::map<std::string, std::string>& cli = {})
{
    const Values values = Resolve(name, cli);
    return RenderImage(MakeSampler(*FindTexture(name), values), values.GetRegion(kRegionOption),
                       width, height, threads);
}

std::string Hex(std::uint64_t v)
{
    // Room for "0x", 16 digits and the terminating zero: 2 + 16 + 1 = 19.
    char text[19];
    // The cast makes the argument fit %llx on platforms where std::uint64_t is unsigned long. The
    // zero padding gives digests one width, so two of them line up in a failure message.
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Each texture with its built-in defaults at 48 x 48. The arithmetic is fixed
// to the bit, so these digests hold on every compiler and target. A digest
// that changes means the pixels changed: find out why (a texture's arithmetic,
// a default in Textures.cpp, the sampled points) and say so in the commit
// that updates it.
TEST(RenderDigest, EachTextureMatchesItsStoredDigest)
{
    const struct {
        const char* texture;
        std::uint64_t digest;
    } cases[] = {
        {"marble", 0x4845fdb969ca34f6},     {"rock", 0xc2fca4ff8a18f682},
        {"vein", 0xdf6548a4ffa3b356},       {"vein-alternate", 0x6246f4e1c0f7aeda},
        {"chessboard", 0x28539c033e44ae3b}, {"fbm", 0x3f6c78f536f99def},
        {"turbulence", 0x295833c254db3fd6}, {"noise", 0x91efd0c6bdce166d},
        {"ramp", 0xf87680163d7e6625},       {"spline", 0x6506be0f1237fba5},
    };
    // A texture added without a line in the table fails here, instead of going unchecked by the
    // loop below.
    ASSERT_EQ(std::size(cases), Textures().size()) << "every texture has a digest";
    for (const auto& c : cases) {
        const Image image = RenderTexture(c.texture, 48, 48, 3);
        // Comparing the texts makes a failure print the digest in the form the table uses.
        EXPECT_EQ(Hex(ImageDigest(image)), Hex(c.digest)) << c.texture;
    }
}

TEST(RenderDigest, NoiseDimensionsDiffer)
{
    // One, two and three dimensions sample different fields; a sampler that
    // dropped the dimension would render the same image three times.
    const auto d1 = ImageDigest(RenderTexture("noise", 16, 16, 1, {{"dimension", "1"}}));
    const auto d2 = ImageDigest(RenderTexture("noise", 16, 16, 1, {{"dimension", "2"}}));
    const auto d3 = ImageDigest(RenderTexture("noise", 16, 16, 1, {{"dimension", "3"}}));
    EXPECT_NE(d1, d2);
    EXPECT_NE(d2, d3);
    // In one dimension every row is the same.
    const Image image = RenderTexture("noise", 8, 4, 1, {{"dimension", "1"}});
    // Row 0 is the reference for the other three. A row holds 8 pixels of 3 floats, so row 2
    // starts at float 48.
    for (std::size_t row = 1; row < 4; ++row)
        for (std::size_t i = 0; i < 8 * 3; ++i)
            EXPECT_SAME_FLOAT(image.rgb[row * 24 + i], image.rgb[i]);
}

// Renders on one thread give the reference, and both the floats and the two encoded files must
// match it. The 53 rows divide evenly by none of the thread counts, and 64 threads are more than
// there are rows.
TEST(Render, SameBytesForEveryThreadCount)
{
    for (const char* texture : {"marble", "vein-alternate", "chessboard", "spline"}) {
        SCOPED_TRACE(texture);
        const Image one = RenderTexture(texture, 67, 53, 1);
        const auto png = EncodePng(one), pfm = EncodePfm(one);
        for (int threads : {2, 7, 16, 64}) {
            SCOPED_TRACE(threads);
            const Image many = RenderTexture(texture, 67, 53, threads);
            EXPECT_EQ(ImageDigest(many), ImageDigest(one));
            // A plain truth check keeps a mismatch from printing the contents of two byte vectors;
            // the traces name the texture and thread count.
            EXPECT_TRUE(EncodePng(many) == png);
            EXPECT_TRUE(EncodePfm(many) == pfm);
        }
    }
}

TEST(Render, ProgressEndsAtEveryRow)
{
    // Starting at -1 lets a first report of 0 rows pass the order check. These are plain ints
    // although four threads render, so the test relies on the progress calls not overlapping.
    int lastDone = -1, calls = 0;
    const Values values = Resolve("noise");
    RenderImage(MakeSampler(*FindTexture("noise"), values), values.GetRegion(kRegionOption), 9, 31,
                4, [&](int done, int rows) {
                    EXPECT_EQ(rows, 31);
                    EXPECT_GE(done, lastDone);
                    lastDone = done;
                    ++calls;
                });
    // Only the last count is fixed. The number of calls is left open, since reports may cover
    // several rows at once: 31 rows need not mean 31 calls.
    EXPECT_EQ(lastDone, 31);
    EXPECT_GE(calls, 1);
}

// The results come in order, never more than the window at once, on any
// number of threads; a consumer's false stops the taking of items, and an
// exception of either side comes out once every worker is done.
TEST(ForEachInOrder, InOrderWithinTheWindowStoppingOnFalseOrException)
{
    for (const int threads : {1, 2, 7}) {
        for (const int window : {1, 3, 50}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, window " << window);
            // `held` counts items whose making has begun and which the consumer has not yet
            // received; `most` keeps the highest value it reached. Both are atomic because the
            // producer may run on several threads at once.
            std::atomic<int> held{0}, most{0};
            std::vector<int> order;
            EXPECT_TRUE(ForEachInOrder<int>(
                40, threads, window,
                [&](int i) {
                    const int now = ++held;
                    // Raises `most` to `now` unless it is already as high. A failed exchange
                    // reloads `seen`, so if another thread stored 3 while this one brings 2, the
                    // loop ends and 3 stays.
                    for (int seen = most.load();
                         now > seen && !most.compare_exchange_weak(seen, now);) {
                    }
                    // The square ties a result to its index, so the consumer notices a result
                    // delivered with the wrong item.
                    return i * i;
                },
                [&](int i, int square) {
                    // The item leaves the window as soon as the consumer gets it, before anything
                    // else is checked.
                    --held;
                    EXPECT_EQ(square, i * i);
                    order.push_back(i);
                    return true;
                }));
            // The size must be right before the loop below indexes 40 entries, so a shortfall ends
            // the test here.
            ASSERT_EQ(order.size(), 40u);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
            EXPECT_LE(most.load(), window);

            std::atomic<int> made{0};
            int consumed = 0;
            // The comma operator counts the call and then yields the value. The consumer accepts
            // items 0 to 3 and returns false on item 4, so it runs five times, and the whole call
            // returns false.
            EXPECT_FALSE(ForEachInOrder<int>(
                1000, threads, window, [&](int i) { return ++made, i; },
                [&](int i, int) { return ++consumed, i < 4; }));
            EXPECT_EQ(consumed, 5);
            // Besides the five consumed items, at most a window of others may have been started:
            // with a window of 3, no more than 8 of the 1000.
            EXPECT_LE(made.load(), 5 + window);

            // One pass throws from the producer and the other from the consumer, both at item 9.
            // The exception has to reach the caller of ForEachInOrder even if it was thrown on a
            // worker, where leaving a std::thread's function would end the process.
            for (const bool inProduce : {true, false}) {
                EXPECT_THROW(ForEachInOrder<int>(
                                 1000, threads, window,
                                 [&](int i) {
                                     if (inProduce && i == 9) throw std::runtime_error("produce");
                                     return i;
                                 },
                                 [&](int i, int) {
                                     if (!inProduce && i == 9) throw std::runtime_error("consume");
                                     return true;
                                 }),
                             std::runtime_error);
            }
        }
    }
}

TEST(Render, PixelCentresSpanTheRegionWithY1AtTheTop)
{
    // The corners are x0, y0, x1, y1. Four pixels over x from -2 to 2 are 1 wide, so the first
    // centre is -2 + 0.5 = -1.5; two rows over y from 1 to 3 put the top centre at 3 - 0.5 = 2.5.
    // These values are exact in binary, which allows a comparison to the bit.
    const Region r{-2.0f, 1.0f, 2.0f, 3.0f};
    EXPECT_SAME_FLOAT(PixelX(r, 4, 0), -1.5f);
    EXPECT_SAME_FLOAT(PixelX(r, 4, 3), 1.5f);
    EXPECT_SAME_FLOAT(PixelY(r, 2, 0), 2.5f);
    EXPECT_SAME_FLOAT(PixelY(r, 2, 1), 1.5f);
    // A reversed region mirrors the image.
    EXPECT_SAME_FLOAT(PixelX({2.0f, 0.0f, -2.0f, 1.0f}, 4, 0), 1.5f);
    // One pixel samples the middle.
    EXPECT_SAME_FLOAT(PixelX({0.0f, 0.0f, 1.0f, 1.0f}, 1, 0), 0.5f);
}

// Each sampler hands every option to the right parameter: one pixel against a
// direct call of the library function with distinct values everywhere.
TEST(Render, SamplersPassEveryOptionToItsParameter)
{
    // The five colours differ from each other, so two that were swapped on the way to the library
    // would change the expected pixel. `ramp` and `p` below repeat the same colours and positions
    // as option text and as floats, and must be kept in step with this array.
    const Text3DRGB c[5] = {{0.1f, 0.2f, 0.3f},
                            {0.9f, 0.1f, 0.2f},
                            {0.3f, 0.8f, 0.1f},
                            {0.2f, 0.3f, 0.9f},
                            {0.7f, 0.7f, 0.1f}};
    const std::map<std::string, std::string> ramp{{"color0", "0.1,0.2,0.3"}, {"position0", "0"},
                                                  {"color1", "0.9,0.1,0.2"}, {"position1", "0.3"},
                                                  {"color2", "0.3,0.8,0.1"}, {"position2", "0.45"},
                                                  {"color3", "0.2,0.3,0.9"}, {"position3", "0.6"},
                                                  {"color4", "0.7,0.7,0.1"}, {"position4", "1"}};
    const float p[5] = {0.0f, 0.3f, 0.45f, 0.6f, 1.0f};
    // Adds the five ramp colours to a case's own options. The map is taken by value, so `fractal`
    // stays as it is, and insert keeps a key that is already there, so a case's own setting wins
    // over the ramp's.
    auto with = [&](std::map<std::string, std::string> extra) {
        extra.insert(ramp.begin(), ramp.end());
        return extra;
    };
    // Options shared by the marble, rock and both vein cases. Their numbers reappear as literals
    // in the expected calls, so a change here needs the same change there.
    const std::map<std::string, std::string> fractal{
        {"dimension", "2"}, {"z", "0.37"},      {"octaves", "3.5"},      {"lacunarity", "2.3"},
        {"gain", "0.6"},    {"fade-size", "7"}, {"region", "-1,-2,3,2"}, {"turbulence", "on"}};
    // The point under column 3 of 5 and row 1 of 4. Columns are 4 / 5 = 0.8 wide, so x is about -1
    // + 3.5 * 0.8 = 1.8; rows are 1 high counted down from 2, so y is 2 - 1.5 = 0.5. The region is
    // written out again here and has to agree with the "region" option of each case.
    const float x = PixelX({-1, -2, 3, 2}, 5, 3), y = PixelY({-1, -2, 3, 2}, 4, 1);
    const unsigned char on = 1;

    // Each case pairs option text with the direct library call it should amount to. The expected
    // colour is computed while the table is built, from the same x and y.
    const struct {
        const char* texture;
        std::map<std::string, std::string> cli;
        Text3DRGB expected;
    } cases[] = {
        {"marble", with(fractal),
         MarbleShader(2, x, y, 0.37f, on, 3.5f, 2.3f, 0.6f, 7.0f, c[0], p[0], c[1], p[1], c[2],
                      p[2], c[3], p[3], c[4], p[4])},
        {"rock",
         [&] {
             // This texture is called with two colours and no positions, so it gets those two
             // options instead of the whole ramp.
             auto m = fractal;
             m["color0"] = "0.1,0.2,0.3";
             m["color1"] = "0.9,0.1,0.2";
             return m;
         }(),
         Rock(2, x, y, 0.37f, 1, 3.5f, 2.3f, 0.6f, 7.0f, c[0], c[1])},
        {"vein",
         [&] {
             auto m = with(fractal);
             m["direction"] = "y";
             m["noise-weight"] = "1.7";
             return m;
         }(),
         VeinPattern(2, DirectionY, x, y, 0.37f, 1, 1.7f, 3.5f, 2.3f, 0.6f, 7.0f, c[0], p[0], c[1],
                     p[1], c[2], p[2], c[3], p[3], c[4], p[4])},
        {"vein-alternate",
         [&] {
             auto m = with(fractal);
             m["direction"] = "z";
             m["noise-weight"] = "1.7";
             // Replaces the "on" that came from `fractal`; the expected call passes 0 in that
             // place, so the table covers both states of the flag.
             m["turbulence"] = "off";
             return m;
         }(),
         VeinAlternateColorPattern(2, DirectionZ, x, y, 0.37f, 0, 1.7f, 3.5f, 2.3f, 0.6f, 7.0f,
                                   c[0], p[0], c[1], p[1], c[2], p[2], c[3], p[3], c[4], p[4])},
        {"chessboard",
         {{"region", "-1,-2,3,2"},
          {"tile-size-x", "1.5"},
          {"tile-size-y", "0.7"},
          {"edge-size-x", "0.3"},
          {"edge-size-y", "0.2"},
          {"row-shift", "0.25"},
          {"blur", "0.1"},
          {"edge-color", "0.1,0.2,0.3"},
          {"tile-color1", "0.9,0.1,0.2"},
          {"tile-position1", "5"},
          {"tile-color2", "0.3,0.8,0.1"},
          {"tile-position2", "0"},
          {"tile-color3", "0.2,0.3,0.9"},
          {"tile-position3", "0"},
          {"tile-color4", "0.7,0.7,0.1"},
          {"tile-position4", "-1"}},
         Chessboard(x, y, 1.5f, 0.7f, 0.3f, 0.2f, 0.25f, 0.1f, c[0], c[1], 5.0f, c[2], 0.0f, c[3],
                    0.0f, c[4], -1.0f)},
        {"ramp", with({{"region", "-1,-2,3,2"}}),
         [&] {
             // The ramp's expected colour depends on x alone, with each key joining a colour to
             // its position.
             ColorCursor keys[5];
             for (int k = 0; k < 5; ++k)
                 keys[k] = {c[k], p[k]};
             return ComputeRampColor(x, keys);
         }()},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.texture);
        const Image image = RenderTexture(t.texture, 5, 4, 2, t.cli);
        // Pixels are stored row by row from the top, three floats each: (1 * 5 + 3) * 3 = 24 is
        // the red of column 3 in row 1, the point x and y were computed for.
        const float* pixel = &image.rgb[(1 * 5 + 3) * 3];
        EXPECT_SAME_FLOAT(pixel[0], t.expected.r);
        EXPECT_SAME_FLOAT(pixel[1], t.expected.g);
        EXPECT_SAME_FLOAT(pixel[2], t.expected.b);
    }
}

TEST(Pfm, HeaderThenLittleEndianFloatsBottomRowFirst)
{
    Image image;
    image.width = 1;
    image.height = 2;
    // The first three floats are the top row. Infinity, zero and minus zero are in the bottom row,
    // which a PFM stores first; the minus zero shows that the sign bit survives.
    image.rgb = {1.0f, -2.0f, 0.5f, std::numeric_limits<float>::infinity(), 0.0f, -0.0f};
    const auto bytes = EncodePfm(image);
    // In a PFM header a negative scale marks the floats as little-endian. The header is 10 bytes
    // long, so the whole file is 10 + 24 = 34.
    const std::string header = "PF\n1 2\n-1\n";
    ASSERT_EQ(bytes.size(), header.size() + 6 * 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, header.size()), header);
    const std::uint32_t expected[6] = {0x7f800000, 0x00000000, 0x80000000,  // bottom row
                                       0x3f800000, 0xc0000000, 0x3f000000}; // top row
    for (std::size_t i = 0; i < 6; ++i) {
        // Builds the word from its highest byte (b = 3) down to its lowest, so the check does not
        // depend on the byte order of the machine. The bytes 00 00 80 3f give 0x3f800000, the bits
        // of 1.0.
        std::uint32_t word = 0;
        for (std::size_t b = 4; b-- > 0;)
            word = (word << 8) | bytes[header.size() + i * 4 + b];
        EXPECT_EQ(word, expected[i]) << i;
    }
}

// Turns an encoded value from 0 to 1 into linear light: a straight line near black and a power
// curve above it. Code 128 is 128 / 255 = 0.502 and gives about 0.2159. The reference works in
// double, finer than the floats it judges.
double SrgbDecode(double s)
{
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

TEST(DisplayByte, ClampsThenEncodesWithTheSrgbCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and negative values, infinite ones included, become 0, and values above 1 become 255.
    // For 0.5 the curve gives about 0.7354, and 0.7354 * 255 = 187.52 rounds to 188; 0.001 lies on
    // the straight part, where 0.001 * 12.92 * 255 = 3.29 gives 3.
    const struct {
        float linear;
        int code;
    } cases[] = {{0.0f, 0},    {-0.5f, 0},       {nan, 0},    {-inf, 0},
                 {1.0f, 255},  {7.0f, 255},      {inf, 255},  {0.5f, 188},
                 {0.18f, 118}, {0.0031308f, 10}, {0.001f, 3}, {0.2158605f, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayByte(c.linear), c.code) << c.linear;
    // Every code decoded back to linear encodes to itself again.
    for (int code = 0; code <= 255; ++code)
        EXPECT_EQ(DisplayByte(static_cast<float>(SrgbDecode(code / 255.0))), code) << code;
}

// The display byte by table gives the code of the definition: the number of
// sRGB half-code thresholds at or below the value, here computed afresh and
// compared for the floats around every threshold.
TEST(DisplayByte, EqualsCountingTheThresholdsAroundEveryThreshold)
{
    // There are 255 thresholds between 256 codes: entry k is the linear value halfway between
    // codes k and k + 1. They rise with k, as the binary search below requires.
    std::vector<double> thresholds;
    for (int k = 0; k < 255; ++k)
        thresholds.push_back(SrgbDecode((k + 0.5) / 255.0));
    // upper_bound finds the first threshold above v, so its index is the number at or below v, and
    // a value exactly on a threshold takes the higher code. Widening the float to double is exact,
    // so the comparison adds no rounding.
    const auto counted = [&](float v) {
        return static_cast<int>(
            std::upper_bound(thresholds.begin(), thresholds.end(), static_cast<double>(v)) -
            thresholds.begin());
    };
    for (const double t : thresholds) {
        // Steps 64 floats down from the rounded threshold and then walks 128 up, which covers both
        // sides of the place where the code changes.
        float v = static_cast<float>(t);
        for (int i = 0; i < 64; ++i)
            v = std::nextafter(v, 0.0f);
        for (int i = 0; i < 128; ++i, v = std::nextafter(v, 1.0f))
            ASSERT_EQ(DisplayByte(v), counted(v)) << v;
    }
    // A coarse sweep of the rest of the range by bit pattern, from the smallest positive float to
    // just below 1.0 (0x3f800000). The step of 0x8000 takes 256 samples in each power of two, so
    // dark values are tested as densely as bright ones.
    for (std::uint32_t bits = 1; bits < 0x3f800000; bits += 0x8000) {
        float v;
        // Copying the bytes reinterprets the bits as a float without breaking the aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(DisplayByte(v), counted(v)) << v;
    }
}

// The raw samples of an RGB PNG, read with libpng's low-level reader: 8-bit
// codes, or 16-bit codes, as stored.
struct RawPng {
    png_uint_32 width = 0, height = 0;
    int depth = 0;
    // PNG has no colour type -1, so a result left at its defaults cannot pass for a decoded file.
    int colourType = -1;
    // Stored row by row from the top, one entry per channel value, whether that took one byte or
    // two in the file.
    std::vector<unsigned> samples;
    bool srgb = false;
    double gamma = 0;
};

// Reads from memory and asks libpng for no conversions, so the samples are the stored codes, with
// no gamma or depth change between them and the test. A file libpng rejects adds a failure and
// gives an empty result.
RawPng ReadRawPng(const std::vector<unsigned char>& bytes)
{
    // The read position in the caller's bytes. libpng gets a pointer to it, so it must live until
    // the reading ends.
    struct Reader {
        const std::vector<unsigned char>* bytes;
        std::size_t at;
    } reader{&bytes, 0};
    RawPng raw;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
    // The jump must be set before the first read call, because the callback below can raise an
    // error itself.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng cannot read the file";
        return {};
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // Running out of bytes becomes a libpng error. png_error does not return, so the copy
        // below never reads past the end of the vector.
        if (r->at + n > r->bytes->size()) png_error(p, "short");
        std::memcpy(out, r->bytes->data() + r->at, n);
        r->at += n;
    });
    png_read_info(png, info);
    raw.width = png_get_image_width(png, info);
    raw.height = png_get_image_height(png, info);
    raw.depth = png_get_bit_depth(png, info);
    raw.colourType = png_get_color_type(png, info);
    int intent = 0;
    raw.srgb = png_get_sRGB(png, info, &intent) != 0;
    // `gamma` keeps its 0 if libpng has no gamma to report, which differs from the 1.0 expected of
    // linear files.
    png_get_gAMA(png, info, &raw.gamma);
    std::vector<unsigned char> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < raw.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // 16-bit samples are stored high byte first and are joined here: 0x12 followed by 0x34
        // becomes 0x1234.
        const std::size_t step = raw.depth == 8 ? 1 : 2;
        for (std::size_t i = 0; i < row.size(); i += step)
            raw.samples.push_back(step == 1 ? unsigned{row[i]}
                                            : (unsigned{row[i]} << 8) | unsigned{row[i + 1]});
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return raw;
}

// An image of several row bands, with values across the whole range and
// beyond, in every depth and encoding: the decoded samples are the codes,
// whatever the thread count.
TEST(Png, EveryDepthAndEncodingDecodesToItsCodes)
{
    Image image;
    image.width = 7;
    image.height = 300;
    // The values run from -0.05 to 996 / 900 - 0.05 = 1.057, so both ends of the clamp are met.
    // The cycle of 997 is no multiple of the 21 floats in a row, so neighbouring rows differ.
    for (int i = 0; i < 7 * 300 * 3; ++i)
        image.rgb.push_back(static_cast<float>(i % 997) / 900.0f - 0.05f);
    // Float 5 is the blue of the second pixel; a NaN must come out as DisplayCode gives it in each
    // depth and encoding.
    image.rgb[5] = std::numeric_limits<float>::quiet_NaN();
    for (const int depth : {8, 16}) {
        for (const Encoding encoding : {Encoding::Srgb, Encoding::Linear}) {
            SCOPED_TRACE(testing::Message()
                         << depth << " bits, encoding " << static_cast<int>(encoding));
            // The file made on one thread is the reference for the others, so decoding it once
            // stands for all three thread counts.
            const auto bytes = EncodePng(image, depth, encoding, 1);
            for (const int threads : {2, 5})
                EXPECT_TRUE(EncodePng(image, depth, encoding, threads) == bytes) << threads;
            const RawPng raw = ReadRawPng(bytes);
            EXPECT_EQ(raw.width, 7u);
            EXPECT_EQ(raw.height, 300u);
            EXPECT_EQ(raw.depth, depth);
            EXPECT_EQ(raw.colourType, PNG_COLOR_TYPE_RGB);
            // Just the sRGB files carry the sRGB tag; the linear ones state a gamma of 1 instead,
            // which tells a viewer not to treat them as encoded.
            EXPECT_EQ(raw.srgb, encoding == Encoding::Srgb);
            if (encoding == Encoding::Linear) {
                EXPECT_EQ(raw.gamma, 1.0);
            }
            const std::uint32_t max = depth == 8 ? 255 : 65535;
            // Checked first, since the loop indexes both vectors with the same i.
            ASSERT_EQ(raw.samples.size(), image.rgb.size());
            for (std::size_t i = 0; i < image.rgb.size(); ++i)
                ASSERT_EQ(raw.samples[i], DisplayCode(image.rgb[i], max, encoding)) << i;
        }
    }
    // Spot checks of the codes themselves.
    EXPECT_EQ(DisplayCode(0.5f, 65535, Encoding::Linear), 32768u);
    // Halves round up: 0.5 * 255 = 127.5 gives 128, as 32767.5 gives 32768 in 16 bits.
    EXPECT_EQ(DisplayCode(0.5f, 255, Encoding::Linear), 128u);
    EXPECT_EQ(DisplayCode(0.5f, 65535, Encoding::Srgb), 48192u); // 48191.62 rounded
    EXPECT_EQ(DisplayCode(2.0f, 65535, Encoding::Srgb), 65535u);
    EXPECT_EQ(DisplayCode(-1.0f, 65535, Encoding::Linear), 0u);
}

TEST(Png, DecodesToTheDisplayBytesAndIsTaggedSrgb)
{
    Image image;
    image.width = 5;
    image.height = 3;
    for (int i = 0; i < 5 * 3 * 3; ++i)
        image.rgb.push_back(static_cast<float>(i) / 30.0f - 0.2f);
    // Uses the default depth and encoding, which have to give the 8-bit sRGB codes of DisplayByte.
    // The values run from -0.2 to about 1.27, so some are clamped at either end.
    const auto bytes = EncodePng(image);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("sRGB"), std::string::npos);

    png_image png;
    // libpng's simplified reader requires a zeroed struct with its version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()));
    EXPECT_EQ(png.width, 5u);
    EXPECT_EQ(png.height, 3u);
    // The output format is chosen between the two read calls, after the header is known.
    // PNG_IMAGE_SIZE depends on it, so the buffer must be sized after this line.
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        EXPECT_EQ(pixels[i], DisplayByte(image.rgb[i])) << i;
}

// A grey image is stored as one channel, the red one, in both depths.
TEST(Png, GreyImagesStoreOneChannel)
{
    Image image;
    image.width = 9;
    image.height = 140;
    for (int i = 0; i < 9 * 140; ++i) {
        const float v = static_cast<float>(i % 211) / 200.0f - 0.02f;
        // The three channels are equal, as befits a grey image held in an RGB buffer.
        image.rgb.insert(image.rgb.end(), {v, v, v});
    }
    for (const int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        // The last argument asks for one channel. The image still holds three floats per pixel, so
        // 1260 samples are expected from 3780 floats.
        const RawPng raw = ReadRawPng(EncodePng(image, depth, Encoding::Srgb, 3, true));
        EXPECT_EQ(raw.colourType, PNG_COLOR_TYPE_GRAY);
        EXPECT_EQ(raw.depth, depth);
        const std::uint32_t max = depth == 8 ? 255 : 65535;
        ASSERT_EQ(raw.samples.size(), image.rgb.size() / 3);
        for (std::size_t i = 0; i < raw.samples.size(); ++i)
            ASSERT_EQ(raw.samples[i], DisplayCode(image.rgb[3 * i], max, Encoding::Srgb)) << i;
    }
}

// Continues a running hash over more bytes, so hashing "IDAT" and then its data equals hashing
// both in one piece. Each byte is mixed in before the multiplication, the order that makes this
// FNV-1a; the product wraps modulo 2^64, and an empty piece leaves the hash unchanged.
std::uint64_t Fnv(std::uint64_t hash, const unsigned char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The FNV-1a digest of a PNG's chunks (type, then data) with its IDAT chunks
// joined into one, and whether every chunk's checksum holds.
std::pair<std::uint64_t, bool> JoinedChunksDigest(const std::string& file)
{
    // Read as unsigned bytes, because a plain char may be negative and would spoil the shifts
    // below.
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    // PNG stores its lengths and checksums high byte first.
    const auto word = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    std::uint64_t hash = 0xcbf29ce484222325ull;
    bool crcs = true;
    std::string idat;
    // Chunks begin after the 8-byte signature. Each has 12 bytes around its data: 4 of length, 4
    // of type and 4 of checksum, so the loop goes on while at least that many are left.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = word(at);
        const std::string type = file.substr(at + 4, 4);
        // The length comes from the file, so it is compared with the bytes present before anything
        // is read through it. A chunk that runs past the end gives a false result.
        if (at + 12 + length > file.size()) return {0, false};
        // A chunk's checksum covers its type and data but not its length, hence length + 4 bytes
        // from the type on.
        crcs = crcs &&
               crc32(0L, bytes + at + 4, static_cast<uInt>(length + 4)) == word(at + 8 + length);
        // IDAT data is collected and hashed when the next chunk of another type arrives; in a
        // complete PNG the closing IEND does that at the latest. Lengths and checksums stay out of
        // the hash because they change with the split.
        if (type == "IDAT") {
            idat.append(file, at + 8, length);
        } else {
            if (!idat.empty()) {
                hash = Fnv(hash, reinterpret_cast<const unsigned char*>("IDAT"), 4);
                hash = Fnv(hash, reinterpret_cast<const unsigned char*>(idat.data()), idat.size());
                idat.clear();
            }
            hash = Fnv(hash, bytes + at + 4, 4 + length);
        }
        // Moves to the next chunk: an IHDR at 8 with 13 bytes of data is followed by one at 8 + 12
        // + 13 = 33.
        at += 12 + length;
    }
    return {hash, crcs};
}

#if !defined(_WIN32)
// render refuses to replace a read-only image, with status 1 and the file as
// it was, until --force is given.
TEST(Render, AReadOnlyOutputNeedsForce)
{
    tool_testing::TempFolder folder;
    const std::string path = folder / "locked.png";
    folder.Write("locked.png", "old");
    // The permission is taken away after the file is written, since the helper has to be able to
    // create it first.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::vector<std::string> args{"render", "noise", "--size", "8", "-o", path};
    const auto refused = tool_testing::RunTool(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the file is read-only (--force replaces it)"), std::string::npos)
        << refused.err;
    // The old content proves that the refusal came before the file was opened for writing or
    // replaced.
    EXPECT_EQ(tool_testing::ReadFile(path), "old");
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const auto run = tool_testing::RunTool(forced);
    EXPECT_EQ(run.status, 0) << run.err;
    // The signature's first byte is not a letter, so the name is read from index 1.
    EXPECT_EQ(tool_testing::ReadFile(path).substr(1, 3), "PNG");
}
#endif

// The data of a PNG may be split into IDAT chunks anywhere: joined, the
// chunks of these renders give the stored digests, whatever the thread
// count. A digest that changes means the zlib stream changed (its bands, the
// filter, the compression level) and should be said in the commit.
TEST(Png, JoinedChunksMatchTheirStoredDigests)
{
    const struct {
        std::vector<std::string> args;
        std::uint64_t digest;
    } cases[] = {
        {{"marble", "--size", "67x300"}, 0xe872fe6f1b268b0b},
        {{"marble", "--size", "67x300", "--depth", "16"}, 0x20443b45b7d0f6aa},
        {{"vein", "--size", "40x260", "--tile", "--encoding", "linear"}, 0x7170026699ff2aea},
    };
    // Every run writes the same out.png in this folder, replacing the one before. The status is
    // asserted before the file is read, so a failed render is not judged by the previous run's
    // image.
    tool_testing::TempFolder folder;
    for (const auto& c : cases) {
        for (const char* threads : {"1", "6"}) {
            std::vector<std::string> args{"render"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The thread count and the output path are the only arguments that do not come from
            // the table, so both runs of a case must reach the same digest.
            args.insert(args.end(), {"--threads", threads, "-o", folder / "out.png"});
            SCOPED_TRACE(testing::PrintToString(args));
            const auto run = tool_testing::RunTool(args);
            ASSERT_EQ(run.status, 0) << run.err;
            const auto [digest, crcs] =
                JoinedChunksDigest(tool_testing::ReadFile(folder / "out.png"));
            EXPECT_TRUE(crcs);
            EXPECT_EQ(Hex(digest), Hex(c.digest));
        }
    }
}

} // namespace
