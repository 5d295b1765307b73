// The grid windows against the whole grid: every window, wherever it lies,
// gives bit for bit the whole grid's results over its region, on every lane
// path; the window's origin is not rounded to a float first.
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"
#include "support/BatchPaths.h"

namespace {

constexpr Text3DRGB C0{0.1f, 0.1f, 0.2f}, C1{0.8f, 0.7f, 0.6f}, C2{0.3f, 0.2f, 0.1f},
    C3{0.9f, 0.4f, 0.2f}, C4{0.2f, 0.6f, 0.9f};
constexpr QORFractalParameters F{3, 6.0f, 2.0f, 0.5f};
const ColorCursor Keys[5] = {{C0, 0.0f}, {C1, 0.25f}, {C2, -1.0f}, {C3, 0.75f}, {C4, 1.0f}};
const QORMarbleParameters Marble{F, 1, 10.0f, {Keys[0], Keys[1], Keys[2], Keys[3], Keys[4]}};
const QORRockParameters RockColors{F, 0, 7.0f, C0, C4};
const QORVeinParameters Vein{F,    DirectionY, 0,
                             0.5f, 10.0f,      {Keys[0], Keys[1], Keys[2], Keys[3], Keys[4]}};
const QORChessboardParameters Tiles{
    1.5f, 1.0f, 0.1f, 0.1f, 0.5f, 0.1f, C0, {{C1, 0.0f}, {C2, 0.5f}, {C3, -1.0f}, {C4, 1.0f}}};

// One function in its two forms; results as raw bytes of `size` each.
struct Form {
    const char* name;
    std::size_t size;
    std::function<void(const QORBatchGrid&, void*)> grid;
    std::function<void(const QORBatchGrid&, const QORBatchWindow&, void*)> window;
};

template <typename P, typename T>
Form Of(const char* name, const P& p, void (*grid)(const P&, const QORBatchGrid&, T*),
        void (*window)(const P&, const QORBatchGrid&, const QORBatchWindow&, T*))
{
    return {name, sizeof(T),
            [=](const QORBatchGrid& g, void* out) { grid(p, g, static_cast<T*>(out)); },
            [=](const QORBatchGrid& g, const QORBatchWindow& w, void* out) {
                window(p, g, w, static_cast<T*>(out));
            }};
}

std::vector<Form> Forms()
{
    return {
        {"GNoise", sizeof(float),
         [](const QORBatchGrid& g, void* out) { GNoiseGrid(3, g, static_cast<float*>(out)); },
         [](const QORBatchGrid& g, const QORBatchWindow& w, void* out) {
             GNoiseGridWindow(3, g, w, static_cast<float*>(out));
         }},
        {"NormalizeGNoise", sizeof(float),
         [](const QORBatchGrid& g, void* out) {
             NormalizeGNoiseGrid(2, g, static_cast<float*>(out));
         },
         [](const QORBatchGrid& g, const QORBatchWindow& w, void* out) {
             NormalizeGNoiseGridWindow(2, g, w, static_cast<float*>(out));
         }},
        Of("Fbm", F, FbmGrid, FbmGridWindow),
        Of("Turbulence", F, TurbulenceGrid, TurbulenceGridWindow),
        Of("MarbleShader", Marble, MarbleShaderGrid, MarbleShaderGridWindow),
        Of("Rock", RockColors, RockGrid, RockGridWindow),
        Of("VeinPattern", Vein, VeinPatternGrid, VeinPatternGridWindow),
        Of("VeinAlternateColorPattern", Vein, VeinAlternateColorPatternGrid,
           VeinAlternateColorPatternGridWindow),
        Of("Chessboard", Tiles, ChessboardGrid, ChessboardGridWindow),
    };
}

// A step whose multiples do not round to a float's own steps: a chunk that
// took x0 + column * dx as its float origin would drift from the whole grid.
const QORBatchGrid Whole{0.1f, -0.3f, 0.5f, 1.0f / 1024.0f + 1e-9f, -0.0071f, 530, 9};

// Windows inside the grid: all of it, across the 256-point chunks, one point,
// the last column and row, odd tiles.
const QORBatchWindow Inside[] = {
    {0, 0, 530, 9}, {200, 1, 120, 3}, {255, 4, 2, 5}, {529, 8, 1, 1},
    {0, 8, 530, 1}, {17, 2, 300, 7},  {3, 0, 1, 9},
};

TEST(BatchWindow, AWindowGivesTheWholeGridsBitsOverItsRegion)
{
    for (QORBatchPath path : testing_support::AvailableBatchPaths()) {
        SetBatchPath(path);
        for (const Form& form : Forms()) {
            std::vector<unsigned char> whole(form.size * 530 * 9);
            form.grid(Whole, whole.data());
            for (const QORBatchWindow& w : Inside) {
                SCOPED_TRACE(std::string(form.name) + " on " + BatchPathName(path) + ", window " +
                             std::to_string(w.column) + "," + std::to_string(w.row) + " " +
                             std::to_string(w.width) + "x" + std::to_string(w.height));
                const std::size_t rowBytes = form.size * static_cast<std::size_t>(w.width);
                std::vector<unsigned char> part(rowBytes * static_cast<std::size_t>(w.height) + 8,
                                                0x5a);
                form.window(Whole, w, part.data());
                for (int r = 0; r < w.height; ++r) {
                    const std::size_t at = form.size * (static_cast<std::size_t>(w.row + r) * 530 +
                                                        static_cast<std::size_t>(w.column));
                    ASSERT_EQ(std::memcmp(part.data() + rowBytes * static_cast<std::size_t>(r),
                                          whole.data() + at, rowBytes),
                              0)
                        << "row " << r;
                }
                for (std::size_t k = part.size() - 8; k < part.size(); ++k)
                    ASSERT_EQ(part[k], 0x5a) << "written past the window";
            }
        }
    }
    SetBatchPath(BatchPathBest);
}

// The grid's width and height take no part: a window of a small grid that
// reaches past its edges, or before its origin, equals that region of a
// larger grid with the same origin and steps.
TEST(BatchWindow, AWindowMayReachOutsideTheGrid)
{
    QORBatchGrid small = Whole;
    small.width = 4;
    small.height = 2;
    const QORBatchWindow window{300, 5, 230, 4};
    QORBatchGrid shifted = Whole;
    shifted.x0 = -1.0f;
    shifted.y0 = 2.0f;
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        std::vector<unsigned char> whole(form.size * 530 * 9), part(form.size * 230 * 4);
        form.grid(Whole, whole.data());
        form.window(small, window, part.data());
        for (int r = 0; r < 4; ++r)
            ASSERT_EQ(std::memcmp(part.data() + form.size * 230 * static_cast<std::size_t>(r),
                                  whole.data() +
                                      form.size * (static_cast<std::size_t>(5 + r) * 530 + 300),
                                  form.size * 230),
                      0);
        // A negative first column and row: the points before the origin,
        // each the one-point grid at its documented coordinate.
        std::vector<unsigned char> before(form.size * 3 * 2);
        form.window(shifted, {-3, -2, 3, 2}, before.data());
        std::vector<unsigned char> one(form.size);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const QORBatchGrid point{static_cast<float>(static_cast<double>(shifted.x0) +
                                                            static_cast<double>(c - 3) *
                                                                static_cast<double>(shifted.dx)),
                                         static_cast<float>(static_cast<double>(shifted.y0) +
                                                            static_cast<double>(r - 2) *
                                                                static_cast<double>(shifted.dy)),
                                         shifted.z0,
                                         0.0f,
                                         0.0f,
                                         1,
                                         1};
                form.grid(point, one.data());
                ASSERT_EQ(
                    std::memcmp(before.data() + form.size * static_cast<std::size_t>(r * 3 + c),
                                one.data(), form.size),
                    0)
                    << "column " << c - 3 << ", row " << r - 2;
            }
    }
}

