// The library's parameter structures built from a texture's keyword values,
// written once for every source of them: the dict of checked values of an
// array call, or the values a single call reads straight from its keywords.
// A source provides Scalar(source, key), Integer(source, key) and
// Color(source, key).
#pragma once

#include <string>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"

namespace qormox {

// The calls on p are resolved when the template is instantiated, so a source's Scalar, Integer and
// Color must be declared before this header or live in the namespace of the source's type.
template <typename Source> QORFractalParameters Fractal(const Source& p)
{
    // The values fill the structure by position, so the order of the keywords here must follow the
    // order of its members.
    return {Integer(p, "dimension"), Scalar(p, "octaves"), Scalar(p, "lacunarity"),
            Scalar(p, "gain")};
}

// Writes exactly five entries, so `keys` must have room for five.
template <typename Source> void Keys(const Source& p, ColorCursor* keys)
{
    static const char* const colors[] = {"color0", "color1", "color2", "color3", "color4"};
    static const char* const positions[] = {"position0", "position1", "position2", "position3",
                                            "position4"};
    // Colour and position are paired by index: k = 2 joins color2 with position2.
    for (int k = 0; k < 5; ++k)
        keys[k] = {Color(p, colors[k]), Scalar(p, positions[k])};
}

template <typename Source> QORMarbleParameters Marble(const Source& p)
{
    // The cast keeps the low eight bits (256 would become 0), so a source has to deliver 0 to 255.
    // The keys start zeroed and are filled by Keys below.
    QORMarbleParameters m{Fractal(p),
                          static_cast<unsigned char>(Integer(p, "turbulence")),
                          Scalar(p, "fade_size"),
                          {}};
    Keys(p, m.keys);
    return m;
}

template <typename Source> QORRockParameters Rock(const Source& p)
{
    return {Fractal(p), static_cast<unsigned char>(Integer(p, "turbulence")),
            Scalar(p, "fade_size"), Color(p, "color0"), Color(p, "color1")};
}

template <typename Source> QORVeinParameters Vein(const Source& p)
{
    // Unlike in Marble, the turbulence stays an integer here, and the direction is cast to the
    // enumeration without a range check.
    QORVeinParameters v{Fractal(p),
                        static_cast<QORDirectionText3D>(Integer(p, "direction")),
                        Integer(p, "turbulence"),
                        Scalar(p, "noise_weight"),
                        Scalar(p, "fade_size"),
                        {}};
    Keys(p, v.keys);
    return v;
}

template <typename Source> QORChessboardParameters Tiles(const Source& p)
{
    static const char* const colors[] = {"tile_color1", "tile_color2", "tile_color3",
                                         "tile_color4"};
    static const char* const positions[] = {"tile_position1", "tile_position2", "tile_position3",
                                            "tile_position4"};
    QORChessboardParameters t{Scalar(p, "tile_size_x"), Scalar(p, "tile_size_y"),
                              Scalar(p, "edge_size_x"), Scalar(p, "edge_size_y"),
                              Scalar(p, "row_shift"),   Scalar(p, "blur"),
                              Color(p, "edge_color"),   {}};
    // The keywords count from 1 and the array from 0: k = 0 reads tile_color1 and tile_position1.
    for (int k = 0; k < 4; ++k)
        t.tiles[k] = {Color(p, colors[k]), Scalar(p, positions[k])};
    return t;
}

} // namespace qormox
