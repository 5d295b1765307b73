// The test-only module _qormox_reference: the library's single-point
// functions called once a point, in their own argument order, as the
// independent side of the Python package's bit checks. Parameters come as
// the package's keyword names, read here on their own.
#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "shaders/QORMoxShading.h"

namespace py = pybind11;

namespace {

using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// There is no default: a missing key raises KeyError in Python, so a parameter the caller forgot
// cannot pass unnoticed.
float F(const py::dict& p, const std::string& key) { return p[key.c_str()].cast<float>(); }
int I(const py::dict& p, const std::string& key) { return p[key.c_str()].cast<int>(); }
// Takes a Python sequence of numbers. at() throws for fewer than three, which pybind11 turns into
// an IndexError; components after the third are ignored.
Text3DRGB C(const py::dict& p, const std::string& key)
{
    const auto c = p[key.c_str()].cast<std::vector<float>>();
    return {c.at(0), c.at(1), c.at(2)};
}

// One result a point: out has the points' count times `channels` floats.
template <typename Point>
py::array_t<float> Each(const Floats& x, const Floats& y, const Floats& z, int channels,
                        Point point)
{
    // The count comes from x alone, so y and z must have at least as many elements. The Floats
    // type makes the data contiguous floats, so an input of any shape is read as one flat run.
    const auto n = static_cast<std::size_t>(x.size());
    // One row a point: 4 points with 3 channels give 12 floats, and point 2 writes from offset 6.
    py::array_t<float> out(std::vector<py::ssize_t>{static_cast<py::ssize_t>(n), channels});
    float* o = out.mutable_data();
    for (std::size_t k = 0; k < n; ++k)
        point(x.data()[k], y.data()[k], z.data()[k], o + k * static_cast<std::size_t>(channels));
    return out;
}

void Put(float* o, Text3DRGB c)
{
    o[0] = c.r;
    o[1] = c.g;
    o[2] = c.b;
}

// Picks the function by kind and reads parameters in stages, each branch returning before the keys
// that its kind does not have are looked up. Moving a read above an earlier branch would make that
// kind fail with a KeyError.
py::array_t<float> Texture(const std::string& kind, const py::dict& p, const Floats& x,
                           const Floats& y, const Floats& z)
{
    if (kind == "gnoise" || kind == "normalize_gnoise") {
        const int d = I(p, "dimension");
        const bool normalize = kind == "normalize_gnoise";
        return Each(x, y, z, 1, [&](float a, float b, float c, float* o) {
            *o = normalize ? NormalizeGNoise(d, a, b, c) : GNoise(d, a, b, c);
        });
    }
    if (kind == "chessboard") {
        // Read once before the loop, so the points cost no dictionary lookups.
        const float sx = F(p, "tile_size_x"), sy = F(p, "tile_size_y"), ex = F(p, "edge_size_x"),
                    ey = F(p, "edge_size_y"), shift = F(p, "row_shift"), blur = F(p, "blur");
        const Text3DRGB edge = C(p, "edge_color"), t1 = C(p, "tile_color1"),
                        t2 = C(p, "tile_color2"), t3 = C(p, "tile_color3"),
                        t4 = C(p, "tile_color4");
        const float p1 = F(p, "tile_position1"), p2 = F(p, "tile_position2"),
                    p3 = F(p, "tile_position3"), p4 = F(p, "tile_position4");
        // The pattern takes only two coordinates, so the third is left unnamed; z must still be
        // passed, because Each reads it for every point.
        return Each(x, y, z, 3, [&](float a, float b, float, float* o) {
            Put(o, Chessboard(a, b, sx, sy, ex, ey, shift, blur, edge, t1, p1, t2, p2, t3, p3, t4,
                              p4));
        });
    }
    // The remaining kinds all have these four keys.
    const int d = I(p, "dimension");
    const float oct = F(p, "octaves"), lac = F(p, "lacunarity"), gain = F(p, "gain");
    if (kind == "fbm" || kind == "turbulence") {
        const bool turbulence = kind == "turbulence";
        return Each(x, y, z, 1, [&](float a, float b, float c, float* o) {
            *o = turbulence ? Turbulence(d, a, b, c, oct, lac, gain)
                            : Fbm(d, a, b, c, oct, lac, gain);
        });
    }
    // Kept as an int because the functions differ: Rock and MarbleShader take it narrowed to
    // unsigned char, the vein functions as it is.
    const int turbulence = I(p, "turbulence");
    const float fade = F(p, "fade_size");
    if (kind == "rock") {
        const Text3DRGB c0 = C(p, "color0"), c1 = C(p, "color1");
        return Each(x, y, z, 3, [&](float a, float b, float c, float* o) {
            Put(o, Rock(d, a, b, c, static_cast<unsigned char>(turbulence), oct, lac, gain, fade,
                        c0, c1));
        });
    }
    // Five colours with their positions, from the keys color0 to color4 and position0 to
    // position4. Rock, which has two colours and no positions, has already returned.
    Text3DRGB k[5];
    float at[5];
    for (int i = 0; i < 5; ++i) {
        k[i] = C(p, "color" + std::to_string(i));
        at[i] = F(p, "position" + std::to_string(i));
    }
    if (kind == "marble") {
        return Each(x, y, z, 3, [&](float a, float b, float c, float* o) {
            Put(o, MarbleShader(d, a, b, c, static_cast<unsigned char>(turbulence), oct, lac, gain,
                                fade, k[0], at[0], k[1], at[1], k[2], at[2], k[3], at[3], k[4],
                                at[4]));
        });
    }
    if (kind == "vein" || kind == "vein_alternate") {
        // Both functions have the same signature, so one pointer serves and the choice is made
        // once, not for each point.
        const auto vein = kind == "vein_alternate" ? VeinAlternateColorPattern : VeinPattern;
        const auto direction = static_cast<QORDirectionText3D>(I(p, "direction"));
        const float weight = F(p, "noise_weight");
        return Each(x, y, z, 3, [&](float a, float b, float c, float* o) {
            Put(o, vein(d, direction, a, b, c, turbulence, weight, oct, lac, gain, fade, k[0],
                        at[0], k[1], at[1], k[2], at[2], k[3], at[3], k[4], at[4]));
        });
    }
    // Becomes a ValueError in Python. An unknown kind gets here only if the parameters read above
    // are present; otherwise the KeyError comes first.
    throw py::value_error("unknown texture " + kind);
}

} // namespace

// The name must equal the built module's file name, since Python looks for the init function by
// it.
PYBIND11_MODULE(_qormox_reference, m)
{
    m.def("texture", &Texture, py::arg("kind"), py::arg("params"), py::arg("x"), py::arg("y"),
          py::arg("z"));
}
