// qormox.write_image through moxpreview's own image writers: the same
// formats, settings and bytes as the tool's for the same pixels, written
// atomically (a finished temporary file renamed over the target).
#include "QORMoxImages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/images/OutputFile.h"

namespace py = pybind11;

namespace qormox {
namespace {

using Pixels = py::array_t<float, py::array::c_style>;
using namespace moxpreview;

// A given name decides alone and the path's ending is not looked at; only an empty name falls back
// to the file name. Either lookup may come back empty, which raises ValueError with the text for
// that case.
FileFormat FormatOf(const std::string& path, const std::string& name)
{
    const auto format = name.empty() ? FormatOfFileName(path) : FormatOfName(name);
    if (!format)
        throw py::value_error(name.empty()
                                  ? "write_image(): the file name " + path + " ends in none of " +
                                        FormatExtensions() + "; give format="
                                  : "write_image(): format must be " + FormatNames() + ", not '" +
                                        name + "'");
    return *format;
}

// The match is exact and case-sensitive: "sRGB" raises ValueError.
Encoding EncodingOf(const std::string& name)
{
    if (name == "srgb") return Encoding::Srgb;
    if (name == "linear") return Encoding::Linear;
    throw py::value_error("write_image(): encoding must be 'srgb' or 'linear', not '" + name + "'");
}

ExrCompression CompressionOf(const std::string& name)
{
    if (const auto compression = ExrCompressionOfName(name)) return *compression;
    // Reached only for an unknown name, so the list of choices is built just for the message.
    std::string names;
    for (const std::string& n : ExrCompressionNames())
        names += (names.empty() ? "" : ", ") + n;
    throw py::value_error("write_image(): compression must be one of " + names + ", not '" + name +
                          "'");
}

// Writes the (height, width) grey or (height, width, 3) colour pixels, top
// row first. Grey pixels are written as the tool writes a scalar texture:
// one channel where the format has one (PNG grey, OpenEXR Y), else three.
void WriteImageFile(const std::string& path, const Pixels& pixels, const std::string& format,
                    int depth, const std::string& encoding, const std::string& compression,
                    int threads)
{
    const bool grey = pixels.ndim() == 2;
    // Must come before the size check, which reads shape(0) and shape(1); shape(2) is read only
    // once three dimensions are certain.
    if (!(grey || (pixels.ndim() == 3 && pixels.shape(2) == 3)))
        throw py::value_error("write_image(): the pixels must be (height, width) or "
                              "(height, width, 3)");
    // The upper bound makes the casts of both sides to int below lossless.
    if (pixels.shape(0) < 1 || pixels.shape(1) < 1 || pixels.shape(0) > INT32_MAX ||
        pixels.shape(1) > INT32_MAX)
        throw py::value_error("write_image(): an image of at least one pixel, at most "
                              "2**31 - 1 a side");
    if (depth != 8 && depth != 16)
        throw py::value_error("write_image(): depth must be 8 or 16, not " + std::to_string(depth));
    // All three names are resolved while the GIL is still held, as they raise Python exceptions,
    // and before the target is touched. The compression name is checked whatever the format is.
    const OutputSettings settings{FormatOf(path, format), depth, EncodingOf(encoding), grey,
                                  CompressionOf(compression)};
    const int width = static_cast<int>(pixels.shape(1));
    // A plain pointer lets the rows be read without the GIL; `pixels` keeps the array alive until
    // the function returns, and its C order puts the rows one after another.
    const float* data = pixels.data();
    RowSource rows{width, static_cast<int>(pixels.shape(0)), [=](int row, float* rgb) {
                       // The offsets are computed in size_t because they can pass the range of
                       // int: row 49999 of a colour image 50000 wide starts at float
                       // 7,499,850,000.
                       const auto w = static_cast<std::size_t>(width);
                       if (!grey) {
                           const float* from = data + static_cast<std::size_t>(row) * w * 3;
                           std::copy(from, from + w * 3, rgb);
                           return;
                       }
                       // A row source delivers three floats a pixel, so grey is repeated: 0.2, 0.7
                       // becomes 0.2, 0.2, 0.2, 0.7, 0.7, 0.7. The grey flag in the settings tells
                       // the writer that the three are one channel.
                       const float* from = data + static_cast<std::size_t>(row) * w;
                       for (std::size_t c = 0; c < w; ++c)
                           rgb[3 * c] = rgb[3 * c + 1] = rgb[3 * c + 2] = from[c];
                   }};
    // Declared outside the block so that the message outlives the release of the GIL.
    std::string error;
    {
        // No Python object may be touched until this block ends, when the destructor takes the GIL
        // back.
        py::gil_scoped_release unlocked;
        try {
            error = WriteFileAtomically(
                path, [&](ByteSink& sink) { WriteImage(rows, settings, threads, sink); });
        } catch (const std::exception& e) {
            error = std::string("cannot write ") + path + ": " + e.what();
        }
    }
    // An empty string means success. Setting the Python error needs the GIL, hence its place after
    // the block; returned messages and caught exceptions both surface as OSError.
    if (!error.empty()) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

} // namespace

void AddImageWriter(py::module_& m)
{
    // No argument has a default here, so the caller must pass all seven.
    m.def("write_image", &WriteImageFile, py::arg("path"), py::arg("pixels"), py::arg("format"),
          py::arg("depth"), py::arg("encoding"), py::arg("compression"), py::arg("threads"));
}

} // namespace qormox
