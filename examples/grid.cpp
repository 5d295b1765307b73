// Fills a 64 x 64 grid of fBm values over the square 0..8 of the plane
// z = 0.5 through the batch interface, checks a few samples against the
// single-point Fbm, and prints the grid's mean and range.
//
// FbmGrid evaluates the grid on the widest SIMD lanes the CPU has, with the
// same bits as one Fbm call per point. Each sample costs one noise evaluation
// per octave, so a grid of N samples at 6 octaves costs 6 N evaluations; the
// calls are pure, so bands of rows could as well be filled on several
// threads at once.
#include <QORMoxShaders.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main()
{
    const QORFractalParameters fbm{3, 6.0f, 2.0f, 0.5f}; // dimension, octaves, lacunarity, gain
    QORBatchGrid grid{};
    grid.x0 = 0.0f;
    grid.y0 = 0.0f;
    grid.z0 = 0.5f;
    grid.dx = 8.0f / 64.0f;
    grid.dy = 8.0f / 64.0f;
    grid.width = 64;
    grid.height = 64;

    std::vector<float> values(static_cast<std::size_t>(grid.width) * grid.height);
    FbmGrid(fbm, grid, values.data());

    // Sample k is the point (x0 + column * dx, y0 + row * dy, z0).
    for (const int k : {0, 65, 2047, 4095}) {
        const int row = k / grid.width, column = k % grid.width;
        const float single = Fbm(fbm.dimension, grid.x0 + column * grid.dx, grid.y0 + row * grid.dy,
                                 grid.z0, fbm.octaves, fbm.lacunarity, fbm.gain);
        if (std::memcmp(&single, &values[static_cast<std::size_t>(k)], sizeof single) != 0) {
            std::printf("sample %d differs from Fbm\n", k);
            return 1;
        }
    }

    double sum = 0.0;
    float lo = 1.0f, hi = 0.0f;
    for (const float v : values) {
        sum += v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    std::printf("%d x %d fBm samples on the %s lanes: mean %.4f, range %.4f..%.4f\n", grid.width,
                grid.height, BatchPathName(GetBatchPath()),
                sum / static_cast<double>(values.size()), lo, hi);
    // Fbm always lies in 0..1.
    return lo >= 0.0f && hi <= 1.0f && lo < hi ? 0 : 1;
}
