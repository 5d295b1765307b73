// Rendering a texture into an image of float colours, on several threads.
//
// Every row is sampled, in calls of a few hundred pixels, at the pixel
// centres of the row, points that depend only on the pixel, the image size
// and the region, and each row is written by one thread: the image is the
// same, bit for bit, for every thread count and every run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "textures/Textures.h"

namespace moxpreview {

struct Image {
    int width = 0;
    int height = 0;
    // Row-major from the top row, three floats (r, g, b) a pixel.
    std::vector<float> rgb;
};

// Told the number of rows finished so far and the number of rows in all;
// called on the calling thread only.
using ProgressFunction = std::function<void(int rowsDone, int rows)>;

// The point sampled for the pixel centre (column, row): x runs from x0 at the
// left to x1 at the right, y from y1 at the top to y0 at the bottom.
// Computed in double and rounded once to float.
float PixelX(const Region& region, int width, int column);
float PixelY(const Region& region, int height, int row);

// Renders `sample` over `region` on `threads` threads (at least one; the
// calling thread only waits and reports progress).
Image RenderImage(const Sampler& sample, const Region& region, int width, int height, int threads,
                  const ProgressFunction& progress = nullptr);

// Fills `rgb` with the width * 3 floats of row `row` of the image that
// RenderImage renders, and, when `tile`, of the image Tiled2x2 makes of it
// (twice the width: `rgb` holds 6 * width floats). The same floats, bit for
// bit, as those images hold.
void RenderRow(const Sampler& sample, const Region& region, int width, int height, bool tile,
               int row, float* rgb);

// The image repeated twice across and twice down.
Image Tiled2x2(const Image& image);

// FNV-1a (64 bits) over the bit patterns of every float of the image in
// order, each as four little-endian bytes, with the width and height first.
std::uint64_t ImageDigest(const Image& image);

} // namespace moxpreview