// Indices near the int limits are summed without overflow: column INT_MAX - 1
// plus 3 columns lies past INT_MAX, and each result is the single point of the
// documented coordinate.
TEST(BatchWindow, IndicesPastTheIntLimitsDoNotOverflow)
{
    const int top = std::numeric_limits<int>::max() - 1;
    const QORBatchGrid g{0.0f, 0.0f, 0.25f, 1e-6f, 1e-6f, 1, 1};
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        std::vector<unsigned char> part(form.size * 3 * 2), one(form.size);
        form.window(g, {top, std::numeric_limits<int>::min(), 3, 2}, part.data());
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const double column = static_cast<double>(top) + c;
                const double row = static_cast<double>(std::numeric_limits<int>::min()) + r;
                const QORBatchGrid point{static_cast<float>(column * static_cast<double>(g.dx)),
                                         static_cast<float>(row * static_cast<double>(g.dy)),
                                         g.z0,
                                         0.0f,
                                         0.0f,
                                         1,
                                         1};
                form.grid(point, one.data());
                ASSERT_EQ(std::memcmp(part.data() + form.size * static_cast<std::size_t>(r * 3 + c),
                                      one.data(), form.size),
                          0);
            }
    }
}

TEST(BatchWindow, AnEmptyWindowWritesNothing)
{
    const QORBatchWindow empty[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {3, 3, -1, 4}, {0, 0, 4, -7}};
    for (const Form& form : Forms())
        for (const QORBatchWindow& w : empty) {
            std::vector<unsigned char> out(64, 0x5a);
            form.window(Whole, w, out.data());
            for (unsigned char b : out)
                ASSERT_EQ(b, 0x5a) << form.name;
        }
}

} // namespace
