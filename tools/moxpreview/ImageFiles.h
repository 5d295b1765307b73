// Image files: PNG (8- or 16-bit codes) for looking at, PFM and OpenEXR for
// the exact floats, and the formats named by file extensions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moxpreview/Render.h"

namespace moxpreview {

enum class FileFormat { Png, Pfm, Exr };

// The format named "png", "pfm" or "exr", and the format of a file name by
// its extension in any case (".png", ".PFM"); nullopt for any other.
std::optional<FileFormat> FormatOfName(const std::string& name);
std::optional<FileFormat> FormatOfFileName(const std::string& path);
// "png", "pfm": the name of a format.
std::string FormatName(FileFormat format);
// "png, pfm or exr" and ".png, .pfm, .exr", for help and error messages.
std::string FormatNames();
std::string FormatExtensions();

// How the linear values are stored in 8- or 16-bit codes.
enum class Encoding {
    Srgb,   // the sRGB transfer curve, for display
    Linear, // the values themselves, scaled
};

// The texture colours are linear values. For display each channel is clamped
// to 0..1 (NaN to 0), encoded with the sRGB transfer curve and rounded to the
// nearest 8-bit code. Only the image file sees this; the floats stay as they
// are.
unsigned char DisplayByte(float linear);

// The code from 0 to `max` (255 or 65535) of a linear value clamped to 0..1
// (NaN to 0): the nearest code of its encoding. For 255 and sRGB, DisplayByte.
std::uint32_t DisplayCode(float linear, std::uint32_t max, Encoding encoding);

// An RGB PNG of 8 or 16 bits a channel, tagged sRGB or (linear) gamma 1.0,
// compressed in row bands on up to `threads` threads; the same bytes for
// every thread count. Throws std::runtime_error when zlib fails.
std::vector<unsigned char> EncodePng(const Image& image, int depth = 8,
                                     Encoding encoding = Encoding::Srgb, int threads = 1);

// A colour PFM: the header "PF\n<width> <height>\n-1\n" (a negative scale
// means little-endian) and the floats bit for bit, bottom row first.
std::vector<unsigned char> EncodePfm(const Image& image);

// An OpenEXR file of 32-bit float R, G and B channels holding the floats bit
// for bit (ZIP compression, lossless). Throws std::runtime_error when
// OpenEXR fails.
std::vector<unsigned char> EncodeExr(const Image& image, int threads = 1);

struct OutputSettings {
    FileFormat format = FileFormat::Png;
    int depth = 8; // PNG: 8 or 16 bits a channel
    Encoding encoding = Encoding::Srgb;
};

std::vector<unsigned char> EncodeImage(const Image& image, const OutputSettings& settings,
                                       int threads);

} // namespace moxpreview
