// A triangle mesh read from a Wavefront OBJ file (with Debian's
// tinyobjloader), placed in the object frame of Objects.h, and the ray test
// against it through a bounding volume hierarchy.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "moxpreview/render/Vec3.h"

namespace moxpreview {

struct RayHit {
    double t;
    Vec3 normal; // not normalised
};

class Mesh {
public:
    struct Triangle {
        Vec3 a, b, c;    // the corners
        Vec3 na, nb, nc; // the normals at the corners
    };
    explicit Mesh(std::vector<Triangle> triangles);
    std::size_t Triangles() const { return triangles_.size(); }
    // The nearest hit beyond t = 1e-9 along origin + t direction, if any:
    // the normal interpolated from the corners'.
    bool Intersect(const Vec3& origin, const Vec3& direction, RayHit& hit) const;

private:
    struct Node {
        Vec3 low, high;
        int first, count; // a leaf: triangles first .. first + count - 1
        int right;        // an inner node: its second child (the first follows it)
    };
    int Build(int first, int count);
    std::vector<Triangle> triangles_;
    std::vector<Node> nodes_;
};

// The mesh of an OBJ file: polygons fanned into triangles, y up in the file
// (the format's habit) turned to z up, centred on its bounding box and
// scaled so that the box's half diagonal is 1. The file's normals are used
// where every corner of a face has one, the face's own otherwise. A file
// that cannot be read, or does not hold a usable mesh, gives the message
// "FILE:LINE: what" (or "FILE: what" when no line is to blame).
std::variant<std::shared_ptr<const Mesh>, std::string> ReadMesh(const std::string& path);
// The same for the text of a file named `name`.
std::variant<std::shared_ptr<const Mesh>, std::string> ParseMesh(const std::string& text,
                                                                 const std::string& name);

} // namespace moxpreview
