// Fills a 64 x 64 grid of fBm values over the square 0..8 of the plane
// z = 0.5 and prints their mean and range.
//
// One Fbm call per sample: the library has no batch interface yet. Each call
// costs one noise evaluation per octave, so a grid of N samples at 6 octaves
// costs 6 N evaluations. The calls are pure, so rows could as well be filled
// on several threads at once.
#include <QORMoxShaders.h>

#include <cstdio>
#include <vector>

int main()
{
    const int width = 64;
    const int height = 64;
    const float octaves = 6.0f, lacunarity = 2.0f, gain = 0.5f;

    std::vector<float> grid(static_cast<std::size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const float x = static_cast<float>(i) * 8.0f / width;
            const float y = static_cast<float>(j) * 8.0f / height;
            grid[static_cast<std::size_t>(j) * width + i] =
                Fbm(3, x, y, 0.5f, octaves, lacunarity, gain);
        }
    }

    double sum = 0.0;
    float lo = 1.0f, hi = 0.0f;
    for (const float v : grid) {
        sum += v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    std::printf("%d x %d fBm samples: mean %.4f, range %.4f..%.4f\n", width, height,
                sum / static_cast<double>(grid.size()), lo, hi);
    // Fbm always lies in 0..1.
    return lo >= 0.0f && hi <= 1.0f && lo < hi ? 0 : 1;
}
