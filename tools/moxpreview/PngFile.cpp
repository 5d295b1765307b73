// PNG written directly with zlib, so that images are compressed in parallel
// row bands and streamed: each band is an independent raw deflate stream
// ended on a byte boundary (a sync flush) and goes out as one IDAT chunk as
// soon as it and the bands before it are done; together the chunks hold one
// zlib stream, whose checksum is the bands' checksums combined. The pixels
// decode the same as from any other PNG writer; only the compressed bytes
// differ.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "moxpreview/ImageFiles.h"
#include "moxpreview/ParallelFor.h"

namespace moxpreview {
namespace {

constexpr unsigned char kFilterUp = 2;
constexpr unsigned char kColourGrey = 0;
constexpr unsigned char kColourRgb = 2;

void AppendBigEndian32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// A chunk of the parts of `data` one after the other.
bool WriteChunk(ByteSink& sink, const char* type,
                std::initializer_list<const std::vector<unsigned char>*> data)
{
    std::size_t length = 0;
    for (const auto* part : data)
        length += part->size();
    std::vector<unsigned char> head;
    AppendBigEndian32(head, static_cast<std::uint32_t>(length));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0L, head.data() + 4, 4);
    bool ok = sink.Write(head.data(), head.size());
    for (const auto* part : data) {
        if (part->empty()) continue; // a null buffer would restart the checksum
        crc = crc32(crc, part->data(), static_cast<uInt>(part->size()));
        ok = ok && sink.Write(part->data(), part->size());
    }
    std::vector<unsigned char> tail;
    AppendBigEndian32(tail, static_cast<std::uint32_t>(crc));
    return ok && sink.Write(tail.data(), tail.size());
}

// The stored samples of a row, without its filter byte: 8-bit codes, or
// 16-bit codes most significant byte first; of a grey image, the red
// channel's.
void Samples(const float* rgb, int width, const OutputSettings& s, unsigned char* out)
{
    const std::size_t step = s.grey ? 3 : 1;
    const std::size_t count = static_cast<std::size_t>(width) * 3;
    for (std::size_t i = 0; i < count; i += step) {
        if (s.depth == 8) {
            *out++ = static_cast<unsigned char>(DisplayCode(rgb[i], 255, s.encoding));
        } else {
            const std::uint32_t code = DisplayCode(rgb[i], 65535, s.encoding);
            *out++ = static_cast<unsigned char>(code >> 8);
            *out++ = static_cast<unsigned char>(code & 0xff);
        }
    }
}

struct Band {
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    uLong length = 0; // bytes before compression
    int rows = 0;
};

// Filters the rows of `samples` (Up: each byte less the byte above it) and
// deflates them, but for the first when `context` (the row above the band,
// which filters the band's first row); the last band ends the deflate stream.
Band CompressBand(const std::vector<unsigned char>& samples, std::size_t rowBytes, int rows,
                  bool context, bool firstBand, bool lastBand)
{
    Band band;
    band.rows = rows;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("PNG encoding failed: zlib cannot start");
    std::vector<unsigned char> filtered(rowBytes + 1);
    band.deflated.resize(
        deflateBound(&z, static_cast<uLong>((rowBytes + 1) * static_cast<std::size_t>(rows))) + 16);
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    const unsigned char* line = samples.data() + (context ? rowBytes : 0);
    bool failed = false;
    for (int row = 0; row < rows; ++row, line += rowBytes) {
        filtered[0] = kFilterUp;
        if (firstBand && row == 0) {
            std::copy(line, line + rowBytes, filtered.begin() + 1); // nothing above
        } else {
            const unsigned char* above = line - rowBytes;
            for (std::size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = static_cast<unsigned char>(line[i] - above[i]);
        }
        band.adler = adler32(band.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        band.length += static_cast<uLong>(filtered.size());
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        const bool end = row + 1 == rows;
        const int flush = !end ? Z_NO_FLUSH : lastBand ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR || z.avail_in != 0 ||
            (flush == Z_FINISH && status != Z_STREAM_END)) {
            failed = true;
            break;
        }
    }
    band.deflated.resize(band.deflated.size() - z.avail_out);
    band.deflated.shrink_to_fit();
    deflateEnd(&z);
    if (failed) throw std::runtime_error("PNG encoding failed: zlib failed");
    return band;
}

} // namespace

bool WritePng(const RowSource& source, const OutputSettings& settings, int threads, ByteSink& sink,
              const ProgressFunction& progress)
{
    const int width = source.width, height = source.height;
    const std::size_t channels = settings.grey ? 1 : 3;
    const std::size_t rowBytes =
        static_cast<std::size_t>(width) * channels * static_cast<std::size_t>(settings.depth / 8);
    // Bands as equal as can be: they depend on the image size alone, never
    // on the thread count, so the file is the same bytes however many
    // threads write it.
    const int bandRows = BandRows(width);
    const int bandCount = std::max(1, (height + bandRows - 1) / bandRows);
    const auto first = [&](int band) {
        return static_cast<int>(static_cast<long long>(height) * band / bandCount);
    };

    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    AppendBigEndian32(header, static_cast<std::uint32_t>(width));
    AppendBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {static_cast<unsigned char>(settings.depth),
                                 settings.grey ? kColourGrey : kColourRgb, 0, 0, 0});
    std::vector<unsigned char> tag;
    const char* tagType = "sRGB";
    if (settings.encoding == Encoding::Srgb) {
        tag = {0}; // perceptual rendering intent
    } else {
        tagType = "gAMA";
        AppendBigEndian32(tag, 100000); // gamma 1.0: linear codes
    }
    if (!sink.Write(signature, sizeof signature) || !WriteChunk(sink, "IHDR", {&header}) ||
        !WriteChunk(sink, tagType, {&tag}))
        return false;

    // Each band renders the row above it too: its first row is filtered
    // against that row, and no band waits for another.
    const std::vector<unsigned char> zlibHeader{0x78, 0x01}; // deflate, 32 KiB window
    const std::vector<unsigned char> none;
    uLong adler = 1;
    int written = 0;
    const bool done = ForEachInOrder<Band>(
        bandCount, threads, BandWindow(threads),
        [&](int band) {
            const int top = first(band), bottom = first(band + 1);
            const bool context = top > 0;
            std::vector<float> rgb(static_cast<std::size_t>(width) * 3);
            std::vector<unsigned char> samples(
                rowBytes * static_cast<std::size_t>(bottom - top + (context ? 1 : 0)));
            unsigned char* out = samples.data();
            for (int row = context ? top - 1 : top; row < bottom; ++row, out += rowBytes) {
                source.row(row, rgb.data());
                Samples(rgb.data(), width, settings, out);
            }
            return CompressBand(samples, rowBytes, bottom - top, context, band == 0,
                                band + 1 == bandCount);
        },
        [&](int band, Band&& b) {
            adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
            std::vector<unsigned char> checksum;
            if (band + 1 == bandCount)
                AppendBigEndian32(checksum, static_cast<std::uint32_t>(adler));
            if (!WriteChunk(sink, "IDAT",
                            {band == 0 ? &zlibHeader : &none, &b.deflated, &checksum}))
                return false;
            written += b.rows;
            if (progress) progress(written, height);
            return true;
        });
    return done && WriteChunk(sink, "IEND", {&none});
}

} // namespace moxpreview
