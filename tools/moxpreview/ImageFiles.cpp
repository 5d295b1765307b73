#include "moxpreview/ImageFiles.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace moxpreview {
namespace {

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
        std::array<double, 255> t{};
        for (std::size_t k = 0; k < 255; ++k)
            t[k] = SrgbToLinear((static_cast<double>(k) + 0.5) / 255.0);
        return t;
    }();
    return thresholds;
}

std::vector<unsigned char> DisplayBytes(const Image& image)
{
    std::vector<unsigned char> bytes(image.rgb.size());
    std::transform(image.rgb.begin(), image.rgb.end(), bytes.begin(), DisplayByte);
    return bytes;
}

void AppendText(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void AppendLittleEndian(std::vector<unsigned char>& out, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(bits >> shift));
}

struct FormatName {
    FileFormat format;
    const char* name; // also the extension, after a '.'
};

constexpr FormatName kFormats[] = {{FileFormat::Png, "png"}, {FileFormat::Pfm, "pfm"}};

std::string Lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::optional<FileFormat> FormatOfName(const std::string& name)
{
    for (const FormatName& f : kFormats)
        if (name == f.name) return f.format;
    return std::nullopt;
}

std::optional<FileFormat> FormatOfFileName(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return FormatOfName(Lowercase(path.substr(dot + 1)));
}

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
    for (const FormatName& f : kFormats)
        extensions += (extensions.empty() ? "." : ", .") + std::string(f.name);
    return extensions;
}

unsigned char DisplayByte(float linear)
{
    // NaN fails both tests and clamps to 0 with the negatives.
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return 255;
    const auto& t = CodeThresholds();
    const double v = static_cast<double>(linear);
    return static_cast<unsigned char>(std::upper_bound(t.begin(), t.end(), v) - t.begin());
}

std::vector<unsigned char> EncodePng(const Image& image)
{
    const std::vector<unsigned char> pixels = DisplayBytes(image);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    // 8-bit RGB; libpng's simplified writer tags 8-bit images as sRGB.
    png.format = PNG_FORMAT_RGB;
    // Speed over size: a 1024 x 1024 preview is written in half the time and
    // comes out some 15% larger.
    png.flags = PNG_IMAGE_FLAG_FAST;
    const png_int_32 stride = image.width * 3;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> out;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), stride, nullptr)) {
        out.resize(size);
        if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), stride, nullptr))
            out.clear();
        out.resize(size);
    }
    if (out.empty()) {
        const std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG encoding failed: " + message);
    }
    return out;
}

std::vector<unsigned char> EncodePfm(const Image& image)
{
    std::vector<unsigned char> out;
    AppendText(out, "PF\n" + std::to_string(image.width) + " " + std::to_string(image.height) +
                        "\n-1\n");
    out.reserve(out.size() + image.rgb.size() * 4);
    const std::size_t rowFloats = static_cast<std::size_t>(image.width) * 3;
    for (int row = image.height - 1; row >= 0; --row) {
        const float* p = image.rgb.data() + static_cast<std::size_t>(row) * rowFloats;
        for (std::size_t i = 0; i < rowFloats; ++i)
            AppendLittleEndian(out, p[i]);
    }
    return out;
}

std::vector<unsigned char> EncodeImage(const Image& image, FileFormat format)
{
    return format == FileFormat::Pfm ? EncodePfm(image) : EncodePng(image);
}

} // namespace moxpreview
