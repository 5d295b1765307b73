// OpenEXR written through the OpenEXR library: 32-bit float R, G and B (or
// Y), the floats bit for bit, uncompressed or losslessly compressed by
// OpenEXR's own thread pool while the next rows render.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <Iex.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/ParallelFor.h"

namespace moxpreview {
namespace {

// OpenEXR's output stream over a sink that can seek, gathering OpenEXR's
// many small writes into large ones; a failed write of the sink stops
// OpenEXR with an exception and is remembered.
class SinkStream : public Imf::OStream {
public:
    explicit SinkStream(ByteSink& sink) : Imf::OStream("output"), sink_(sink)
    {
        buffer_.reserve(kBufferSize);
    }

    void write(const char data[], int n) override
    {
        const auto size = static_cast<std::size_t>(n);
        if (buffer_.size() + size > kBufferSize) Flush();
        if (size >= kBufferSize) {
            Check(sink_.Write(data, size));
        } else {
            buffer_.insert(buffer_.end(), data, data + size);
        }
    }
    uint64_t tellp() override { return sink_.Position() + buffer_.size(); }
    void seekp(uint64_t position) override
    {
        Flush();
        Check(sink_.Seek(position));
    }
    // Writes what is gathered; false when the sink failed, now or before.
    bool Finish()
    {
        if (!failed) Check(sink_.Write(buffer_.data(), buffer_.size()), false);
        buffer_.clear();
        return !failed;
    }

    bool failed = false;

private:
    static constexpr std::size_t kBufferSize = 1 << 20;

    void Flush()
    {
        Check(sink_.Write(buffer_.data(), buffer_.size()));
        buffer_.clear();
    }
    void Check(bool ok, bool raise = true)
    {
        if (ok) return;
        failed = true;
        if (raise) throw Iex::IoExc("cannot write");
    }

    ByteSink& sink_;
    std::vector<char> buffer_;
};

// A temporary file, for an output that cannot seek: OpenEXR writes the table
// of its blocks' offsets last, before the blocks.
class TemporarySink : public ByteSink {
public:
    TemporarySink() : file_(std::tmpfile()) {}
    ~TemporarySink() override
    {
        if (file_ != nullptr) std::fclose(file_);
    }
    TemporarySink(const TemporarySink&) = delete;
    TemporarySink& operator=(const TemporarySink&) = delete;

    bool Open() const { return file_ != nullptr; }
    bool Write(const void* data, std::size_t size) override
    {
        if (std::fwrite(data, 1, size, file_) != size) return false;
        at_ += size;
        end_ = std::max(end_, at_);
        return true;
    }
    std::uint64_t Position() const override { return at_; }
    bool CanSeek() const override { return true; }
    bool Seek(std::uint64_t offset) override
    {
        if (offset > end_ || std::fflush(file_) != 0) return false;
        // fsetpos cannot name an offset; rewinding and reading forward can.
        std::rewind(file_);
        at_ = 0;
        return SkipTo(offset);
    }

    // Copies the whole file into `sink`.
    bool CopyTo(ByteSink& sink)
    {
        if (std::fflush(file_) != 0) return false;
        std::rewind(file_);
        std::vector<char> block(1 << 20);
        for (std::uint64_t left = end_; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(left, static_cast<std::uint64_t>(block.size())));
            if (std::fread(block.data(), 1, n, file_) != n || !sink.Write(block.data(), n))
                return false;
            left -= n;
        }
        return true;
    }

private:
    bool SkipTo(std::uint64_t offset)
    {
        std::vector<char> block(1 << 16);
        while (at_ < offset) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(offset - at_, static_cast<std::uint64_t>(block.size())));
            if (std::fread(block.data(), 1, n, file_) != n) return false;
            at_ += n;
        }
        // Switching from reading to writing needs a positioning call.
        return std::fseek(file_, 0, SEEK_CUR) == 0;
    }

    std::FILE* file_;
    std::uint64_t at_ = 0;
    std::uint64_t end_ = 0;
};

// The most pixels OpenEXR's blocks in flight, or a chunk of rows, hold.
constexpr long kChunkPixels = 1L << 22;

Imf::Compression CompressionOf(ExrCompression compression)
{
    switch (compression) {
    case ExrCompression::None: return Imf::NO_COMPRESSION;
    case ExrCompression::Rle: return Imf::RLE_COMPRESSION;
    case ExrCompression::Zips: return Imf::ZIPS_COMPRESSION;
    case ExrCompression::Piz: return Imf::PIZ_COMPRESSION;
    case ExrCompression::Zip: break;
    }
    return Imf::ZIP_COMPRESSION;
}

// The scanlines OpenEXR compresses together.
int LinesPerBlock(ExrCompression compression)
{
    switch (compression) {
    case ExrCompression::Zip: return 16;
    case ExrCompression::Piz: return 32;
    default: return 1;
    }
}

