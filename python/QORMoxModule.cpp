// The extension module qormox._qormox: the batch functions of the library
// over NumPy arrays, split over threads with the GIL released, bound from the
// texture layer's description (QORMoxTextures.cpp), and the single calls
// (QORMoxSingle.cpp). The Python package around it (qormox/__init__.py)
// broadcasts, casts, names and checks the parameters; this module takes flat
// float32 arrays and a dict of checked parameters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "QORMoxImages.h"
#include "QORMoxSingle.h"
#include "QORMoxTextures.h"
#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"

namespace py = pybind11;

namespace {

using Floats = py::array_t<float, py::array::c_style>;

// The points a thread takes at least: below this, starting a thread costs
// more than it saves.
constexpr std::int64_t kMinPointsPerThread = 1 << 14;
// The most points one batch call takes (its count is an int).
constexpr std::int64_t kMaxPointsPerCall = std::int64_t{1} << 30;

// Runs work(first, count) over [0, total) in pieces of at least `grain`,
// spread over up to `threads` threads without the GIL. Each point is
// computed alone, so the split leaves every bit unchanged. Where the system
// refuses a thread, the calling thread takes its piece.
template <typename Work> void Split(std::int64_t total, int threads, std::int64_t grain, Work work)
{
    if (total <= 0) return;
    const std::int64_t parts = std::clamp<std::int64_t>(total / grain, 1, threads);
    const std::int64_t step = (total + parts - 1) / parts;
    py::gil_scoped_release unlocked;
    std::vector<std::thread> pool;
    std::int64_t begin = step;
    for (; begin < total; begin += step) {
        try {
            pool.emplace_back(work, begin, std::min(total - begin, step));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0, std::min(total, step));
    for (; begin < total; begin += step)
        work(begin, std::min(total - begin, step));
    for (std::thread& t : pool)
        t.join();
}

// The coordinates of a call: each `points` floats, or one float that every
// point takes (a broadcast scalar, never copied out to the point count).
struct Coordinates {
    const float* data[3];
    bool constant[3];
    int used; // 2 (x, y) or 3
};

// The points a block of a call with a constant coordinate takes, the
// constant copied out once per block buffer on the thread's stack.
constexpr int kBlock = 2048;

// call(x, y, z, m, at) over the points at .. at + m - 1 of [first, first +
// count), in batch calls: straight from the arrays, or in blocks where a
// coordinate is constant.
template <typename Call>
void OverPoints(const Coordinates& c, std::int64_t first, std::int64_t count, Call call)
{
    bool anyConstant = false;
    for (int k = 0; k < c.used; ++k)
        anyConstant = anyConstant || c.constant[k];
    const std::int64_t block = anyConstant ? kBlock : kMaxPointsPerCall;
    float fill[3][kBlock];
    const float* p[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < c.used; ++k)
        if (c.constant[k]) std::fill(fill[k], fill[k] + kBlock, c.data[k][0]);
    for (std::int64_t at = first; at < first + count; at += block) {
        const int m = static_cast<int>(std::min(first + count - at, block));
        for (int k = 0; k < c.used; ++k)
            p[k] = c.constant[k] ? fill[k] : c.data[k] + at;
        call(p[0], p[1], p[2], m, at);
    }
}

// The coordinates of `points` points: arrays of that many floats or of one.
Coordinates Take(std::int64_t points, const Floats* x, const Floats* y, const Floats* z)
{
    Coordinates c{{nullptr, nullptr, nullptr}, {false, false, false}, z ? 3 : 2};
    const Floats* all[3] = {x, y, z};
    for (int k = 0; k < c.used; ++k) {
        const auto size = static_cast<std::int64_t>(all[k]->size());
        if (size != points && size != 1)
            throw py::value_error("each coordinate must hold one float or one for every point");
        c.data[k] = all[k]->data();
        c.constant[k] = size == 1 && points != 1;
    }
    return c;
}

void CheckOut(const py::array& out, std::int64_t points, int channels)
{
    if (!(out.flags() & py::array::c_style) || out.dtype().kind() != 'f' ||
        out.dtype().itemsize() != 4 || out.size() != points * channels || !out.writeable())
        throw py::value_error("out must be a writable C-contiguous float32 array of the result's "
                              "size");
}

void CheckThreads(int threads)
{
    if (threads < 1) throw py::value_error("threads must be 1 or more");
}

// Fills `out` with the texture `kind` at the points (x[k], y[k], z[k]); a
// texture of x and y alone takes no z.
void Points(const std::string& kind, const py::dict& params, std::int64_t n, const Floats& x,
            const Floats& y, const std::optional<Floats>& z, py::array out, int threads)
{
    CheckThreads(threads);
    const moxpreview::BatchCall call = qormox::BindKeywords(qormox::TextureOf(kind), params);
    const Coordinates points = Take(n, &x, &y, z ? &*z : nullptr);
    CheckOut(out, n, call.channels);
    float* po = static_cast<float*>(out.mutable_data());
    const auto channels = static_cast<std::int64_t>(call.channels);
    Split(n, threads, kMinPointsPerThread, [&](std::int64_t first, std::int64_t count) {
        OverPoints(points, first, count,
                   [&](const float* a, const float* b, const float* d, int m, std::int64_t at) {
                       call.points(a, b, d, m, po + at * channels);
                   });
    });
}

// Fills `out` (height x width results) with the window (column, row, width,
// height) of the grid at (x0, y0, z0) with steps dx, dy; rows spread over
// the threads, each a window of its own.
void Grid(const std::string& kind, const py::dict& params, float x0, float y0, float z0, float dx,
          float dy, int column, int row, int width, int height, py::array out, int threads)
{
    CheckThreads(threads);
    if (width < 0 || height < 0) throw py::value_error("width and height must be 0 or more");
    if (height > 0 && static_cast<std::int64_t>(row) + (height - 1) > INT32_MAX)
        throw py::value_error("row + height - 1 must not pass 2**31 - 1");
    const moxpreview::BatchCall call = qormox::BindKeywords(qormox::TextureOf(kind), params);
    const std::int64_t points = static_cast<std::int64_t>(width) * height;
    CheckOut(out, points, call.channels);
    if (points == 0) return;
    const QORBatchGrid grid{x0, y0, z0, dx, dy, width, height};
    auto* fo = static_cast<float*>(out.mutable_data());
    const auto channels = static_cast<std::size_t>(call.channels);
    // Threads take whole rows, each piece a window of its own.
    const std::int64_t grainRows = std::max<std::int64_t>(1, kMinPointsPerThread / width);
    const std::int64_t rowsPerCall = std::max<std::int64_t>(1, kMaxPointsPerCall / width);
    Split(height, threads, grainRows, [&](std::int64_t first, std::int64_t count) {
        for (std::int64_t at = first; at < first + count; at += rowsPerCall) {
            const int h = static_cast<int>(std::min(rowsPerCall, first + count - at));
            call.window(grid, {column, static_cast<int>(row + at), width, h},
                        fo + static_cast<std::size_t>(at) * static_cast<std::size_t>(width) *
                                 channels);
        }
    });
}

// ---- Lane paths ---------------------------------------------------------------

// Best, then every path the library knows.
std::vector<QORBatchPath> KnownPaths()
{
    std::vector<QORBatchPath> paths(static_cast<std::size_t>(BatchPaths(nullptr, 0)) + 1);
    paths[0] = BatchPathBest;
    BatchPaths(paths.data() + 1, static_cast<int>(paths.size()) - 1);
    return paths;
}

QORBatchPath PathNamed(const std::string& name)
{
    std::string names;
    for (QORBatchPath path : KnownPaths()) {
        if (name == BatchPathName(path)) return path;
        names += (names.empty() ? "" : ", ") + std::string(BatchPathName(path));
    }
    throw py::value_error("unknown batch path '" + name + "' (one of " + names + ")");
}

std::string SetPath(const std::string& name)
{
    const QORBatchPath path = PathNamed(name);
    if (!IsBatchPathAvailable(path))
        throw py::value_error("batch path '" + name + "' is not available on this machine");
    return BatchPathName(SetBatchPath(path));
}

std::vector<std::string> AvailablePaths()
{
    std::vector<std::string> names;
    for (QORBatchPath path : KnownPaths())
        if (path != BatchPathBest && IsBatchPathAvailable(path))
            names.emplace_back(BatchPathName(path));
    return names;
}

} // namespace

PYBIND11_MODULE(_qormox, m)
{
    m.doc() = "The QORMoxShaders batch functions over NumPy arrays (see the qormox package).";
    m.def("points", &Points, py::arg("kind"), py::arg("params"), py::arg("count"), py::arg("x"),
          py::arg("y"), py::arg("z"), py::arg("out"), py::arg("threads"));
    m.def("grid", &Grid, py::arg("kind"), py::arg("params"), py::arg("x0"), py::arg("y0"),
          py::arg("z0"), py::arg("dx"), py::arg("dy"), py::arg("column"), py::arg("row"),
          py::arg("width"), py::arg("height"), py::arg("out"), py::arg("threads"));
    m.def("batch_path", [] { return std::string(BatchPathName(GetBatchPath())); });
    m.def("set_batch_path", &SetPath, py::arg("name"));
    m.def("batch_paths", &AvailablePaths);
    qormox::AddSingleCalls(m);
    qormox::AddTextures(m);
#ifdef QORMOX_IMAGES
    qormox::AddImageWriter(m);
#endif
    m.attr("hardware_threads") = std::max(1u, std::thread::hardware_concurrency());
}
