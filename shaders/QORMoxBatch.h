/// \file
/// Batch evaluation: the noise, fractal and texture functions over many points
/// in one call, with the same bits as one call of the single-point function
/// per point.
///
/// Two forms of every function:
///   - ...Batch: points as three coordinate arrays (structure of arrays), any
///     count, no alignment required;
///   - ...Grid: a regular grid of width x height points, written row by row,
///     as an image is filled (see QORBatchGrid).
/// The parameters that stay fixed for the call are passed once, in a small
/// struct per texture.
///
/// Bit-exact: every result equals, bit for bit, the single-point function's
/// result for the same arguments, on every lane path (below). Where that
/// result is NaN the batch result is a NaN too; the NaN's sign and payload are
/// not part of the contract.
///
/// Results go to caller-owned arrays of count (or width x height) elements,
/// which must not overlap the coordinate arrays. A count of 0 or less, or an
/// empty grid, writes nothing. Nothing is allocated and nothing is thrown; any
/// number of threads may call these functions at once.
#pragma once

#include "shaders/QORMoxShading.h"

// ---- Parameters -------------------------------------------------------------

/// The arguments of a fractal sum besides the point, as Fbm and Turbulence
/// take them: noise dimension (1, 2 or 3; any other value sums zeros), octave
/// count (a float; ceil(octaves) octaves, at most 1024), lacunarity and gain.
struct QORFractalParameters {
    int dimension;    ///< noise dimension, 1, 2 or 3
    float octaves;    ///< octave count; ceil(octaves) octaves, at most 1024
    float lacunarity; ///< scale of the point from one octave to the next
    float gain;       ///< scale of the amplitude from one octave to the next
};

/// MarbleShader's arguments besides the point: any non-zero useTurbulence
/// selects Turbulence, 0 Fbm; fadeSize as Fadeout's last argument; five ramp
/// keys, a position of exactly -1 marking a key absent.
struct QORMarbleParameters {
    QORFractalParameters fractal; ///< the fractal sum
    unsigned char useTurbulence;  ///< non-zero: Turbulence; 0: Fbm
    float fadeSize;               ///< Fadeout's fade size
    ColorCursor keys[5];          ///< the ramp's five keys
};

/// Rock's arguments besides the point: color0 where the faded value is 0,
/// color1 where it is 1.
struct QORRockParameters {
    QORFractalParameters fractal; ///< the fractal sum
    unsigned char useTurbulence;  ///< non-zero: Turbulence; 0: Fbm
    float fadeSize;               ///< Fadeout's fade size
    Text3DRGB color0;             ///< the colour where the faded value is 0
    Text3DRGB color1;             ///< the colour where the faded value is 1
};

/// The arguments of VeinPattern and VeinAlternateColorPattern besides the
/// point: direction of the bands (0 x, 1 y, anything else z); useTurbulence
/// selects Turbulence when its low eight bits are 1; noiseWeight bends the
/// bands; keys[0..4] are the parameters color0/position0 .. color4/position4.
struct QORVeinParameters {
    QORFractalParameters fractal; ///< the fractal sum
    QORDirectionText3D direction; ///< the bands' axis: 0 x, 1 y, anything else z
    int useTurbulence;            ///< low eight bits 1: Turbulence; otherwise Fbm
    float noiseWeight;            ///< how far the noise bends the bands
    float fadeSize;               ///< Fadeout's fade size
    ColorCursor keys[5];          ///< color0/position0 .. color4/position4
};

/// Chessboard's arguments besides the point, in its parameter order:
/// tiles[k] is tileColor(k+1) and tilePosition(k+1); a position of exactly -1
/// marks tiles 2 to 4 absent (the first tile colour is always present).
struct QORChessboardParameters {
    float tileSizeX;      ///< tile width
    float tileSizeY;      ///< tile height
    float edgeSizeX;      ///< edge width between tiles along x
    float edgeSizeY;      ///< edge width between tiles along y
    float rowShift;       ///< sideways shift of the rows with an odd index, in tiles
    float blur;           ///< width of the blend at tile edges
    Text3DRGB edgeColor;  ///< the edge colour, also the colour outside the limits
    ColorCursor tiles[4]; ///< tile colours 1 to 4 and their positions
};

/// A regular grid of width x height points at z = z0. Result k = row * width +
/// column is the point
///   x = x0 + column * dx,  y = y0 + row * dy,
/// each sum computed in double and rounded once to float. Steps may be
/// negative or 0 (an image with y up has dy < 0). A width or height of 0 or
/// less is an empty grid.
struct QORBatchGrid {
    float x0;   ///< x of the first point
    float y0;   ///< y of the first point
    float z0;   ///< z of every point
    float dx;   ///< x step from one column to the next
    float dy;   ///< y step from one row to the next
    int width;  ///< points per row
    int height; ///< rows
};

