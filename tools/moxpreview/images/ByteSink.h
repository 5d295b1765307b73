// Where an encoded file's bytes go as they are made: a file, standard output
// or memory. The image writers stream into one, so that no file is held
// whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace moxpreview {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes at the current position, which then moves past the bytes; false
    // when they could not be written (the sink keeps the reason).
    virtual bool Write(const void* data, std::size_t size) = 0;
    // The current position: the bytes written so far, unless seeked.
    virtual std::uint64_t Position() const = 0;
    // Whether Seek works: memory and regular files, not pipes or terminals.
    virtual bool CanSeek() const { return false; }
    // Moves the position to `offset`, at most the bytes written so far.
    virtual bool Seek(std::uint64_t offset)
    {
        (void)offset;
        return false;
    }
};

class MemorySink : public ByteSink {
public:
    bool Write(const void* data, std::size_t size) override
    {
        const std::size_t end = at_ + size;
        if (end > bytes.size()) bytes.resize(end);
        if (size != 0) std::memcpy(bytes.data() + at_, data, size);
        at_ = end;
        return true;
    }
    std::uint64_t Position() const override { return at_; }
    bool CanSeek() const override { return true; }
    bool Seek(std::uint64_t offset) override
    {
        if (offset > bytes.size()) return false;
        at_ = static_cast<std::size_t>(offset);
        return true;
    }

    std::vector<unsigned char> bytes;

private:
    std::size_t at_ = 0;
};

} // namespace moxpreview
