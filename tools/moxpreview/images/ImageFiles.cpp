/*
 * Turns linear float pixels into display codes and into encoded image files. DisplayByte looks its
 * code up in a table built on first use, and DisplayCode computes the codes for other depths and
 * encodings. WriteImage chooses a writer by format, which pulls rows from a RowSource and streams
 * bytes into a ByteSink; the PFM writer is defined here. The Encode functions run the same path
 * over an Image in memory and return the bytes.
 */
#include "moxpreview/images/ImageFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "moxpreview/render/ParallelFor.h"

namespace moxpreview {
namespace {

// Takes an encoded value in 0..1; CodeThresholds calls it for the halfway points only.
double SrgbToLinear(double s)
{
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// The linear value at which the 8-bit code k + 1 begins: the sRGB value
// halfway between codes k and k + 1, decoded. Counting the thresholds at or
// below a value rounds its encoding to the nearest code; no power is taken
// per pixel.
const std::array<double, 255>& CodeThresholds()
{
    static const std::array<double, 255> thresholds = [] {
        // 255 thresholds separate 256 codes. t[0] is 0.5 / 255 / 12.92, about 0.00015, so 0.0001
        // gets code 0 and 0.0002 gets code 1.
        std::array<double, 255> t{};
        for (std::size_t k = 0; k < 255; ++k)
            t[k] = SrgbToLinear((static_cast<double>(k) + 0.5) / 255.0);
        return t;
    }();
    return thresholds;
}

// Copies the bytes, since reading a float through an integer pointer is undefined. For positive
// floats the patterns sort as the values do, which the group table relies on.
std::uint32_t Bits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float FromBits(std::uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The code of a value in (0, 1) by counting thresholds: the definition.
unsigned char SearchedByte(float linear)
{
    const auto& t = CodeThresholds();
    const double v = static_cast<double>(linear);
    // upper_bound stops at the first threshold above v, so a value equal to a threshold takes the
    // higher code. The count is in 0..255 and fits the byte.
    return static_cast<unsigned char>(std::upper_bound(t.begin(), t.end(), v) - t.begin());
}

// The floats in (0, 1) grouped by the top 16 bits of their pattern: a group
// spans at most 1/128 of its value, less than the distance between two
// thresholds, so within a group the code rises by one at most. Each entry
// holds the code of the group's first float and the pattern where the next
// code begins (none: past the group).
struct CodeGroup {
    unsigned char code;
    std::uint32_t nextCodeBits;
};
// Dropping 16 bits leaves 7 of the 23 fraction bits in the group index, hence the 1/128.
constexpr std::uint32_t kGroupShift = 16;
constexpr std::uint32_t kOneBits = 0x3f800000; // 1.0f

const std::vector<CodeGroup>& CodeGroups()
{
    static const std::vector<CodeGroup> groups = [] {
        // 0x3f80 groups, 16256 in all, cover the patterns from 0 up to just below 1.0f.
        std::vector<CodeGroup> g(kOneBits >> kGroupShift);
        for (std::uint32_t i = 0; i < g.size(); ++i) {
            std::uint32_t low = i << kGroupShift;
            std::uint32_t high = low | ((1u << kGroupShift) - 1);
            const unsigned char code = SearchedByte(FromBits(low));
            const unsigned char last = SearchedByte(FromBits(high));
            // An entry has room for one step only; a second threshold in the group would make
            // lookups return too low a code.
            if (last > code + 1) throw std::logic_error("two sRGB thresholds in one group");
            // No float below 1 has a pattern as high as ~0u, so the lookup never adds a step in
            // such a group.
            g[i] = {code, ~0u};
            if (last == code) continue;
            // Bisection: high stays on a pattern past the threshold and everything before low is
            // still at `code`. The middle rounds down, so the range shrinks each time and closes
            // within 16 steps.
            while (low < high) { // the first pattern of the next code
                const std::uint32_t middle = low + (high - low) / 2;
                if (SearchedByte(FromBits(middle)) > code)
                    high = middle;
                else
                    low = middle + 1;
            }
            g[i].nextCodeBits = low;
        }
        return g;
    }();
    return groups;
}

// Rounds half up; x is in 0..max.
std::uint32_t Nearest(double x) { return static_cast<std::uint32_t>(x + 0.5); }

// DisplayCode passes only values strictly between 0 and 1.
double LinearToSrgb(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Shifting gives the same bytes on any host: 1.0f becomes 00 00 80 3f. Returns the position after
// the four bytes, so calls can be chained; the caller provides the room.
unsigned char* PutLittleEndian(unsigned char* out, float v)
{
    const std::uint32_t bits = Bits(v);
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<unsigned char>(bits >> shift);
    return out;
}

struct FormatEntry {
    FileFormat format;
    const char* name; // also the extension, after a '.'
};

// The order here is the order in which FormatNames and FormatExtensions list the formats.
constexpr FormatEntry kFormats[] = {
    {FileFormat::Png, "png"}, {FileFormat::Pfm, "pfm"}, {FileFormat::Exr, "exr"}};

// Changes ASCII letters only, whatever the locale.
std::string Lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// The match is exact, so "PNG" is not found; FormatOfFileName lowers the case first.
std::optional<FileFormat> FormatOfName(const std::string& name)
{
    for (const FormatEntry& f : kFormats)
        if (name == f.name) return f.format;
    return std::nullopt;
}

std::optional<FileFormat> FormatOfFileName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "out.d/image" has no extension,
    // while "a.b.PNG" gives png.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return FormatOfName(Lowercase(path.substr(dot + 1)));
}

std::string FormatName(FileFormat format)
{
    for (const FormatEntry& f : kFormats)
        if (f.format == format) return f.name;
    return "?";
}

// Gives "png, pfm or exr".
std::string FormatNames()
{
    std::string names;
    for (std::size_t i = 0; i < std::size(kFormats); ++i)
        names += (i == 0                         ? ""
                  : i + 1 == std::size(kFormats) ? " or "
                                                 : ", ") +
                 std::string(kFormats[i].name);
    return names;
}

std::string FormatExtensions()
{
    std::string extensions;
    for (const FormatEntry& f : kFormats)
        extensions += (extensions.empty() ? "." : ", .") + std::string(f.name);
    return extensions;
}

unsigned char DisplayByte(float linear)
{
    // NaN fails both tests and clamps to 0 with the negatives.
    if (!(linear > 0.0f)) return 0;
    // Infinity ends here too, and the index below stays inside the table, which stops short of
    // 1.0f.
    if (linear >= 1.0f) return 255;
    const std::uint32_t bits = Bits(linear);
    // For 0.5f the pattern 0x3f000000 selects group 0x3f00, whose code is 188; no threshold falls
    // in that group, so the result is 188.
    const CodeGroup& group = CodeGroups()[bits >> kGroupShift];
    return static_cast<unsigned char>(group.code + (bits >= group.nextCodeBits ? 1 : 0));
}

// `max` is the highest code, such as 65535 for 16 bits. NaN and negatives give 0, and values from
// 1 up give max.
std::uint32_t DisplayCode(float linear, std::uint32_t max, Encoding encoding)
{
    // The table spares a power per pixel in this case.
    if (max == 255 && encoding == Encoding::Srgb) return DisplayByte(linear);
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return max;
    const double v = static_cast<double>(linear);
    // A linear 0.5 with max 65535 is 32767.5, which rounds up to 32768.
    return Nearest((encoding == Encoding::Srgb ? LinearToSrgb(v) : v) * static_cast<double>(max));
}

namespace {

struct CompressionEntry {
    ExrCompression compression;
    const char* name;
};

constexpr CompressionEntry kExrCompressions[] = {{ExrCompression::None, "none"},
                                                 {ExrCompression::Rle, "rle"},
                                                 {ExrCompression::Zips, "zips"},
                                                 {ExrCompression::Zip, "zip"},
                                                 {ExrCompression::Piz, "piz"}};

// Atomic, so that setting it while another thread reads it is no data race.
std::atomic<long> bandPixels{kBandPixels};

// A width of 0 counts as 1 to avoid dividing by zero. A row wider than `pixels` still makes a band
// of one row.
int BandRows(int width, long pixels)
{
    const long rows = pixels / std::max(width, 1);
    return static_cast<int>(std::clamp(rows, 1L, static_cast<long>(kMaxBandRows)));
}

} // namespace

std::optional<ExrCompression> ExrCompressionOfName(const std::string& name)
{
    for (const CompressionEntry& c : kExrCompressions)
        if (name == c.name) return c.compression;
    return std::nullopt;
}

std::vector<std::string> ExrCompressionNames()
{
    std::vector<std::string> names;
    for (const CompressionEntry& c : kExrCompressions)
        names.emplace_back(c.name);
    return names;
}

int BandRows(int width) { return BandRows(width, bandPixels.load()); }

int FloatBandRows(int width, int threads)
{
    // Every band of the window, and the one being written, hold three floats
    // a pixel.
    const long bands = BandWindow(std::max(threads, 1)) + 1L;
    // The pixels one band may hold. With 5 bands a pixel costs 5 * 3 * 4 = 60 bytes, so more
    // threads mean smaller bands.
    const long budget = kFloatBytesInFlight / (bands * 3 * static_cast<long>(sizeof(float)));
    return BandRows(width, std::min({bandPixels.load(), kFloatBandPixels, budget}));
}

// Zero or a negative count restores the default.
void SetBandPixelsForTesting(long pixels) { bandPixels.store(pixels > 0 ? pixels : kBandPixels); }

// The returned source refers to `image` and does not copy it, so the image must outlive it. The
// row number is not checked.
RowSource RowsOf(const Image& image)
{
    return {image.width, image.height, [&image](int row, float* rgb) {
                const std::size_t n = static_cast<std::size_t>(image.width) * 3;
                const float* first = image.rgb.data() + static_cast<std::size_t>(row) * n;
                std::copy(first, first + n, rgb);
            }};
}

bool WritePfm(const RowSource& source, int threads, ByteSink& sink,
              const ProgressFunction& progress)
{
    // PFM marks three-channel colour with PF and little-endian floats with a negative scale, which
    // must agree with PutLittleEndian.
    const std::string header =
        "PF\n" + std::to_string(source.width) + " " + std::to_string(source.height) + "\n-1\n";
    if (!sink.Write(header.data(), header.size())) return false;
    // Band k holds the rows from the bottom: band 0 ends with the last row.
    const int bandRows = FloatBandRows(source.width, threads);
    // Rounds up, so a shorter last band is counted.
    const int bands = (source.height + bandRows - 1) / bandRows;
    const std::size_t rowFloats = static_cast<std::size_t>(source.width) * 3;
    int written = 0;
    BandBuffers<unsigned char> buffers;
    return ForEachInOrder<std::vector<unsigned char>>(
        bands, threads, BandWindow(threads),
        [&](int band) {
            // With 10 rows in bands of 4, band 0 holds rows 9 to 6, band 1 rows 5 to 2, and band 2
            // rows 1 and 0.
            const int bottom = source.height - band * bandRows; // one past the band's last row
            const int top = std::max(0, bottom - bandRows);
            std::vector<float> rgb(rowFloats);
            std::vector<unsigned char> bytes =
                buffers.Take(rowFloats * 4 * static_cast<std::size_t>(bottom - top));
            unsigned char* p = bytes.data();
            // PFM stores the bottom row first, so the rows go backwards within a band as well.
            for (int row = bottom - 1; row >= top; --row) {
                source.row(row, rgb.data());
                for (float v : rgb)
                    p = PutLittleEndian(p, v);
            }
            return bytes;
        },
        [&](int, std::vector<unsigned char>&& bytes) {
            // The file carries no row numbers, so the bands must be written in order.
            if (!sink.Write(bytes.data(), bytes.size())) return false;
            // Derived from the size because the last band may be shorter. The buffer must be
            // measured before it is given back.
            written += static_cast<int>(bytes.size() / (rowFloats * 4));
            buffers.Give(std::move(bytes));
            if (progress) progress(written, source.height);
            return true;
        });
}

// Returns false when the sink fails; the EXR path can also throw.
bool WriteImage(const RowSource& source, const OutputSettings& settings, int threads,
                ByteSink& sink, const ProgressFunction& progress)
{
    switch (settings.format) {
    case FileFormat::Pfm: return WritePfm(source, threads, sink, progress);
    case FileFormat::Exr: return WriteExr(source, settings, threads, sink, progress);
    case FileFormat::Png: break;
    }
    return WritePng(source, settings, threads, sink, progress);
}

std::vector<unsigned char> EncodeImage(const Image& image, const OutputSettings& settings,
                                       int threads)
{
    MemorySink sink;
    // MemorySink accepts every write, so the result is not needed here.
    WriteImage(RowsOf(image), settings, threads, sink);
    // `bytes` is a member, so without the move the return would copy it.
    return std::move(sink.bytes);
}

std::vector<unsigned char> EncodePng(const Image& image, int depth, Encoding encoding, int threads,
                                     bool grey)
{
    // The braces fill OutputSettings by position, so its field order matters here.
    return EncodeImage(image, {FileFormat::Png, depth, encoding, grey}, threads);
}

std::vector<unsigned char> EncodePfm(const Image& image)
{
    return EncodeImage(image, {FileFormat::Pfm}, 1);
}

std::vector<unsigned char> EncodeExr(const Image& image, int threads, ExrCompression compression,
                                     bool grey)
{
    // The EXR writer reads neither the depth nor the encoding; they only fill the places before
    // `grey`.
    return EncodeImage(image, {FileFormat::Exr, 8, Encoding::Srgb, grey, compression}, threads);
}

} // namespace moxpreview
