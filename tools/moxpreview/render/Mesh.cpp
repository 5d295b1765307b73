/*
 * Turns OBJ text into a triangle mesh and finds the nearest triangle a ray hits. ReadMesh loads a
 * file and passes its text to ParseMesh, where Scan checks the statements before tinyobjloader
 * reads them. ParseMesh then checks the indices, cuts the faces into triangles and brings them to
 * a common size and orientation. The Mesh constructor builds a tree of boxes over them, reordering
 * them so that each node covers one contiguous range, and Intersect walks that tree without
 * changing it. Bad input comes back as a message in place of the mesh.
 */
#include "moxpreview/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <tiny_obj_loader.h>

#include "textures/ValueText.h"

namespace moxpreview {
namespace {

// A node with this many triangles or fewer stays a leaf; five are split into two and three.
constexpr int kLeafTriangles = 4;
// Digits an index may have: tinyobjloader reads indices with atoi, which
// must not see a number beyond int.
constexpr std::size_t kMaxIndexDigits = 9;
constexpr std::size_t kMaxExponentDigits = 4;

double Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
Vec3 Centroid(const Mesh::Triangle& t)
{
    return {(t.a.x + t.b.x + t.c.x) / 3.0, (t.a.y + t.b.y + t.c.y) / 3.0,
            (t.a.z + t.b.z + t.c.z) / 3.0};
}

// The slab test of a ray against a box; true when it enters before `far`.
bool HitsBox(const Vec3& low, const Vec3& high, const Vec3& origin, const Vec3& inverse, double far)
{
    // Starting at 0 rejects boxes behind the origin: one spanning -3 to -1 along the ray leaves at
    // -1, before it enters.
    double enter = 0.0, leave = far;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = Axis(origin, axis), d = Axis(inverse, axis);
        double t0 = (Axis(low, axis) - o) * d, t1 = (Axis(high, axis) - o) * d;
        // A negative direction meets the high plane first, so the two distances are put in order.
        if (t0 > t1) std::swap(t0, t1);
        // NaN (0 * inf, a ray along a face) keeps the bound as it was.
        enter = t0 > enter ? t0 : enter;
        leave = t1 < leave ? t1 : leave;
        // Equality still counts as a hit, since a triangle lying flat in an axis plane has a box
        // of no thickness.
        if (enter > leave) return false;
    }
    return true;
}

// The OBJ statements tinyobjloader does not check enough (it reads a
// number it cannot read as 0): every vertex's and normal's numbers, every
// face's index syntax, and the line of every face, in order.
struct Statements {
    // ParseMesh looks these up by a running face count, so they must stand in the order in which
    // the loader returns the faces.
    std::vector<int> faceLines; // faces of three corners or more
    std::string error;
};

// An optional minus and one to nine digits, not all zero: "-12" passes, "-", "+3" and "000" do
// not. The length and digit tests come before stoi, which would otherwise throw on text that is no
// number or too large.
bool IsIndex(const std::string& text)
{
    const std::size_t digits = text.size() - (text.size() > 0 && text[0] == '-' ? 1 : 0);
    return digits >= 1 && digits <= kMaxIndexDigits &&
           std::all_of(text.end() - static_cast<std::ptrdiff_t>(digits), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoi(text) != 0;
}

// A coordinate: a finite number as the tool reads numbers, with at most
// kMaxExponentDigits digits of exponent (tinyobjloader sums the exponent in
// an int).
bool IsCoordinate(const std::string& text)
{
    // The digits are counted, not the value: "1e-0003" has four after its sign and passes on to
    // ReadScalar, "1e00001" has five and is refused.
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos) {
        std::size_t digits = text.size() - e - 1;
        if (digits > 0 && (text[e + 1] == '-' || text[e + 1] == '+')) --digits;
        if (digits > kMaxExponentDigits) return false;
    }
    return static_cast<bool>(ReadScalar(text));
}

// A face corner: "v", "v/t", "v//n" or "v/t/n", each a non-zero index.
bool IsCorner(const std::string& corner)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(corner);
    while (std::getline(in, part, '/'))
        parts.push_back(part);
    // getline yields no empty last part, so "1/" would read as a plain "1". The added empty part
    // makes IsIndex refuse it, as it does for "1//".
    if (!corner.empty() && corner.back() == '/') parts.push_back("");
    if (parts.empty() || parts.size() > 3 || !IsIndex(parts[0])) return false;
    if (parts.size() == 2) return IsIndex(parts[1]);
    // Only the middle of three parts may be empty, as in "1//3".
    return parts.size() == 1 || ((parts[1].empty() || IsIndex(parts[1])) && IsIndex(parts[2]));
}

