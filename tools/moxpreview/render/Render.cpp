#include "moxpreview/render/Render.h"

#include <algorithm>
#include <cstring>

#include "moxpreview/render/ParallelFor.h"

namespace moxpreview {
namespace {

// The most pixels a sampler call takes: a caller that checks a budget or a
// cancel between calls checks it this often within a row, however costly
// each pixel and however wide the row.
constexpr int kBandPixels = 256;

// The centre of cell `index` of `count` cells between a and b.
float CellCentre(float a, float b, int count, int index)
{
    const double t = (static_cast<double>(index) + 0.5) / static_cast<double>(count);
    return static_cast<float>(static_cast<double>(a) +
                              (static_cast<double>(b) - static_cast<double>(a)) * t);
}

void AddByte(std::uint64_t& hash, unsigned char byte)
{
    hash ^= byte;
    hash *= 0x100000001b3ull;
}

void AddWord(std::uint64_t& hash, std::uint32_t word)
{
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
    return CellCentre(region.y1, region.y0, height, row);
}

void RenderRow(const Sampler& sample, const Region& region, int width, int height, bool tile,
               int row, float* rgb)
{
    // Sampler calls of at most kBandPixels along the row, at the pixel
    // centres of the row (each pixel depends on its point alone); a tiled
    // image repeats the rows of the image once down and each row once across.
    if (tile) row %= height;
    const auto n = static_cast<std::size_t>(width);
    std::vector<float> xs(n);
    for (int column = 0; column < width; ++column)
        xs[static_cast<std::size_t>(column)] = PixelX(region, width, column);
    const std::vector<float> ys(n, PixelY(region, height, row));
    std::vector<Text3DRGB> colours(n);
    for (int start = 0; start < width; start += kBandPixels) {
        const auto at = static_cast<std::size_t>(start);
        sample(xs.data() + at, ys.data() + at, std::min(kBandPixels, width - start),
               colours.data() + at);
    }
    float* out = rgb;
    for (const Text3DRGB& c : colours) {
        *out++ = c.r;
        *out++ = c.g;
        *out++ = c.b;
    }
    if (tile) std::copy(rgb, out, out);
}

Image RenderImage(const Sampler& sample, const Region& region, int width, int height, int threads,
                  const ProgressFunction& progress)
{
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 3;
    image.rgb.assign(rowFloats * static_cast<std::size_t>(height), 0.0f);
    // Each row written in place by one worker; the results are only the
    // order in which progress is told.
    ForEachInOrder<bool>(
        height, threads, height,
        [&](int row) {
            RenderRow(sample, region, width, height, false, row,
                      image.rgb.data() + rowFloats * static_cast<std::size_t>(row));
            return true;
        },
        [&](int row, bool) {
            if (progress) progress(row + 1, height);
            return true;
        });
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
        std::memcpy(&bits, &v, sizeof bits);
        AddWord(hash, bits);
    }
    return hash;
}

} // namespace moxpreview
