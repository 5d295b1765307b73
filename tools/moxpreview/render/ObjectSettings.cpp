/*
 * Classifies a texture by what its bound call offers, and maps fixed names to shapes.
 */
#include "moxpreview/render/ObjectSettings.h"

namespace moxpreview {

bool IsSolidTexture(const TextureSpec& texture)
{
    // The window is only tested for being set, never called here.
    return static_cast<bool>(Bind(texture, DefaultValues(texture)).window);
}

std::optional<ObjectShape> ObjectShapeOfName(const std::string& name)
{
    if (name == "sphere") return ObjectShape::Sphere;
    if (name == "cube") return ObjectShape::Cube;
    if (name == "cylinder") return ObjectShape::Cylinder;
    if (name == "torus") return ObjectShape::Torus;
    if (name == "plane") return ObjectShape::Plane;
    // Matching is exact, case included; "mesh" also ends here, despite ObjectShape::Mesh.
    return std::nullopt;
}

} // namespace moxpreview