// Stops at the first bad statement and names its line. The faces' upper bounds are not checked
// here, because the number of vertices is known only after the loader has run; ParseMesh does
// that.
Statements Scan(const std::string& text, const std::string& name)
{
    Statements s;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (keyword == "v" || keyword == "vn") {
            // x y z, with w or r g b after them for a vertex.
            std::size_t count = 0;
            for (std::string word; words >> word; ++count)
                if (!IsCoordinate(word)) {
                    s.error = where + "'" + word + "' is not a finite number";
                    return s;
                }
            const bool vertex = keyword == "v";
            // Five numbers are refused because they fit neither a position with w nor one with a
            // colour.
            if (count < 3 || count > (vertex ? 7u : 3u) || (vertex && count == 5)) {
                s.error = where + (vertex ? "a vertex is x y z, x y z w or x y z r g b"
                                          : "a normal is x y z");
                return s;
            }
            continue;
        }
        // Blank lines, comments and other statements are left to the loader, but they still count
        // towards the line number.
        if (keyword != "f") continue;
        int corners = 0;
        for (std::string corner; words >> corner; ++corners)
            if (!IsCorner(corner)) {
                s.error = where + "'" + corner +
                          "' is not a face corner (v, v/t, v//n or v/t/n, each a non-zero index "
                          "of at most " +
                          std::to_string(kMaxIndexDigits) + " digits)";
                return s;
            }
        if (corners < 3) {
            s.error = where + "a face needs three corners or more";
            return s;
        }
        s.faceLines.push_back(number);
    }
    return s;
}

// tinyobjloader's message "... (line 12.)" as "NAME:12: ...".
std::string LoaderMessage(const std::string& name, std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.pop_back();
    const std::size_t at = message.find("line ");
    if (at == std::string::npos) return name + ": " + message;
    std::string number;
    for (std::size_t k = at + 5; k < message.size() && message[k] >= '0' && message[k] <= '9'; ++k)
        number += message[k];
    std::string what = message.substr(0, at);
    while (!what.empty() && (what.back() == ' ' || what.back() == '(' || what.back() == '.'))
        what.pop_back();
    return name + ":" + number + ": " + what;
}

} // namespace

// An empty list builds no nodes, which Intersect takes as a mesh that nothing hits.
Mesh::Mesh(std::vector<Triangle> triangles) : triangles_(std::move(triangles))
{
    if (!triangles_.empty()) Build(0, static_cast<int>(triangles_.size()));
}

