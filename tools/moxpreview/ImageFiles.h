// Image files: 8-bit sRGB PNG for looking at, PFM for the exact floats.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "moxpreview/Render.h"

namespace moxpreview {

enum class FileFormat { Png, Pfm };

// The format named "png" or "pfm", and the format of a file name by its
// extension in any case (".png", ".PFM"); nullopt for any other.
std::optional<FileFormat> FormatOfName(const std::string& name);
std::optional<FileFormat> FormatOfFileName(const std::string& path);
// "png or pfm" and ".png, .pfm", for help and error messages.
std::string FormatNames();
std::string FormatExtensions();

// The texture colours are linear values. For display each channel is clamped
// to 0..1 (NaN to 0), encoded with the sRGB transfer curve and rounded to the
// nearest 8-bit code. Only the image file sees this; the floats stay as they
// are.
unsigned char DisplayByte(float linear);

// An 8-bit RGB PNG with an sRGB chunk, written through libpng. Throws
// std::runtime_error when libpng fails.
std::vector<unsigned char> EncodePng(const Image& image);

// A colour PFM: the header "PF\n<width> <height>\n-1\n" (a negative scale
// means little-endian) and the floats bit for bit, bottom row first.
std::vector<unsigned char> EncodePfm(const Image& image);

std::vector<unsigned char> EncodeImage(const Image& image, FileFormat format);

} // namespace moxpreview
