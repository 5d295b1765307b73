// OpenEXR written through the OpenEXR library: 32-bit float R, G and B, the
// floats bit for bit, ZIP-compressed (lossless).
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <cstring>
#include <stdexcept>

#include "moxpreview/ImageFiles.h"

namespace moxpreview {
namespace {

// The file's bytes in memory, for writing atomically like every other format.
class MemoryStream : public Imf::OStream {
public:
    MemoryStream() : Imf::OStream("memory") {}

    void write(const char data[], int n) override
    {
        const std::size_t end = static_cast<std::size_t>(at_) + static_cast<std::size_t>(n);
        if (end > bytes.size()) bytes.resize(end);
        std::memcpy(bytes.data() + at_, data, static_cast<std::size_t>(n));
        at_ = end;
    }
    uint64_t tellp() override { return at_; }
    void seekp(uint64_t position) override { at_ = position; }

    std::vector<unsigned char> bytes;

private:
    uint64_t at_ = 0;
};

} // namespace

std::vector<unsigned char> EncodeExr(const Image& image, int threads)
{
    try {
        Imf::setGlobalThreadCount(threads > 1 ? threads : 0);
        Imf::Header header(image.width, image.height);
        header.compression() = Imf::ZIP_COMPRESSION;
        const char* const channels[] = {"R", "G", "B"};
        for (const char* channel : channels)
            header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
        MemoryStream stream;
        {
            Imf::OutputFile file(stream, header, threads > 1 ? threads : 0);
            Imf::FrameBuffer frame;
            const std::size_t pixel = 3 * sizeof(float);
            const std::size_t row = pixel * static_cast<std::size_t>(image.width);
            // The OpenEXR slice API takes a writable base pointer but only reads it.
            char* base = reinterpret_cast<char*>(const_cast<float*>(image.rgb.data()));
            for (std::size_t c = 0; c < 3; ++c)
                frame.insert(channels[c],
                             Imf::Slice(Imf::FLOAT, base + c * sizeof(float), pixel, row));
            file.setFrameBuffer(frame);
            file.writePixels(image.height);
        }
        return std::move(stream.bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("OpenEXR encoding failed: ") + e.what());
    }
}

} // namespace moxpreview