// Builds the node for triangles first to first + count - 1 and, below it, its whole subtree, then
// returns the node's index. A node is appended before its children, so the root is node 0.
int Mesh::Build(int first, int count)
{
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    // The box starts inside out, so the first point sets both of its corners.
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    // A second box holds the centroids alone: it chooses the split axis, while the box of the
    // corners is what rays are tested against.
    Vec3 cLow = low, cHigh = high;
    const auto grow = [](Vec3& lo, Vec3& hi, const Vec3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    for (int i = first; i < first + count; ++i) {
        const Triangle& t = triangles_[static_cast<std::size_t>(i)];
        for (const Vec3* p : {&t.a, &t.b, &t.c})
            grow(low, high, *p);
        grow(cLow, cHigh, Centroid(t));
    }
    // Every node starts as a leaf; a split below turns it into an inner node.
    nodes_[static_cast<std::size_t>(index)] = {low, high, first, count, -1};
    if (count <= kLeafTriangles) return index;
    // Split at the median centroid along the widest axis.
    const Vec3 extent = Sub(cHigh, cLow);
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0
                     : extent.y >= extent.z                       ? 1
                                                                  : 2;
    const auto begin = triangles_.begin() + first;
    // Splitting by count leaves neither side empty even when all centroids coincide, so the
    // recursion always ends.
    const int half = count / 2;
    // Only this node's own range is reordered, so the ranges of nodes built earlier still hold the
    // same triangles.
    std::nth_element(begin, begin + half, begin + count,
                     [axis](const Triangle& a, const Triangle& b) {
                         return Axis(Centroid(a), axis) < Axis(Centroid(b), axis);
                     });
    // The left half must be built first: its root then lands at index + 1, which Intersect relies
    // on, and only the right child's index needs storing.
    Build(first, half);
    const int right = Build(first + half, count - half);
    // A count of 0 marks an inner node. The node is looked up by index again because the recursive
    // calls grow nodes_ and may move its elements.
    nodes_[static_cast<std::size_t>(index)].count = 0;
    nodes_[static_cast<std::size_t>(index)].right = right;
    return index;
}

// Fills hit only when it returns true. The distance is in multiples of the direction's length, so
// a direction need not be of unit length.
bool Mesh::Intersect(const Vec3& origin, const Vec3& direction, RayHit& hit) const
{
    if (nodes_.empty()) return false;
    // A zero component becomes an infinity, which the slab test copes with.
    const Vec3 inverse{1.0 / direction.x, 1.0 / direction.y, 1.0 / direction.z};
    double nearest = HUGE_VAL;
    bool found = false;
    std::array<int, 64> stack{};
    std::size_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
        // The nearest hit so far is the far limit, so boxes that begin beyond it are skipped with
        // all they hold.
        if (!HitsBox(node.low, node.high, origin, inverse, nearest)) continue;
        if (node.count == 0) {
            // Both children; the depth of a median split stays far below 64.
            stack[depth++] = node.right;
            // The left child directly follows its parent in nodes_; pushed last, it is visited
            // first.
            stack[depth++] = static_cast<int>(&node - nodes_.data()) + 1;
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            // Moeller and Trumbore.
            const Triangle& tri = triangles_[static_cast<std::size_t>(i)];
            const Vec3 e1 = Sub(tri.b, tri.a), e2 = Sub(tri.c, tri.a);
            const Vec3 p = Cross(direction, e2);
            const double det = Dot(e1, p);
            // Zero means that the ray runs parallel to the triangle or that the triangle has no
            // area. Either sign is accepted, so triangles are hit from both sides.
            if (det == 0.0 || !std::isfinite(det)) continue;
            const Vec3 s = Sub(origin, tri.a);
            const double u = Dot(s, p) / det;
            // Written as a negated range so that a NaN is rejected too.
            if (!(u >= 0.0 && u <= 1.0)) continue;
            const Vec3 q = Cross(s, e1);
            const double v = Dot(direction, q) / det;
            if (!(v >= 0.0 && u + v <= 1.0)) continue;
            const double t = Dot(e2, q) / det;
            // The small lower limit keeps a ray that starts on a surface from hitting it at its
            // own origin. At equal distances the triangle found first stays.
            if (!(t > 1e-9 && t < nearest)) continue;
            nearest = t;
            found = true;
            // The weights of corners a, b and c are w, u and v and sum to 1: u = 0.25 and v = 0.5
            // leave 0.25 for a. The blended normal is not brought to unit length.
            const double w = 1.0 - u - v;
            hit = {t,
                   {w * tri.na.x + u * tri.nb.x + v * tri.nc.x,
                    w * tri.na.y + u * tri.nb.y + v * tri.nc.y,
                    w * tri.na.z + u * tri.nb.z + v * tri.nc.z}};
        }
    }
    return found;
}

