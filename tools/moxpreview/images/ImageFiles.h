// Image files: PNG (8- or 16-bit codes) for looking at, PFM and OpenEXR for
// the exact floats, and the formats named by file extensions.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "moxpreview/images/ByteSink.h"
#include "moxpreview/render/Render.h"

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

// The lossless compressions of an OpenEXR file. None is the default:
// nearly as fast to write as PFM, and as large; zip and piz take a quarter
// to two fifths less space and four to seven times as long (the help text
// gives the figures).
enum class ExrCompression { None, Rle, Zips, Zip, Piz };
inline constexpr ExrCompression kDefaultExrCompression = ExrCompression::None;
std::optional<ExrCompression> ExrCompressionOfName(const std::string& name);
// "none", "rle", "zips", "zip" and "piz", as "none|rle|zips|zip|piz".
std::vector<std::string> ExrCompressionNames();

struct OutputSettings {
    OutputSettings() = default;
    OutputSettings(FileFormat format_, int depth_ = 8, Encoding encoding_ = Encoding::Srgb,
                   bool grey_ = false, ExrCompression exrCompression_ = kDefaultExrCompression)
        : format(format_), depth(depth_), encoding(encoding_), grey(grey_),
          exrCompression(exrCompression_)
    {
    }

    FileFormat format = FileFormat::Png;
    int depth = 8; // PNG: 8 or 16 bits a channel
    Encoding encoding = Encoding::Srgb;
    // One channel, the red one, of an image whose channels are equal: a grey
    // PNG, an OpenEXR file of channel Y. PFM stays colour.
    bool grey = false;
    ExrCompression exrCompression = kDefaultExrCompression;
};

// The rows of an image to write, made on demand: `row(y, rgb)` fills rgb
// with the width * 3 floats of row y (0 at the top). It may be called from
// several threads at once, and for a row more than once, giving the same
// floats each time.
struct RowSource {
    int width = 0;
    int height = 0;
    std::function<void(int row, float* rgb)> row;
};

// The rows of an image held in memory.
RowSource RowsOf(const Image& image);

// Writes the image of `source` in the format of `settings` into `sink`,
// streaming: the rows are made and encoded in bands on `threads` threads,
// and each band is written as soon as it and every band before it are done,
// so memory holds a few bands a thread, never the image. The bytes are the
// same for every thread count. `progress` is told the rows written. Returns
// false when the sink failed (the sink has the reason); throws
// std::runtime_error when zlib or OpenEXR fails.
//
// PNG: RGB or grey, 8 or 16 bits a channel, tagged sRGB or (linear) gamma
// 1.0; one zlib stream, one IDAT chunk a band, each band an independent
// deflate stream ended on a byte boundary. The decoded samples are those any
// PNG writer would store. PFM: the header "PF\n<width> <height>\n-1\n" (a
// negative scale means little-endian) and the floats bit for bit, bottom row
// first. OpenEXR: 32-bit float R, G and B (or Y) holding the floats bit for
// bit, uncompressed or losslessly compressed on OpenEXR's threads; a sink
// that cannot seek gets the file through a temporary file.
bool WriteImage(const RowSource& source, const OutputSettings& settings, int threads,
                ByteSink& sink, const ProgressFunction& progress = nullptr);
// The writer of each format, as WriteImage calls them.
bool WritePng(const RowSource& source, const OutputSettings& settings, int threads, ByteSink& sink,
              const ProgressFunction& progress);
bool WritePfm(const RowSource& source, int threads, ByteSink& sink,
              const ProgressFunction& progress);
bool WriteExr(const RowSource& source, const OutputSettings& settings, int threads, ByteSink& sink,
              const ProgressFunction& progress);
// The most bands done but not yet written, for `threads` threads.
inline int BandWindow(int threads) { return 2 * threads + 1; }

// The rows of each band of an image `width` pixels wide: as many as make at
// most kBandPixels pixels, one at least, and at most kMaxBandRows. The bands
// of a PNG are these and depend on the image size alone.
inline constexpr long kBandPixels = 1L << 20;
inline constexpr int kMaxBandRows = 128;
int BandRows(int width);
// The bands of PFM and OpenEXR, which hold floats until written: a quarter
// the pixels, and fewer where the window of `threads` threads would hold
// more than kFloatBytesInFlight of them (the bytes do not depend on bands).
inline constexpr long kFloatBandPixels = kBandPixels / 4;
inline constexpr long kFloatBytesInFlight = 16L << 20;
int FloatBandRows(int width, int threads);
// The buffers of a writer's bands, reused from band to band: a run allocates
// those of its window and no more, so no thread's heap is left holding bands
// it has freed, and no band's memory is faulted in afresh.
template <typename T> class BandBuffers {
public:
    // A buffer of `size` elements, their values unspecified.
    std::vector<T> Take(std::size_t size)
    {
        std::vector<T> buffer;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        buffer.resize(size);
        return buffer;
    }
    void Give(std::vector<T>&& buffer)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(buffer));
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<T>> free_;
};

// For tests: bands of `pixels` pixels in place of kBandPixels (0: the
// default again), to cut small images into many bands.
void SetBandPixelsForTesting(long pixels);

// The same files in memory.
std::vector<unsigned char> EncodePng(const Image& image, int depth = 8,
                                     Encoding encoding = Encoding::Srgb, int threads = 1,
                                     bool grey = false);
std::vector<unsigned char> EncodePfm(const Image& image);
std::vector<unsigned char> EncodeExr(const Image& image, int threads = 1,
                                     ExrCompression compression = kDefaultExrCompression,
                                     bool grey = false);
std::vector<unsigned char> EncodeImage(const Image& image, const OutputSettings& settings,
                                       int threads);

} // namespace moxpreview