bool WriteSeekable(const RowSource& source, const OutputSettings& settings, int threads,
                   ByteSink& sink, const ProgressFunction& progress)
{
    // OpenEXR holds two blocks a thread; on very wide images fewer threads
    // keep that within kChunkPixels pixels. The bytes are the same.
    const int lines = LinesPerBlock(settings.exrCompression);
    const long blockPixels = static_cast<long>(lines) * source.width;
    const int usable = static_cast<int>(std::max(1L, kChunkPixels / (2 * blockPixels)));
    // Without compression there is nothing for them to do but copy.
    const bool compressed = settings.exrCompression != ExrCompression::None;
    const int poolThreads = threads > 1 && compressed ? std::min(threads, usable) : 0;
    Imf::setGlobalThreadCount(poolThreads);
    Imf::Header header(source.width, source.height);
    header.compression() = CompressionOf(settings.exrCompression);
    const char* const colour[] = {"R", "G", "B"};
    const char* const grey[] = {"Y"};
    const auto channels = settings.grey
                              ? std::vector<const char*>(std::begin(grey), std::end(grey))
                              : std::vector<const char*>(std::begin(colour), std::end(colour));
    for (const char* channel : channels)
        header.channels().insert(channel, Imf::Channel(Imf::FLOAT));

    // The rows render in bands on our threads and gather into chunks of
    // whole blocks, two a thread of OpenEXR's pool, which compresses a chunk
    // while the next renders. The bytes do not depend on bands or chunks.
    const int bandRows = FloatBandRows(source.width, threads);
    const int bands = (source.height + bandRows - 1) / bandRows;
    const int chunkRows = lines * 2 * std::max(poolThreads, 1);
    const std::size_t rowFloats = static_cast<std::size_t>(source.width) * 3;
    std::vector<float> chunk;
    int chunkTop = 0;
    BandBuffers<float> buffers;

    SinkStream stream(sink);
    try {
        Imf::OutputFile file(stream, header, poolThreads);
        const auto writeRows = [&](const std::vector<float>& rgb) {
            const int rows = static_cast<int>(rgb.size() / rowFloats);
            const std::size_t pixel = 3 * sizeof(float);
            Imf::FrameBuffer frame;
            for (std::size_t c = 0; c < channels.size(); ++c)
                frame.insert(channels[c],
                             Imf::Slice::Make(Imf::FLOAT, rgb.data() + c, {0, chunkTop},
                                              source.width, rows, pixel,
                                              pixel * static_cast<std::size_t>(source.width)));
            file.setFrameBuffer(frame);
            file.writePixels(rows);
            chunkTop += rows;
            if (progress) progress(chunkTop, source.height);
        };
        const bool done = ForEachInOrder<std::vector<float>>(
            bands, threads, BandWindow(threads),
            [&](int band) {
                const int top = band * bandRows, bottom = std::min(source.height, top + bandRows);
                std::vector<float> rgb =
                    buffers.Take(rowFloats * static_cast<std::size_t>(bottom - top));
                for (int row = top; row < bottom; ++row)
                    source.row(row, rgb.data() + rowFloats * static_cast<std::size_t>(row - top));
                return rgb;
            },
            [&](int band, std::vector<float>&& rgb) {
                const std::size_t full = rowFloats * static_cast<std::size_t>(chunkRows);
                if (chunk.empty() && rgb.size() >= full) {
                    writeRows(rgb); // a band of whole chunks goes as it is
                    buffers.Give(std::move(rgb));
                    return true;
                }
                if (chunk.empty()) chunk.reserve(full + rgb.size());
                chunk.insert(chunk.end(), rgb.begin(), rgb.end());
                buffers.Give(std::move(rgb));
                if (chunk.size() >= full || band + 1 == bands) {
                    writeRows(chunk);
                    chunk.clear();
                }
                return true;
            });
        if (!done) return false;
    } catch (const std::exception& e) {
        if (stream.failed) return false;
        throw std::runtime_error(std::string("OpenEXR encoding failed: ") + e.what());
    }
    // The table of the blocks' offsets is written as the file closes.
    return stream.Finish();
}

} // namespace

bool WriteExr(const RowSource& source, const OutputSettings& settings, int threads, ByteSink& sink,
              const ProgressFunction& progress)
{
    if (sink.CanSeek()) return WriteSeekable(source, settings, threads, sink, progress);
    TemporarySink temporary;
    if (!temporary.Open())
        throw std::runtime_error("OpenEXR encoding failed: no temporary file for an output that "
                                 "cannot seek");
    if (!WriteSeekable(source, settings, threads, temporary, progress))
        throw std::runtime_error("OpenEXR encoding failed: cannot write the temporary file");
    return temporary.CopyTo(sink);
}

} // namespace moxpreview