std::variant<std::shared_ptr<const Mesh>, std::string> ParseMesh(const std::string& text,
                                                                 const std::string& name)
{
    const Statements statements = Scan(text, name);
    if (!statements.error.empty()) return statements.error;
    tinyobj::ObjReaderConfig config;
    config.triangulate = false; // fanned here, once every index is checked
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // From the text: an mtllib line reads no other file.
    if (!reader.ParseFromString(text, "", config)) return LoaderMessage(name, reader.Error());
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const auto vertices = static_cast<long>(attrib.vertices.size() / 3);
    const auto normals = static_cast<long>(attrib.normals.size() / 3);
    // The three numbers of point `index` in a flat list.
    const auto at = [](const std::vector<tinyobj::real_t>& list, int index) {
        const auto k = static_cast<std::size_t>(index) * 3;
        return Vec3{static_cast<double>(list[k]), static_cast<double>(list[k + 1]),
                    static_cast<double>(list[k + 2])};
    };
    // The faces in the order of the file, fanned from their first corner.
    std::vector<Mesh::Triangle> triangles;
    // Counts faces across all shapes, while first below restarts for each shape, whose index list
    // is its own.
    std::size_t face = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        std::size_t first = 0;
        for (const auto count : shape.mesh.num_face_vertices) {
            const int line = face < statements.faceLines.size() ? statements.faceLines[face] : 0;
            ++face;
            std::vector<Vec3> points, norms;
            for (std::size_t k = 0; k < count; ++k) {
                const tinyobj::index_t& index = shape.mesh.indices[first + k];
                // Relative indices (-1: the last so far) that reach before
                // the first are below 0; -1 is also "no normal".
                const std::string names = name + ":" + std::to_string(line) + ": the face names ";
                if (index.vertex_index < 0) return names + "a vertex before the first";
                // The loader's indices count from 0 and the file's from 1: with 8 vertices, index
                // 8 is refused and reported as vertex 9.
                if (index.vertex_index >= vertices)
                    return names + "vertex " + std::to_string(index.vertex_index + 1) +
                           ", but the file has " + std::to_string(vertices);
                if (index.normal_index < -1) return names + "a normal before the first";
                if (index.normal_index >= normals)
                    return names + "normal " + std::to_string(index.normal_index + 1) +
                           ", but the file has " + std::to_string(normals);
                points.push_back(at(attrib.vertices, index.vertex_index));
                if (index.normal_index >= 0)
                    norms.push_back(at(attrib.normals, index.normal_index));
            }
            first += count;
            // A face of n corners gives n - 2 triangles: five corners give 0 1 2, 0 2 3 and 0 3 4.
            for (std::size_t k = 1; k + 1 < points.size(); ++k) {
                Mesh::Triangle t{points[0], points[k], points[k + 1], {}, {}, {}};
                // The file's normals count only if every corner names one. Otherwise the triangle
                // gets its flat normal, whose side follows the order of the corners.
                if (norms.size() == points.size()) {
                    t.na = norms[0];
                    t.nb = norms[k];
                    t.nc = norms[k + 1];
                } else {
                    t.na = t.nb = t.nc = Cross(Sub(t.b, t.a), Sub(t.c, t.a));
                }
                triangles.push_back(t);
            }
        }
    }
    if (triangles.empty()) return name + ": no faces";

    // Centred on the box, its half diagonal 1, and turned from y up to z up.
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Mesh::Triangle& t : triangles)
        for (const Vec3* p : {&t.a, &t.b, &t.c}) {
            low = {std::min(low.x, p->x), std::min(low.y, p->y), std::min(low.z, p->z)};
            high = {std::max(high.x, p->x), std::max(high.y, p->y), std::max(high.z, p->z)};
        }
    const Vec3 centre{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (low.z + high.z) / 2.0};
    const Vec3 half = Sub(high, centre);
    // A box of 2 by 2 by 2 has the half diagonal (1, 1, 1) and so the radius 1.732; dividing by it
    // puts every point within distance 1 of the origin.
    const double radius = std::sqrt(Dot(half, half));
    // A mesh shrunk to one point would otherwise divide by zero in place.
    if (!(radius > 0.0 && std::isfinite(radius))) return name + ": the mesh has no extent";
    const auto place = [&](const Vec3& p) {
        const Vec3 d = Sub(p, centre);
        // The up direction (0, 1, 0) becomes (0, 0, 1). This is a rotation and not a mirroring, so
        // the corners keep their winding.
        return Vec3{d.x / radius, -d.z / radius, d.y / radius};
    };
    // Normals are directions: they turn with the mesh but are neither shifted nor scaled.
    const auto turn = [](const Vec3& n) { return Vec3{n.x, -n.z, n.y}; };
    for (Mesh::Triangle& t : triangles)
        t = {place(t.a), place(t.b), place(t.c), turn(t.na), turn(t.nb), turn(t.nc)};
    return std::make_shared<const Mesh>(std::move(triangles));
}

std::variant<std::shared_ptr<const Mesh>, std::string> ReadMesh(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read " + path + ": " + std::strerror(errno);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) return "cannot read " + path + ": " + std::strerror(errno);
    // The path doubles as the name that opens each message, as in "PATH:12: ...".
    return ParseMesh(text, path);
}

} // namespace moxpreview