/// A window of a grid: the columns column .. column + width - 1 of the rows
/// row .. row + height - 1. The window forms write its width x height results
/// row by row; result k = r * width + c is the grid's point (column + c,
/// row + r) by the grid's rule, bit for bit what the whole grid gives at
/// (row + r) * grid.width + column + c. So a large grid computed window by
/// window (in tiles, on several threads or machines) equals the one call.
/// The rule holds for any index, so the window may reach outside the grid's
/// width and height, which take no part; indices are summed without int
/// overflow. A width or height of 0 or less is an empty window.
struct QORBatchWindow {
    int column; ///< the grid column of the window's first column
    int row;    ///< the grid row of the window's first row
    int width;  ///< columns of the window
    int height; ///< rows of the window
};

// ---- Lane paths ---------------------------------------------------------------

/// The lanes a batch call evaluates with. Every path gives the same bits;
/// they differ in speed only. BatchPathPlain (one plain float a lane) exists
/// everywhere; x86-64 has SSE2 always and AVX2, AVX-512 and AVX-512 with its
/// byte permutes (VBMI, which look the permutation table up in registers)
/// where the CPU and the operating system support them; aarch64 has NEON;
/// WebAssembly has SIMD128 where the build includes it (no engine probe: a
/// module with SIMD128 loads only where the engine has it).
enum QORBatchPath : int {
    BatchPathBest = -1,      ///< the fastest path this machine has
    BatchPathPlain = 0,      ///< one plain float a lane, on every machine
    BatchPathSSE2 = 1,       ///< four lanes, x86-64
    BatchPathAVX2 = 2,       ///< eight lanes, x86-64 with AVX2
    BatchPathAVX512 = 3,     ///< sixteen lanes, x86-64 with AVX-512
    BatchPathNEON = 4,       ///< four lanes, aarch64
    BatchPathAVX512VBMI = 5, ///< sixteen lanes, x86-64 with AVX-512 VBMI and BW
    BatchPathSIMD128 = 6,    ///< eight lanes (two vectors), WebAssembly built with SIMD128
};

/// Whether this build and this machine can run the path; BatchPathBest: always.
QORMOXSHADERS_API bool IsBatchPathAvailable(QORBatchPath path);
/// Forces every later batch call of the process onto the path (for tests and
/// measurements); BatchPathBest returns to the fastest one, which is also the
/// default. An unavailable path changes nothing. Returns the path in effect
/// afterwards. Calls running on other threads meanwhile finish on either path,
/// with the same results.
QORMOXSHADERS_API QORBatchPath SetBatchPath(QORBatchPath path);
/// The path batch calls use now (never BatchPathBest).
QORMOXSHADERS_API QORBatchPath GetBatchPath();
/// "plain", "sse2", "avx2", "avx512", "neon", "avx512vbmi" or "simd128"; "best" for
/// BatchPathBest and "unknown" for any other value.
QORMOXSHADERS_API const char* BatchPathName(QORBatchPath path);
/// The paths this library knows, whether or not this build and this machine
/// run them (IsBatchPathAvailable tells): BatchPathPlain first, then each
/// instruction set's path; among the paths of one processor family the
/// fastest comes last. BatchPathBest is not among them. Writes the first
/// min(count, capacity) paths to `paths` (which may be null when capacity is
/// 0 or less) and returns count, the number of paths; each has a name of its
/// own (BatchPathName).
QORMOXSHADERS_API int BatchPaths(QORBatchPath* paths, int capacity);

// ---- Gradient noise ---------------------------------------------------------

/// out[k] = GNoise(dimension, x[k], y[k], z[k]), in -1..1 (NaN for a NaN
/// coordinate the dimension uses). x, y and z each hold count floats.
QORMOXSHADERS_API void GNoiseBatch(int dimension, const float* x, const float* y, const float* z,
                                   int count, float* out);
/// GNoiseBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void GNoiseGrid(int dimension, const QORBatchGrid& grid, float* out);

/// out[k] = NormalizeGNoise(dimension, x[k], y[k], z[k]), in 0..1.
QORMOXSHADERS_API void NormalizeGNoiseBatch(int dimension, const float* x, const float* y,
                                            const float* z, int count, float* out);
/// NormalizeGNoiseBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void NormalizeGNoiseGrid(int dimension, const QORBatchGrid& grid, float* out);

// ---- Fractal sums -----------------------------------------------------------

/// out[k] = Fbm(p.dimension, x[k], y[k], z[k], p.octaves, p.lacunarity,
/// p.gain), in 0..1 or NaN.
QORMOXSHADERS_API void FbmBatch(const QORFractalParameters& p, const float* x, const float* y,
                                const float* z, int count, float* out);
/// FbmBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void FbmGrid(const QORFractalParameters& p, const QORBatchGrid& grid, float* out);

/// out[k] = Turbulence(p.dimension, x[k], y[k], z[k], p.octaves,
/// p.lacunarity, p.gain), in 0..1 or NaN.
QORMOXSHADERS_API void TurbulenceBatch(const QORFractalParameters& p, const float* x,
                                       const float* y, const float* z, int count, float* out);
/// TurbulenceBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void TurbulenceGrid(const QORFractalParameters& p, const QORBatchGrid& grid,
                                      float* out);

