#include "moxpreview/Render.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace moxpreview {
namespace {

// The centre of cell `index` of `count` cells between a and b.
float CellCentre(float a, float b, int count, int index)
{
    // The half step lands in the middle of the cell: 4 cells between 0 and 8 give 1, 3, 5 and 7.
    const double t = (static_cast<double>(index) + 0.5) / static_cast<double>(count);
    return static_cast<float>(static_cast<double>(a) +
                              (static_cast<double>(b) - static_cast<double>(a)) * t);
}

// One row in one sampler call: the pixel centres of the row, `xs` (the same
// for every row) at the row's y.
void RenderRow(const Sampler& sample, const std::vector<float>& xs, const Region& region,
               Image& image, int row)
{
    const std::vector<float> ys(xs.size(), PixelY(region, image.height, row));
    std::vector<Text3DRGB> colours(xs.size());
    sample(xs.data(), ys.data(), image.width, colours.data());
    float* out = image.rgb.data() +
                 static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) * 3;
    for (const Text3DRGB& c : colours) {
        *out++ = c.r;
        *out++ = c.g;
        *out++ = c.b;
    }
}

// Rows handed out one at a time to whichever worker asks next; the caller
// waits for the last one, reporting progress meanwhile.
class RowQueue {
public:
    explicit RowQueue(int rows) : rows_(rows) {}

    // The next row to render, or -1 when all are handed out.
    int Take()
    {
        const int row = next_.fetch_add(1);
        return row < rows_ ? row : -1;
    }

    void Finished()
    {
        if (done_.fetch_add(1) + 1 == rows_) {
            std::lock_guard<std::mutex> lock(mutex_);
            allDone_.notify_all();
        }
    }

    // Waits until every row is finished, calling `progress` now and then.
    void Wait(const ProgressFunction& progress)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!allDone_.wait_for(lock, std::chrono::milliseconds(100),
                                  [this] { return done_.load() == rows_; })) {
            if (progress) progress(done_.load(), rows_);
        }
        if (progress) progress(rows_, rows_);
    }

private:
    const int rows_;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
    std::mutex mutex_;
    std::condition_variable allDone_;
};

void AddByte(std::uint64_t& hash, unsigned char byte)
{
    hash ^= byte;
    hash *= 0x100000001b3ull;
}

void AddWord(std::uint64_t& hash, std::uint32_t word)
{
    // Shifting takes the low byte first on every host, so the digest does not depend on the
    // machine's byte order.
    for (int shift = 0; shift < 32; shift += 8)
        AddByte(hash, static_cast<unsigned char>(word >> shift));
}

} // namespace

float PixelX(const Region& region, int width, int column)
{
    return CellCentre(region.x0, region.x1, width, column);
}

float PixelY(const Region& region, int height, int row)
{
    // The region's ends are swapped because rows count downwards: with y from 0 to 8 and 4 rows,
    // row 0 gives 7 and row 3 gives 1.
    return CellCentre(region.y1, region.y0, height, row);
}

Image RenderImage(const Sampler& sample, const Region& region, int width, int height, int threads,
                  const ProgressFunction& progress)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0.0f);
    if (height == 0) return image;

    std::vector<float> xs(static_cast<std::size_t>(width));
    for (int column = 0; column < width; ++column)
        xs[static_cast<std::size_t>(column)] = PixelX(region, width, column);
    RowQueue queue(height);
    const auto work = [&] {
        for (int row = queue.Take(); row >= 0; row = queue.Take()) {
            RenderRow(sample, xs, region, image, row);
            queue.Finished();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads only take longer: the rows are shared out anyway.
            break;
        }
    }
    if (workers.empty()) work();
    queue.Wait(progress);
    for (std::thread& worker : workers)
        worker.join();
    return image;
}

Image Tiled2x2(const Image& image)
{
    Image tiled;
    tiled.width = 2 * image.width;
    tiled.height = 2 * image.height;
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    tiled.rgb.reserve(4 * image.rgb.size());
    for (int copy = 0; copy < 2; ++copy) {
        for (int y = 0; y < image.height; ++y) {
            const auto first =
                image.rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row);
            for (int across = 0; across < 2; ++across)
                tiled.rgb.insert(tiled.rgb.end(), first, first + static_cast<std::ptrdiff_t>(row));
        }
    }
    return tiled;
}

std::uint64_t ImageDigest(const Image& image)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    AddWord(hash, static_cast<std::uint32_t>(image.width));
    AddWord(hash, static_cast<std::uint32_t>(image.height));
    for (float v : image.rgb) {
        std::uint32_t bits;
        // Hashing the bits and not the value tells 0.0 from -0.0, although the two compare equal.
        std::memcpy(&bits, &v, sizeof bits);
        AddWord(hash, bits);
    }
    return hash;
}

} // namespace moxpreview
