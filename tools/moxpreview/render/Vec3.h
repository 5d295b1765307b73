// Points and directions of the object renders, in double.
#pragma once

#include <cmath>

namespace moxpreview {

struct Vec3 {
    double x, y, z;
};

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// `a` of length 1; the zero vector as it is.
inline Vec3 Normalised(const Vec3& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0.0 ? Scale(a, 1.0 / length) : a;
}

} // namespace moxpreview
