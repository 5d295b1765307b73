// A texture shown on an object, as a renderer shows a material: the solid
// texture evaluated at each visible surface point, in the object's own space
// (the object stays where it is and the camera moves, so the texture does not
// swim when the view turns), lit by a directional light and an ambient one,
// four rays a pixel, over a neutral background.
//
// The object sits in the texture's space: its centre at the region's centre
// and the height z, one unit of the object (its radius) spanning half the
// region's width along x and z and half its height along y. The plane object
// is the square of the region at height z, so seen from above it is the
// texture's flat image, lit.
//
// Each row is traced and shaded by one thread, and its texture points go to
// the texture in one batch call: the image is the same, bit for bit, for any
// thread count.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/render/Mesh.h"
#include "moxpreview/render/ObjectSettings.h"
#include "moxpreview/render/Render.h"
#include "textures/Textures.h"

namespace moxpreview {

// The colours at points of space (x[k], y[k], z[k]), k < count: the points
// form of the texture's batch call, a grey value as r = g = b.
using SolidSampler =
    std::function<void(const float* x, const float* y, const float* z, int count, Text3DRGB* out)>;

// The linear grey of the background.
inline constexpr float kObjectBackground = 0.18f;
// The share of the light that reaches every surface, lit or not.
inline constexpr double kAmbient = 0.2;
// Rays a pixel, on a rotated 2 x 2 grid.
inline constexpr int kObjectSamples = 4;

struct ObjectScene {
    ObjectSettings settings;
    std::shared_ptr<const Mesh> mesh; // ObjectShape::Mesh only
    int width = 0;
    int height = 0;
    // Where the object sits in the texture's space.
    Region region;
    float z = 0.0f;
    // The colour at texture points, and with a bump the relief: the height
    // (its red channel) whose slopes tilt the normal.
    SolidSampler colour;
    SolidSampler relief;
};

// What ray `sample` of pixel (column, row) meets: the point and the normal
// in the object's frame (its centre at 0, radius 1, z up), and the texture
// point, each coordinate computed in double and rounded once to float.
struct SurfaceSample {
    bool hit = false;
    Vec3 point{};
    Vec3 normal{};
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
SurfaceSample TraceSample(const ObjectScene& scene, int column, int row, int sample);

// The texture point of a point of the object's frame.
void TexturePoint(const ObjectScene& scene, const Vec3& point, float& x, float& y, float& z);

// The pixel (fractional column and row) where a point of the object's frame
// is seen; nullopt behind the camera.
std::optional<std::pair<double, double>> ProjectPoint(const ObjectScene& scene, const Vec3& point);

// The scene of a render request over the resolved `values`, with the ramp's
// values when it has one and the mesh of --mesh.
ObjectScene MakeObjectScene(const RenderRequest& r, const Values& values, const Values* ramp,
                            std::shared_ptr<const Mesh> mesh);

// Row `row` of the image: width * 3 floats into rgb. The texture colours of
// the row's surface points (in the order of the pixels and their rays) go to
// `colours` when it is not null.
void RenderObjectRow(const ObjectScene& scene, int row, float* rgb,
                     std::vector<Text3DRGB>* colours = nullptr);

// The whole image, rows shared among `threads` threads.
Image RenderObjectImage(const ObjectScene& scene, int threads,
                        const ProgressFunction& progress = nullptr);

// The scene whose texture gives black, at once, once `running` says false:
// a render that is no longer wanted ends quickly.
ObjectScene WhileRunning(ObjectScene scene, std::function<bool()> running);

// The rows of the image for the streaming writers.
RowSource ObjectRows(const ObjectScene& scene);

} // namespace moxpreview
