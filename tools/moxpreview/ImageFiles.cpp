#include "moxpreview/ImageFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace moxpreview {
namespace {

// The sRGB decoding curve for s in 0..1: a straight line near black, a power above it.
// LinearToSrgb is its inverse.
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
    // A local static is built once, on the first call; threads that arrive meanwhile wait for it.
    static const std::array<double, 255> thresholds = [] {
        std::array<double, 255> t{};
        // 255 thresholds separate 256 codes. The first is 0.5 / 255 / 12.92, about 0.00015:
        // anything below it gets code 0.
        for (std::size_t k = 0; k < 255; ++k)
            t[k] = SrgbToLinear((static_cast<double>(k) + 0.5) / 255.0);
        return t;
    }();
    return thresholds;
}

// memcpy is the defined way to read a float's pattern; a pointer cast would break the aliasing
// rules. Patterns of positive floats sort as their values do, which the group table relies on.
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
    // upper_bound finds the first threshold above v, so a value equal to a threshold already gets
    // the higher code.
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
constexpr std::uint32_t kGroupShift = 16;
constexpr std::uint32_t kOneBits = 0x3f800000; // 1.0f

const std::vector<CodeGroup>& CodeGroups()
{
    static const std::vector<CodeGroup> groups = [] {
        // 0x3f80 groups, 16256, cover the patterns from 0 up to just below 1.0f. One itself, and
        // negatives with their sign bit, would index past the end, so callers must sort them out
        // first.
        std::vector<CodeGroup> g(kOneBits >> kGroupShift);
        for (std::uint32_t i = 0; i < g.size(); ++i) {
            std::uint32_t low = i << kGroupShift;
            std::uint32_t high = low | ((1u << kGroupShift) - 1);
            const unsigned char code = SearchedByte(FromBits(low));
            const unsigned char last = SearchedByte(FromBits(high));
            if (last > code + 1) throw std::logic_error("two sRGB thresholds in one group");
            // No pattern below 1.0f reaches ~0u, so a group with a single code never steps up in
            // DisplayByte.
            g[i] = {code, ~0u};
            if (last == code) continue;
            // Throughout, the first pattern of the next code lies in low..high, since high is
            // known to have that code. The range of 65536 patterns halves each time and closes
            // after 16 steps with low on the answer.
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

double LinearToSrgb(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Shifting the integer fixes the byte order whatever the machine's own: 1.0f gives 00 00 80 3f.
// The caller must have four bytes of room; the result points just past them.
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

// The name lookups and the lists for messages all read this table. A new format also needs a case
// in WriteImage, which hands whatever it does not single out to WritePng.
constexpr FormatEntry kFormats[] = {
    {FileFormat::Png, "png"}, {FileFormat::Pfm, "pfm"}, {FileFormat::Exr, "exr"}};

std::string Lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::optional<FileFormat> FormatOfName(const std::string& name)
{
    for (const FormatEntry& f : kFormats)
        if (name == f.name) return f.format;
    return std::nullopt;
}

std::optional<FileFormat> FormatOfFileName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "out.d/image" has no extension and
    // gives nothing.
    const std::size_t slash = path.find_last_of("/\\");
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

std::string FormatNames()
{
    // With the present table this gives "png, pfm or exr".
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
    if (linear >= 1.0f) return 255;
    const std::uint32_t bits = Bits(linear);
    // One lookup and one comparison replace the search. For 0.5f the pattern 0x3f000000 selects
    // group 0x3f00, whose floats run to just under 0.5040 and all have code 188.
    const CodeGroup& group = CodeGroups()[bits >> kGroupShift];
    return static_cast<unsigned char>(group.code + (bits >= group.nextCodeBits ? 1 : 0));
}

std::uint32_t DisplayCode(float linear, std::uint32_t max, Encoding encoding)
{
    // Only 8-bit sRGB has a table; the rest is computed in double. With max 65535 and no sRGB
    // curve, 0.25 gives 16383.75, rounded to 16384.
    if (max == 255 && encoding == Encoding::Srgb) return DisplayByte(linear);
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return max;
    const double v = static_cast<double>(linear);
    return Nearest((encoding == Encoding::Srgb ? LinearToSrgb(v) : v) * static_cast<double>(max));
}

std::vector<unsigned char> EncodePfm(const Image& image)
{
    const std::string header =
        "PF\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n-1\n";
    std::vector<unsigned char> out(header.size() + image.rgb.size() * 4);
    unsigned char* p = std::copy(header.begin(), header.end(), out.data());
    const std::size_t rowFloats = static_cast<std::size_t>(image.width) * 3;
    for (int row = image.height - 1; row >= 0; --row) {
        const float* in = image.rgb.data() + static_cast<std::size_t>(row) * rowFloats;
        for (std::size_t i = 0; i < rowFloats; ++i)
            p = PutLittleEndian(p, in[i]);
    }
    return out;
}

std::vector<unsigned char> EncodeImage(const Image& image, const OutputSettings& settings,
                                       int threads)
{
    switch (settings.format) {
    case FileFormat::Pfm: return EncodePfm(image);
    case FileFormat::Exr: return EncodeExr(image, threads);
    case FileFormat::Png: break;
    }
    return EncodePng(image, settings.depth, settings.encoding, threads);
}

} // namespace moxpreview
