// What a render of a texture on an object asks for: the object, the camera,
// the light and the bump. Parsed by the command line, drawn by Objects.cpp.
#pragma once

#include <optional>
#include <string>

#include "textures/Textures.h"

namespace moxpreview {

enum class ObjectShape { Sphere, Cube, Cylinder, Torus, Plane, Mesh };

struct ObjectSettings {
    ObjectShape shape = ObjectShape::Sphere;
    std::string meshFile; // ObjectShape::Mesh: the Wavefront OBJ file
    // The camera looks at the object's centre from `viewDistance` (in units
    // of the object's radius), `viewAzimuth` degrees about the vertical z
    // axis from +x towards +y and `viewElevation` degrees above the ground.
    double viewAzimuth = 30.0;
    double viewElevation = 25.0;
    double viewDistance = 3.2;
    // The direction the light comes from, in the same angles.
    double lightAzimuth = -60.0;
    double lightElevation = 45.0;
    // The normal tilted by the slopes of the texture's own height, as the
    // normal map's strength tilts it; 0: no bump.
    float bump = 0.0f;
};

// Whether the texture is a solid (or, as the chessboard, a pattern of x and
// y): one with a grid form; the ramp and the spline vary along x alone.
bool IsSolidTexture(const TextureSpec& texture);

// "sphere", "cube", "cylinder", "torus", "plane".
std::optional<ObjectShape> ObjectShapeOfName(const std::string& name);

} // namespace moxpreview
