// PNG written directly with zlib, so that large images are compressed in
// parallel row bands: each band is an independent raw deflate stream ended
// on a byte boundary (a sync flush), the bands are joined into one zlib
// stream and their checksums combined. The pixels decode the same as from
// any other PNG writer; only the compressed bytes differ.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "moxpreview/ImageFiles.h"

namespace moxpreview {
namespace {

// The rows of a band. Bands depend on the image alone, never on the thread
// count, so the file is the same bytes however many threads write it.
constexpr int kBandRows = 128;
constexpr unsigned char kFilterUp = 2;

void AppendBigEndian32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void AppendChunk(std::vector<unsigned char>& out, const char* type,
                 const std::vector<unsigned char>& data)
{
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    AppendBigEndian32(out, static_cast<std::uint32_t>(crc));
}

// The stored samples of every row, without filter bytes: 8-bit codes, or
// 16-bit codes most significant byte first.
void Samples(const Image& image, int depth, Encoding encoding, int first, int last,
             std::vector<unsigned char>& out)
{
    const std::size_t rowFloats = static_cast<std::size_t>(image.width) * 3;
    const std::size_t rowBytes = rowFloats * static_cast<std::size_t>(depth / 8);
    for (int row = first; row < last; ++row) {
        const float* in = image.rgb.data() + static_cast<std::size_t>(row) * rowFloats;
        unsigned char* p = out.data() + static_cast<std::size_t>(row) * rowBytes;
        for (std::size_t i = 0; i < rowFloats; ++i) {
            if (depth == 8) {
                *p++ = static_cast<unsigned char>(DisplayCode(in[i], 255, encoding));
            } else {
                const std::uint32_t code = DisplayCode(in[i], 65535, encoding);
                *p++ = static_cast<unsigned char>(code >> 8);
                *p++ = static_cast<unsigned char>(code & 0xff);
            }
        }
    }
}

struct Band {
    int first; // rows first .. last - 1
    int last;
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    uLong length = 0; // bytes before compression
    std::string error;
};

// Filters the band's rows (Up: each byte less the byte above it) and
// deflates them; the last band ends the deflate stream.
void CompressBand(const std::vector<unsigned char>& samples, std::size_t rowBytes, bool lastBand,
                  Band& band)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        band.error = "zlib cannot start";
        return;
    }
    std::vector<unsigned char> filtered(rowBytes + 1);
    band.deflated.resize(
        deflateBound(&z, static_cast<uLong>((rowBytes + 1) *
                                            static_cast<std::size_t>(band.last - band.first))) +
        16);
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    for (int row = band.first; row < band.last; ++row) {
        const unsigned char* line = samples.data() + static_cast<std::size_t>(row) * rowBytes;
        filtered[0] = kFilterUp;
        if (row == 0) {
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
        const bool end = row + 1 == band.last;
        const int flush = !end ? Z_NO_FLUSH : lastBand ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR || z.avail_in != 0 ||
            (flush == Z_FINISH && status != Z_STREAM_END)) {
            band.error = "zlib failed";
            break;
        }
    }
    band.deflated.resize(band.deflated.size() - z.avail_out);
    deflateEnd(&z);
}

// Runs `work(i)` for every i in 0..count-1, shared out over `threads`
// threads (this one among them).
template <typename Work> void RunBands(int count, int threads, const Work& work)
{
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < std::min(threads, count); ++i) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // fewer threads only take longer
        }
    }
    worker();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace

std::vector<unsigned char> EncodePng(const Image& image, int depth, Encoding encoding, int threads)
{
    const std::size_t rowBytes =
        static_cast<std::size_t>(image.width) * 3 * static_cast<std::size_t>(depth / 8);
    std::vector<unsigned char> samples(rowBytes * static_cast<std::size_t>(image.height));
    const int bandCount = std::max(1, (image.height + kBandRows - 1) / kBandRows);
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[static_cast<std::size_t>(i)].first =
            static_cast<int>(static_cast<long long>(image.height) * i / bandCount);
        bands[static_cast<std::size_t>(i)].last =
            static_cast<int>(static_cast<long long>(image.height) * (i + 1) / bandCount);
    }
    // The samples first, all of them: a band's first row is filtered against
    // the last row of the band before.
    RunBands(bandCount, threads, [&](int i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        Samples(image, depth, encoding, b.first, b.last, samples);
    });
    RunBands(bandCount, threads, [&](int i) {
        CompressBand(samples, rowBytes, i + 1 == bandCount, bands[static_cast<std::size_t>(i)]);
    });

    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.width));
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {static_cast<unsigned char>(depth), 2, 0, 0, 0}); // RGB
    AppendChunk(out, "IHDR", header);
    if (encoding == Encoding::Srgb) {
        AppendChunk(out, "sRGB", {0}); // perceptual rendering intent
    } else {
        std::vector<unsigned char> gamma;
        AppendBigEndian32(gamma, 100000); // gamma 1.0: linear codes
        AppendChunk(out, "gAMA", gamma);
    }
    // One zlib stream: its header (deflate, 32 KiB window), the bands, the
    // combined Adler-32. The largest image (8192 x 8192 at 16 bits) fits one
    // chunk's 2^31 - 1 bytes.
    std::vector<unsigned char> stream{0x78, 0x01};
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.error.empty()) throw std::runtime_error("PNG encoding failed: " + b.error);
        stream.insert(stream.end(), b.deflated.begin(), b.deflated.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
    }
    AppendBigEndian32(stream, static_cast<std::uint32_t>(adler));
    AppendChunk(out, "IDAT", stream);
    AppendChunk(out, "IEND", {});
    return out;
}

} // namespace moxpreview
