// Renders a marble into marble.ppm (or the file named on the command line): a
// 256 x 256 binary PPM of the square 0..4 of the plane z = 0.5, one
// MarbleShader call per pixel, colours clamped and encoded as 8-bit sRGB.
#include <QORMoxShaders.h>

#include <cmath>
#include <cstdio>

namespace {

// Linear 0..1 to an 8-bit sRGB code.
unsigned char ToSrgb8(float linear)
{
    const float c = linear < 0.0f ? 0.0f : (linear > 1.0f ? 1.0f : linear);
    const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<unsigned char>(s * 255.0f + 0.5f);
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "marble.ppm";
    const int size = 256;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", size, size);

    // A white marble with grey veins: five ramp keys, turbulence, six octaves.
    const unsigned char turbulence = 1;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Pixel centres; the top row is y = 4.
            const float x = (static_cast<float>(column) + 0.5f) * 4.0f / size;
            const float y = 4.0f - (static_cast<float>(row) + 0.5f) * 4.0f / size;
            const Text3DRGB c = MarbleShader(
                3, x, y, 0.5f, turbulence, 6.0f, 2.0f, 0.5f, 10.0f, {0.86f, 0.85f, 0.82f}, 0.0f,
                {0.78f, 0.77f, 0.75f}, 0.3f, {0.28f, 0.27f, 0.27f}, 0.42f, {0.7f, 0.69f, 0.67f},
                0.55f, {0.9f, 0.89f, 0.87f}, 1.0f);
            const unsigned char pixel[3] = {ToSrgb8(c.r), ToSrgb8(c.g), ToSrgb8(c.b)};
            std::fwrite(pixel, 1, 3, file);
        }
    }
    if (std::fclose(file) != 0) {
        std::perror(path);
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", path, size, size);
    return 0;
}
