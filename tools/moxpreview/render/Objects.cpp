#include "moxpreview/render/Objects.h"

#include <algorithm>
#include <cmath>

#include "moxpreview/render/ParallelFor.h"
#include "moxpreview/render/Views.h"

namespace moxpreview {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The camera's vertical field of view.
constexpr double kFieldOfView = 40.0;
// The sizes of the objects in their frame: each fits in the unit sphere,
// or nearly (the plane's corners reach sqrt 2).
constexpr double kCubeHalf = 0.62;
constexpr double kCylinderRadius = 0.75;
constexpr double kCylinderHalf = 0.75;
constexpr double kTorusMajor = 0.68;
constexpr double kTorusMinor = 0.32;
// Sphere tracing of the torus: steps at most, and the distance that is a hit.
constexpr int kTorusSteps = 256;
constexpr double kTorusEpsilon = 1e-9;
// The rotated grid of the rays in a pixel.
constexpr double kSampleOffsets[kObjectSamples][2] = {
    {0.375, 0.125}, {0.875, 0.375}, {0.125, 0.625}, {0.625, 0.875}};

double Radians(double degrees) { return degrees * (kPi / 180.0); }

// The unit vector `azimuth` degrees about z from +x, `elevation` above.
Vec3 Direction(double azimuth, double elevation)
{
    const double a = Radians(azimuth), e = Radians(elevation);
    return {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
}

struct Camera {
    Vec3 position, forward, right, up;
    double tanHalf;
};

Camera CameraOf(const ObjectSettings& s)
{
    Camera c;
    c.position = Scale(Direction(s.viewAzimuth, s.viewElevation), s.viewDistance);
    c.forward = Scale(Direction(s.viewAzimuth, s.viewElevation), -1.0);
    // From the azimuth alone, so that a view straight down has one too.
    const double a = Radians(s.viewAzimuth);
    c.right = {-std::sin(a), std::cos(a), 0.0};
    c.up = Cross(c.right, c.forward);
    c.tanHalf = std::tan(Radians(kFieldOfView / 2.0));
    return c;
}

// The two roots t0 <= t1 of a t^2 + 2 b t + c, a > 0, if real.
bool Roots(double a, double b, double c, double& t0, double& t1)
{
    const double d = b * b - a * c;
    if (!(d >= 0.0) || a == 0.0) return false;
    const double s = std::sqrt(d);
    t0 = (-b - s) / a;
    t1 = (-b + s) / a;
    return true;
}

struct Hit {
    double t = HUGE_VAL;
    Vec3 normal{};
};

void Keep(Hit& best, double t, const Vec3& normal)
{
    if (t > 1e-9 && t < best.t) best = {t, normal};
}

// Every shape gives its normal of length 1; the sphere's is the point
// itself, and only the torus and the mesh pay for a square root.
Hit Sphere(const Vec3& o, const Vec3& d)
{
    // The far root only when the near one lies behind the camera.
    Hit hit;
    const double a = Dot(d, d), b = Dot(o, d), c = Dot(o, o) - 1.0;
    const double discriminant = b * b - a * c;
    if (!(discriminant >= 0.0)) return hit;
    const double root = std::sqrt(discriminant);
    double t = (-b - root) / a;
    if (!(t > 1e-9)) t = (-b + root) / a;
    Keep(hit, t, Add(o, Scale(d, t)));
    return hit;
}

Hit Cube(const Vec3& o, const Vec3& d)
{
    Hit hit;
    const double origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    for (int axis = 0; axis < 3; ++axis)
        for (double side : {-1.0, 1.0}) {
            if (dir[axis] == 0.0) continue;
            const double t = (side * kCubeHalf - origin[axis]) / dir[axis];
            const Vec3 p = Add(o, Scale(d, t));
            const double at[3] = {p.x, p.y, p.z};
            bool inside = true;
            for (int other = 0; other < 3; ++other)
                if (other != axis && !(std::fabs(at[other]) <= kCubeHalf)) inside = false;
            if (!inside) continue;
            Vec3 normal{0.0, 0.0, 0.0};
            (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side;
            Keep(hit, t, normal);
        }
    return hit;
}

Hit Cylinder(const Vec3& o, const Vec3& d)
{
    Hit hit;
    double t0, t1;
    if (Roots(d.x * d.x + d.y * d.y, o.x * d.x + o.y * d.y,
              o.x * o.x + o.y * o.y - kCylinderRadius * kCylinderRadius, t0, t1))
        for (double t : {t0, t1}) {
            const Vec3 p = Add(o, Scale(d, t));
            if (std::fabs(p.z) <= kCylinderHalf)
                Keep(hit, t, {p.x * (1.0 / kCylinderRadius), p.y * (1.0 / kCylinderRadius), 0.0});
        }
    if (d.z != 0.0)
        for (double side : {-1.0, 1.0}) {
            const double t = (side * kCylinderHalf - o.z) / d.z;
            const Vec3 p = Add(o, Scale(d, t));
            if (p.x * p.x + p.y * p.y <= kCylinderRadius * kCylinderRadius)
                Keep(hit, t, {0.0, 0.0, side});
        }
    return hit;
}

double TorusDistance(const Vec3& p)
{
    const double ring = std::sqrt(p.x * p.x + p.y * p.y) - kTorusMajor;
    return std::sqrt(ring * ring + p.z * p.z) - kTorusMinor;
}

Hit Torus(const Vec3& o, const Vec3& d)
{
    // Sphere tracing from where the ray enters the torus's bounding sphere:
    // each step moves as far as the nearest surface, never through it.
    Hit hit;
    const double bound = kTorusMajor + kTorusMinor;
    double t0, t1;
    if (!Roots(1.0, Dot(o, d), Dot(o, o) - bound * bound, t0, t1)) return hit;
    double t = std::max(t0, 0.0);
    for (int step = 0; step < kTorusSteps && t <= t1; ++step) {
        const Vec3 p = Add(o, Scale(d, t));
        const double distance = TorusDistance(p);
        if (distance < kTorusEpsilon) {
            const double ring = std::sqrt(p.x * p.x + p.y * p.y);
            const double s = ring > 0.0 ? kTorusMajor / ring : 0.0;
            Keep(hit, t, Normalised({p.x - p.x * s, p.y - p.y * s, p.z}));
            return hit;
        }
        t += distance;
    }
    return hit;
}

Hit Plane(const Vec3& o, const Vec3& d)
{
    Hit hit;
    if (d.z == 0.0) return hit;
    const double t = -o.z / d.z;
    const Vec3 p = Add(o, Scale(d, t));
    if (std::fabs(p.x) <= 1.0 && std::fabs(p.y) <= 1.0) Keep(hit, t, {0.0, 0.0, 1.0});
    return hit;
}

Hit Intersect(const ObjectScene& scene, const Vec3& o, const Vec3& d)
{
    switch (scene.settings.shape) {
    case ObjectShape::Sphere: return Sphere(o, d);
    case ObjectShape::Cube: return Cube(o, d);
    case ObjectShape::Cylinder: return Cylinder(o, d);
    case ObjectShape::Torus: return Torus(o, d);
    case ObjectShape::Plane: return Plane(o, d);
    case ObjectShape::Mesh: {
        Hit hit;
        RayHit mesh{};
        if (scene.mesh && scene.mesh->Intersect(o, d, mesh))
            hit = {mesh.t, Normalised(mesh.normal)};
        return hit;
    }
    }
    return {};
}

// The rays of a scene and what they meet, with everything that is the same
// for every ray worked out once.
class Tracer {
public:
    explicit Tracer(const ObjectScene& scene) : scene_(scene), camera_(CameraOf(scene.settings))
    {
        const double aspect = static_cast<double>(scene.width) / static_cast<double>(scene.height);
        // Screen x from -tan * aspect at the left edge to +tan * aspect at
        // the right, y from +tan at the top to -tan at the bottom.
        stepX_ = 2.0 * camera_.tanHalf * aspect / scene.width;
        startX_ = camera_.tanHalf * aspect;
        stepY_ = 2.0 * camera_.tanHalf / scene.height;
        startY_ = camera_.tanHalf;
        const Region& r = scene.region;
        const auto x0 = static_cast<double>(r.x0), y0 = static_cast<double>(r.y0);
        const auto x1 = static_cast<double>(r.x1), y1 = static_cast<double>(r.y1);
        centreX_ = (x0 + x1) / 2.0;
        centreY_ = (y0 + y1) / 2.0;
        halfX_ = (x1 - x0) / 2.0;
        halfY_ = (y1 - y0) / 2.0;
    }

    void TexturePointOf(const Vec3& p, float& x, float& y, float& z) const
    {
        x = static_cast<float>(centreX_ + p.x * halfX_);
        y = static_cast<float>(centreY_ + p.y * halfY_);
        z = static_cast<float>(static_cast<double>(scene_.z) + p.z * halfX_);
    }

    // The ray's direction is not normalised but for the torus, whose
    // sphere tracing steps by distances.
    SurfaceSample Trace(int column, int row, int sample) const
    {
        SurfaceSample s;
        const double* offset = kSampleOffsets[sample];
        const double sx = (column + offset[0]) * stepX_ - startX_;
        const double sy = startY_ - (row + offset[1]) * stepY_;
        Vec3 d = Add(camera_.forward, Add(Scale(camera_.right, sx), Scale(camera_.up, sy)));
        if (scene_.settings.shape == ObjectShape::Torus) d = Normalised(d);
        const Hit hit = Intersect(scene_, camera_.position, d);
        if (!(hit.t < HUGE_VAL)) return s;
        s.hit = true;
        s.point = Add(camera_.position, Scale(d, hit.t));
        // Two-sided: the normal faces the camera.
        s.normal = hit.normal;
        if (Dot(s.normal, d) > 0.0) s.normal = Scale(s.normal, -1.0);
        TexturePointOf(s.point, s.x, s.y, s.z);
        return s;
    }

private:
    const ObjectScene& scene_;
    Camera camera_;
    double stepX_, startX_, stepY_, startY_;
    double centreX_, centreY_, halfX_, halfY_;
};

// The slopes of the height along x, y and z of the texture, by central
// differences over one pixel of the region, at every point of `xs`...
std::vector<Vec3> Slopes(const ObjectScene& scene, const std::vector<float>& xs,
                         const std::vector<float>& ys, const std::vector<float>& zs)
{
    const std::size_t n = xs.size();
    const auto step = [](float a, float b, int pixels) {
        return static_cast<float>((static_cast<double>(b) - static_cast<double>(a)) / pixels);
    };
    const float dx = step(scene.region.x0, scene.region.x1, scene.width);
    const float dy = step(scene.region.y0, scene.region.y1, scene.height);
    const float steps[3] = {dx, dy, dx};
    // The six neighbours of every point in one call.
    std::vector<float> px, py, pz;
    px.reserve(6 * n);
    py.reserve(6 * n);
    pz.reserve(6 * n);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
            for (std::size_t k = 0; k < n; ++k) {
                const float e = sign * steps[axis];
                px.push_back(axis == 0 ? xs[k] + e : xs[k]);
                py.push_back(axis == 1 ? ys[k] + e : ys[k]);
                pz.push_back(axis == 2 ? zs[k] + e : zs[k]);
            }
    std::vector<Text3DRGB> h(6 * n);
    if (n > 0) scene.relief(px.data(), py.data(), pz.data(), static_cast<int>(6 * n), h.data());
    std::vector<Vec3> slopes(n);
    for (std::size_t k = 0; k < n; ++k) {
        double s[3];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float plus = h[(2 * axis) * n + k].r, minus = h[(2 * axis + 1) * n + k].r;
            s[axis] = static_cast<double>((plus - minus) / (steps[axis] + steps[axis]));
        }
        slopes[k] = {s[0], s[1], s[2]};
    }
    return slopes;
}

} // namespace

void TexturePoint(const ObjectScene& scene, const Vec3& p, float& x, float& y, float& z)
{
    Tracer(scene).TexturePointOf(p, x, y, z);
}

SurfaceSample TraceSample(const ObjectScene& scene, int column, int row, int sample)
{
    return Tracer(scene).Trace(column, row, sample);
}

std::optional<std::pair<double, double>> ProjectPoint(const ObjectScene& scene, const Vec3& point)
{
    const Camera camera = CameraOf(scene.settings);
    const Vec3 v = Add(point, Scale(camera.position, -1.0));
    const double depth = Dot(v, camera.forward);
    if (!(depth > 0.0)) return std::nullopt;
    const double aspect = static_cast<double>(scene.width) / static_cast<double>(scene.height);
    const double sx = Dot(v, camera.right) / depth / (camera.tanHalf * aspect);
    const double sy = Dot(v, camera.up) / depth / camera.tanHalf;
    return std::make_pair((sx + 1.0) / 2.0 * scene.width, (1.0 - sy) / 2.0 * scene.height);
}

ObjectScene MakeObjectScene(const RenderRequest& r, const Values& values, const Values* ramp,
                            std::shared_ptr<const Mesh> mesh)
{
    ObjectScene scene;
    scene.settings = r.object;
    scene.mesh = std::move(mesh);
    scene.width = r.width;
    scene.height = r.height;
    scene.region = values.GetRegion(kRegionOption);
    scene.z = FindOption(*r.texture, "z") != nullptr ? values.Scalar("z") : 0.0f;
    // The views recolour values in place: over a sampler that leaves its
    // output as it is, they apply to colours already made.
    const Sampler asIs = [](const float*, const float*, int, Text3DRGB*) {};
    const Sampler levels = r.levels ? Levels(asIs, r.levelsLow, r.levelsHigh) : Sampler();
    const Sampler recolour = ramp != nullptr ? ThroughRamp(asIs, *ramp) : Sampler();
    const BatchCall call = Bind(*r.texture, values);
    const SolidSampler solid = [call, levels](const float* x, const float* y, const float* z,
                                              int count, Text3DRGB* out) {
        if (call.channels == 3) {
            call.points(x, y, z, count, reinterpret_cast<float*>(out));
        } else {
            std::vector<float> grey(static_cast<std::size_t>(count));
            call.points(x, y, z, count, grey.data());
            std::transform(grey.begin(), grey.end(), out, [](float v) {
                return Text3DRGB{v, v, v};
            });
        }
        if (levels) levels(nullptr, nullptr, count, out);
    };
    if (r.object.bump != 0.0f) scene.relief = solid;
    scene.colour = solid;
    if (recolour)
        scene.colour = [solid, recolour](const float* x, const float* y, const float* z, int count,
                                         Text3DRGB* out) {
            solid(x, y, z, count, out);
            recolour(nullptr, nullptr, count, out);
        };
    return scene;
}

void RenderObjectRow(const ObjectScene& scene, int row, float* rgb, std::vector<Text3DRGB>* colours)
{
    const Tracer tracer(scene);
    const Vec3 light = Direction(scene.settings.lightAzimuth, scene.settings.lightElevation);
    const bool bump = static_cast<bool>(scene.relief);
    const auto diffuse = [&light](const Vec3& normal) {
        return static_cast<float>(kAmbient + (1.0 - kAmbient) * std::max(0.0, Dot(normal, light)));
    };
    // Each ray's shade (the background's: below 0), and the texture points
    // of those that meet the object, in order; with a bump, their normals.
    const auto n = static_cast<std::size_t>(scene.width) * kObjectSamples;
    std::vector<float> shades(n);
    std::vector<float> xs, ys, zs;
    std::vector<Vec3> normals;
    xs.reserve(n);
    ys.reserve(n);
    zs.reserve(n);
    for (int column = 0; column < scene.width; ++column)
        for (int s = 0; s < kObjectSamples; ++s) {
            const SurfaceSample sample = tracer.Trace(column, row, s);
            float& shade = shades[static_cast<std::size_t>(column * kObjectSamples + s)];
            shade = -1.0f;
            if (!sample.hit) continue;
            xs.push_back(sample.x);
            ys.push_back(sample.y);
            zs.push_back(sample.z);
            if (bump) {
                normals.push_back(sample.normal);
                shade = 0.0f; // lit once the slopes are known
            } else {
                shade = diffuse(sample.normal);
            }
        }
    // Every surface point of the row in one call of the texture.
    std::vector<Text3DRGB> texture(xs.size());
    if (!xs.empty())
        scene.colour(xs.data(), ys.data(), zs.data(), static_cast<int>(xs.size()), texture.data());
    if (bump) {
        // The slopes' part along the surface tilts the normal, as a normal
        // map's (-s dh/dx, -s dh/dy, 1) does the plane's.
        const std::vector<Vec3> slopes = Slopes(scene, xs, ys, zs);
        const auto strength = static_cast<double>(scene.settings.bump);
        std::size_t k = 0;
        for (float& shade : shades) {
            if (shade < 0.0f) continue;
            const Vec3& g = slopes[k];
            const Vec3& normal = normals[k++];
            const Vec3 along = Add(g, Scale(normal, -Dot(g, normal)));
            shade = diffuse(Normalised(Add(normal, Scale(along, -strength))));
        }
    }
    std::size_t next = 0;
    for (int column = 0; column < scene.width; ++column) {
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int s = 0; s < kObjectSamples; ++s) {
            const float shade = shades[static_cast<std::size_t>(column * kObjectSamples + s)];
            Text3DRGB c{kObjectBackground, kObjectBackground, kObjectBackground};
            if (shade >= 0.0f) {
                c = texture[next++];
                c = {c.r * shade, c.g * shade, c.b * shade};
            }
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
        for (int channel = 0; channel < 3; ++channel)
            rgb[3 * column + channel] = sum[channel] / static_cast<float>(kObjectSamples);
    }
    if (colours != nullptr) *colours = std::move(texture);
}

Image RenderObjectImage(const ObjectScene& scene, int threads, const ProgressFunction& progress)
{
    Image image;
    image.width = scene.width;
    image.height = scene.height;
    const std::size_t rowFloats = static_cast<std::size_t>(scene.width) * 3;
    image.rgb.assign(rowFloats * static_cast<std::size_t>(scene.height), 0.0f);
    ForEachInOrder<bool>(
        scene.height, threads, scene.height,
        [&](int row) {
            RenderObjectRow(scene, row,
                            image.rgb.data() + rowFloats * static_cast<std::size_t>(row));
            return true;
        },
        [&](int row, bool) {
            if (progress) progress(row + 1, scene.height);
            return true;
        });
    return image;
}

ObjectScene WhileRunning(ObjectScene scene, std::function<bool()> running)
{
    const auto stoppable = [running](SolidSampler solid) -> SolidSampler {
        if (!solid) return solid;
        return [solid, running](const float* x, const float* y, const float* z, int count,
                                Text3DRGB* out) {
            if (running()) return solid(x, y, z, count, out);
            std::fill(out, out + count, Text3DRGB{0.0f, 0.0f, 0.0f});
        };
    };
    scene.colour = stoppable(std::move(scene.colour));
    scene.relief = stoppable(std::move(scene.relief));
    return scene;
}

RowSource ObjectRows(const ObjectScene& scene)
{
    return {scene.width, scene.height,
            [scene](int row, float* rgb) { RenderObjectRow(scene, row, rgb); }};
}

} // namespace moxpreview
