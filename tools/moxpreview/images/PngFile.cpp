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

#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/ParallelFor.h"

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

// One band's raw deflate stream, fed a filtered row at a time; the output
// grows as needed, so a band holds its compressed bytes and a few rows.
class BandDeflater {
public:
    BandDeflater(std::size_t rowBytes, int rows, bool lastBand) : lastBand_(lastBand)
    {
        band_.rows = rows;
        if (deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("PNG encoding failed: zlib cannot start");
        band_.deflated.resize(std::max<std::size_t>(1 << 16, rowBytes));
        z_.next_out = band_.deflated.data();
        z_.avail_out = static_cast<uInt>(band_.deflated.size());
    }
    ~BandDeflater() { deflateEnd(&z_); }
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;

    // Deflates one row, its filter byte first; the band's last row ends the
    // band on a byte boundary (a sync flush), or the stream in the last band.
    void Add(const std::vector<unsigned char>& filtered, bool lastRow)
    {
        band_.adler = adler32(band_.adler, filtered.data(), static_cast<uInt>(filtered.size()));
        band_.length += static_cast<uLong>(filtered.size());
        z_.next_in = const_cast<unsigned char*>(filtered.data()); // zlib only reads it
        z_.avail_in = static_cast<uInt>(filtered.size());
        const int flush = !lastRow ? Z_NO_FLUSH : lastBand_ ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const int status = deflate(&z_, flush);
            if (status == Z_STREAM_ERROR)
                throw std::runtime_error("PNG encoding failed: zlib failed");
            const bool done =
                flush == Z_FINISH ? status == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0;
            if (done) return;
            if (z_.avail_out == 0) Grow();
        }
    }

    Band Finish()
    {
        band_.deflated.resize(band_.deflated.size() - z_.avail_out);
        band_.deflated.shrink_to_fit();
        return std::move(band_);
    }

private:
    void Grow()
    {
        const std::size_t used = band_.deflated.size();
        band_.deflated.resize(2 * used);
        z_.next_out = band_.deflated.data() + used;
        z_.avail_out = static_cast<uInt>(used);
    }

    Band band_;
    z_stream z_{};
    bool lastBand_;
};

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
            std::vector<float> rgb(static_cast<std::size_t>(width) * 3);
            std::vector<unsigned char> above(rowBytes), line(rowBytes), filtered(rowBytes + 1);
            if (top > 0) {
                source.row(top - 1, rgb.data());
                Samples(rgb.data(), width, settings, above.data());
            }
            BandDeflater deflater(rowBytes, bottom - top, band + 1 == bandCount);
            filtered[0] = kFilterUp;
            for (int row = top; row < bottom; ++row) {
                source.row(row, rgb.data());
                Samples(rgb.data(), width, settings, line.data());
                // Up: each byte less the byte above it (none above the top row).
                for (std::size_t i = 0; i < rowBytes; ++i)
                    filtered[i + 1] =
                        static_cast<unsigned char>(line[i] - (row > 0 ? above[i] : 0));
                deflater.Add(filtered, row + 1 == bottom);
                std::swap(above, line);
            }
            return deflater.Finish();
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