// ---- Textures ---------------------------------------------------------------

/// out[k] = MarbleShader(p.fractal.dimension, x[k], y[k], z[k],
/// p.useTurbulence, p.fractal.octaves, p.fractal.lacunarity, p.fractal.gain,
/// p.fadeSize, p.keys[0].color, p.keys[0].position, ..., p.keys[4].position).
QORMOXSHADERS_API void MarbleShaderBatch(const QORMarbleParameters& p, const float* x,
                                         const float* y, const float* z, int count, Text3DRGB* out);
/// MarbleShaderBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void MarbleShaderGrid(const QORMarbleParameters& p, const QORBatchGrid& grid,
                                        Text3DRGB* out);

/// out[k] = Rock(p.fractal.dimension, x[k], y[k], z[k], p.useTurbulence,
/// p.fractal.octaves, p.fractal.lacunarity, p.fractal.gain, p.fadeSize,
/// p.color0, p.color1).
QORMOXSHADERS_API void RockBatch(const QORRockParameters& p, const float* x, const float* y,
                                 const float* z, int count, Text3DRGB* out);
/// RockBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void RockGrid(const QORRockParameters& p, const QORBatchGrid& grid,
                                Text3DRGB* out);

/// out[k] = VeinPattern(p.fractal.dimension, p.direction, x[k], y[k], z[k],
/// p.useTurbulence, p.noiseWeight, p.fractal.octaves, p.fractal.lacunarity,
/// p.fractal.gain, p.fadeSize, p.keys[0].color, p.keys[0].position, ...).
QORMOXSHADERS_API void VeinPatternBatch(const QORVeinParameters& p, const float* x, const float* y,
                                        const float* z, int count, Text3DRGB* out);
/// VeinPatternBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void VeinPatternGrid(const QORVeinParameters& p, const QORBatchGrid& grid,
                                       Text3DRGB* out);

/// out[k] = VeinAlternateColorPattern with the arguments of VeinPatternBatch.
QORMOXSHADERS_API void VeinAlternateColorPatternBatch(const QORVeinParameters& p, const float* x,
                                                      const float* y, const float* z, int count,
                                                      Text3DRGB* out);
/// VeinAlternateColorPatternBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void VeinAlternateColorPatternGrid(const QORVeinParameters& p,
                                                     const QORBatchGrid& grid, Text3DRGB* out);

/// out[k] = Chessboard(x[k], y[k], p.tileSizeX, p.tileSizeY, p.edgeSizeX,
/// p.edgeSizeY, p.rowShift, p.blur, p.edgeColor, p.tiles[0].color,
/// p.tiles[0].position, ..., p.tiles[3].position). A 2D texture: x and y hold
/// count floats; the grid's z0 takes no part.
QORMOXSHADERS_API void ChessboardBatch(const QORChessboardParameters& p, const float* x,
                                       const float* y, int count, Text3DRGB* out);
/// ChessboardBatch over the points of `grid`, written row by row.
QORMOXSHADERS_API void ChessboardGrid(const QORChessboardParameters& p, const QORBatchGrid& grid,
                                      Text3DRGB* out);

// ---- Grid windows -------------------------------------------------------------

/// GNoiseGrid over the points of `window` in `grid` (see QORBatchWindow).
QORMOXSHADERS_API void GNoiseGridWindow(int dimension, const QORBatchGrid& grid,
                                        const QORBatchWindow& window, float* out);
/// NormalizeGNoiseGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void NormalizeGNoiseGridWindow(int dimension, const QORBatchGrid& grid,
                                                 const QORBatchWindow& window, float* out);
/// FbmGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void FbmGridWindow(const QORFractalParameters& p, const QORBatchGrid& grid,
                                     const QORBatchWindow& window, float* out);
/// TurbulenceGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void TurbulenceGridWindow(const QORFractalParameters& p, const QORBatchGrid& grid,
                                            const QORBatchWindow& window, float* out);
/// MarbleShaderGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void MarbleShaderGridWindow(const QORMarbleParameters& p,
                                              const QORBatchGrid& grid,
                                              const QORBatchWindow& window, Text3DRGB* out);
/// RockGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void RockGridWindow(const QORRockParameters& p, const QORBatchGrid& grid,
                                      const QORBatchWindow& window, Text3DRGB* out);
/// VeinPatternGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void VeinPatternGridWindow(const QORVeinParameters& p, const QORBatchGrid& grid,
                                             const QORBatchWindow& window, Text3DRGB* out);
/// VeinAlternateColorPatternGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void VeinAlternateColorPatternGridWindow(const QORVeinParameters& p,
                                                           const QORBatchGrid& grid,
                                                           const QORBatchWindow& window,
                                                           Text3DRGB* out);
/// ChessboardGrid over the points of `window` in `grid`.
QORMOXSHADERS_API void ChessboardGridWindow(const QORChessboardParameters& p,
                                            const QORBatchGrid& grid, const QORBatchWindow& window,
                                            Text3DRGB* out);
