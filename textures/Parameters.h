// The library's parameter structures from the values of a texture's options:
// the one place where an option becomes an argument of a library call.
//
// A source of values is anything that answers Scalar(name), Integer(name)
// and Color(name) by option name ("fade-size", "color0"): Values does, and a
// front end's own store of values may (for its single-point calls, say), so
// that every call of the library is fed by the same reading.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "shaders/QORMoxBatch.h"

namespace moxpreview {

// The five (colour, position) keys color0/position0 .. color4/position4.
template <class V> std::array<ColorCursor, 5> KeysOf(const V& v)
{
    std::array<ColorCursor, 5> keys{};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string n = std::to_string(k);
        keys[k] = {v.Color("color" + n), v.Scalar("position" + n)};
    }
    return keys;
}

// The same keys written into a parameter structure's five.
template <class V> void ReadKeys(const V& v, ColorCursor (&into)[5])
{
    const auto keys = KeysOf(v);
    std::copy(keys.begin(), keys.end(), into);
}

// The noise arguments of the fractal textures.
template <class V> QORFractalParameters FractalOf(const V& v)
{
    return {v.Integer("dimension"), v.Scalar("octaves"), v.Scalar("lacunarity"), v.Scalar("gain")};
}

template <class V> QORMarbleParameters MarbleOf(const V& v)
{
    QORMarbleParameters p{FractalOf(v),
                          static_cast<unsigned char>(v.Integer("turbulence")),
                          v.Scalar("fade-size"),
                          {}};
    ReadKeys(v, p.keys);
    return p;
}

template <class V> QORRockParameters RockOf(const V& v)
{
    return {FractalOf(v), static_cast<unsigned char>(v.Integer("turbulence")),
            v.Scalar("fade-size"), v.Color("color0"), v.Color("color1")};
}

// Both vein textures take the same parameters.
template <class V> QORVeinParameters VeinOf(const V& v)
{
    QORVeinParameters p{FractalOf(v),
                        static_cast<QORDirectionText3D>(v.Integer("direction")),
                        v.Integer("turbulence"),
                        v.Scalar("noise-weight"),
                        v.Scalar("fade-size"),
                        {}};
    ReadKeys(v, p.keys);
    return p;
}

template <class V> QORChessboardParameters ChessboardOf(const V& v)
{
    QORChessboardParameters p{v.Scalar("tile-size-x"), v.Scalar("tile-size-y"),
                              v.Scalar("edge-size-x"), v.Scalar("edge-size-y"),
                              v.Scalar("row-shift"),   v.Scalar("blur"),
                              v.Color("edge-color"),   {}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        p.tiles[k] = {v.Color("tile-color" + n), v.Scalar("tile-position" + n)};
    }
    return p;
}

} // namespace moxpreview
