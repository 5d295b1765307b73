/// \file
/// Procedural shading: the shared types, the shading primitives and every
/// exported texture, noise, ramp, colour-model, spline and text-reader function.
///
/// The arithmetic is single precision, evaluated in the order each function
/// documents, but for a few fixed steps taken in double, each widening and
/// each rounding back to float part of the result: the vein textures' band
/// phase and triangle wave (the products with pi and the quotients by pi and
/// 2 pi), the turn count of HLStoRGB()'s hue, and the cell of a noise
/// coordinate beyond ±2^31 (a remainder, exact in double). Results are
/// reproducible to the bit on every target. Every
/// function is pure: it keeps no state, writes only through the pointers and
/// references it is given, and any number of threads may call it at once.
/// Nothing is reported: every input yields a value. Colours are plain numbers,
/// nominally 0..1; nothing applies a gamma and nothing clamps a colour.
#pragma once

#include "library/QORMoxShadersExport.h"

/// A colour of three floats, nominally 0..1 and never clamped.
struct Text3DRGB {
    float r; ///< Red.
    float g; ///< Green.
    float b; ///< Blue.
};

/// One key of a five-key colour ramp; a position of exactly -1 marks it absent.
struct ColorCursor {
    Text3DRGB color; ///< The key's colour.
    float position;  ///< Where the key sits, nominally 0..1; exactly -1: absent.
};

/// The axis along which vein bands are stacked; any other value acts as z.
/// The underlying type is fixed so that every int is a valid value.
enum QORDirectionText3D : int {
    DirectionX = 0, ///< Bands stacked along x.
    DirectionY = 1, ///< Bands stacked along y.
    DirectionZ = 2, ///< Bands stacked along z, like every value but 0 and 1.
};

// ---- Shading primitives -------------------------------------------------

/// lo when lo > x, else hi when hi < x, else x. The lower bound is tested
/// first: with lo > hi, x below lo gives lo and every other x gives hi. A NaN x
/// gives NaN; a NaN bound is ignored.
QORMOXSHADERS_API float Clamp(float x, float lo, float hi);
/// Largest integer not above x. Outside the 32-bit range it saturates
/// (INT_MIN below, INT_MAX above); NaN gives 0.
QORMOXSHADERS_API int Floor(float x);
/// a - trunc(a / b) * b, plus b when negative; 0 when b is 0. A quotient beyond
/// the 32-bit range saturates to INT_MIN / INT_MAX, a NaN quotient counts as 0.
/// For a finite b > 0 and |a / b| below 2^31 the result lies in [0, b] up to
/// the rounding of trunc(a / b) * b, which can leave it less than one unit in
/// the last place of a outside: Mod(-0.5, 1) = 0.5, and Mod(-1e-8, 1) = 1 (the
/// correction rounds to b). Beyond that range the saturated quotient bounds
/// nothing: Mod(1e30, 1) = 1e30, Mod(-1e30, 1) = -1e30, Mod(inf, 1) = inf. An
/// infinite b gives NaN (0 * inf). The correction adds b whatever its sign:
/// Mod(5, -3) = 2.
QORMOXSHADERS_API float Mod(float a, float b);
/// 1 when x >= edge, else 0; a NaN on either side gives 0.
QORMOXSHADERS_API float Step(float edge, float x);
/// ((b - a) * t) + a: the weight comes first and is not clamped, so t outside
/// 0..1 extrapolates. May differ from MixFloat() in the last bit.
QORMOXSHADERS_API float Lerp(float t, float a, float b);
/// a exactly for t <= 0, b exactly for t >= 1 (also when a or b is infinite),
/// else ((1 - t) * a) + (b * t). A NaN t gives NaN.
QORMOXSHADERS_API float MixFloat(float a, float b, float t);
/// MixFloat() per channel: c0 copied whole for t <= 0, c1 for t >= 1.
QORMOXSHADERS_API Text3DRGB MixRGB(Text3DRGB c0, Text3DRGB c1, float t);
/// Hermite step from 0 at e0 to 1 at e1: 0 for x < e0, 1 for x >= e1, else
/// 3t^2 - 2t^3 with t = (x - e0) / (e1 - e0). With e0 >= e1 it is a hard step
/// at e0 (no division happens). A NaN x gives NaN.
QORMOXSHADERS_API float Smoothstep1(float e0, float e1, float x);
/// The bare Hermite polynomial 3t^2 - 2t^3, unclamped: it leaves 0..1 for t
/// outside 0..1 (Smoothstep2(2) = -4).
QORMOXSHADERS_API float Smoothstep2(float t);
/// Smoothstep1(e0, e1, x) - Smoothstep1(e2, e3, x): rises from 0 to 1 between
/// e0 and e1 and falls back between e2 and e3. Overlapping or reversed edges
/// give the difference as it comes, possibly negative.
QORMOXSHADERS_API float Smoothpulse(float e0, float e1, float e2, float e3, float x);
/// Smoothpulse() at Mod(x, period): the pulse repeated every period. A period
/// of 0 evaluates the pulse at 0.
QORMOXSHADERS_API float SmoothpulseTrain(float e0, float e1, float e2, float e3, float period,
                                         float x);
/// Fades v toward f as the ratio w / s grows: v while w / s < 0.2, f once it
/// is 0.6 or more, a Hermite blend between (the blend's divisor is the float
/// difference 0.6f - 0.2f = 0.40000004). An s of 0 (either sign) gives 1
/// whatever v and f. The textures call it as Fadeout(value, 0, 1, fadeSize):
/// a fade size of 0 gives 1, one from just above 0 up to 5/3 gives 0, one of 5
/// or more, or a negative one, leaves the value unchanged.
QORMOXSHADERS_API float Fadeout(float v, float f, float w, float s);
/// The length of the vector (x, y, z).
QORMOXSHADERS_API float Length(float x, float y, float z);
/// Divides *x and *y by the vector's length. A vector whose squared length is
/// 0 (also by underflow) is left as it is.
QORMOXSHADERS_API void Normalize2(float* x, float* y);
/// Divides *x, *y and *z by the vector's length. A vector whose squared length
/// is 0 (also by underflow) is left as it is.
QORMOXSHADERS_API void Normalize3(float* x, float* y, float* z);

// ---- Gradient noise -----------------------------------------------------

/// Gradient noise: a smooth pseudo-random field, 0 at every integer lattice
/// point, with a continuous first derivative. It repeats every 256 units along
/// each axis; there is no seed, so a point gives the same value in every
/// process and on every target. A call costs 2, 4 or 8 lattice terms.
/// \param dimension 1 uses x alone, 2 x and y, 3 x, y and z; coordinates the
///   dimension does not use take no part (they may even be NaN). Any other
///   dimension gives 0.
/// \param x,y,z The point.
/// \return A value in -1..1: its magnitude stays below 1/2 in one dimension,
///   √2/2 in two and √3/2 in three. Beyond ±2^31 every float is an integer, so
///   such a coordinate, like an infinite one, lies on a lattice plane and the
///   value stays finite. A NaN coordinate that the dimension uses gives NaN.
/// \see GNoiseBatch(), GNoiseGrid() for many points in one call.
QORMOXSHADERS_API float GNoise(int dimension, float x, float y, float z);
/// (GNoise() + 1) * 0.5: the same field in 0..1; 0.5 for a dimension outside 1..3.
/// \see NormalizeGNoiseBatch(), NormalizeGNoiseGrid() for many points in one call.
QORMOXSHADERS_API float NormalizeGNoise(int dimension, float x, float y, float z);

// ---- Fractal sums -------------------------------------------------------

/// Fractal Brownian motion: GNoise() summed over octaves of rising frequency
/// and falling amplitude, normalised and clamped to 0..1 (0.5 where the sum
/// is 0, as at the origin).
/// \param dimension As for GNoise(); outside 1..3 every octave is 0.
/// \param x,y,z The point; the first octave samples it unscaled.
/// \param octaves Number of octaves, useful 1..12; a fraction adds a whole
///   octave (2.5 runs 3). At most 1024 octaves are summed, so every count,
///   +inf included, returns promptly; the cost grows linearly up to that cap.
///   A count that is not above 0 (NaN included) gives 0.
/// \param lacunarity Factor on the coordinates after each octave, usually
///   about 2.
/// \param gain Factor on the amplitude after each octave, useful 0..1 (0.5
///   halves each octave). A gain of 0 gives 0; a negative gain can make the
///   normalising total negative and the result NaN.
/// \return A value in 0..1. With a gain in 0..1 and a finite point and
///   lacunarity the result is a number at any octave count, also when the
///   coordinates outgrow the float range (they then lie on lattice planes). A
///   gain above 1 overflows the amplitude after about 128 / log2(gain)
///   octaves, and the result is NaN from there; so is it for a NaN coordinate
///   that the dimension uses.
/// \see FbmBatch(), FbmGrid() for many points in one call.
QORMOXSHADERS_API float Fbm(int dimension, float x, float y, float z, float octaves,
                            float lacunarity, float gain);
/// Turbulence: the octave sum of Fbm() over the absolute value of the noise,
/// with a rescaling of its own, clamped to 0..1. Sharper, billowy creases
/// where the noise crosses 0.
///
/// Parameters as for Fbm(). The scale 4.1 - (octaves - 2) / 6 uses the count
/// as given, so a fractional count changes the result though it runs the same
/// octaves (2.5 and 3 differ), and above 26.6 octaves the scale is negative
/// and the result is 0 (NaN at a lattice point for an infinite count). The
/// offset -0.2 - 0.2 * gain darkens the result as the gain grows; the origin
/// gives 0. A count that is not above 0, or a gain of 0, gives 0; NaN comes
/// as for Fbm().
/// \see TurbulenceBatch(), TurbulenceGrid() for many points in one call.
QORMOXSHADERS_API float Turbulence(int dimension, float x, float y, float z, float octaves,
                                   float lacunarity, float gain);

// ---- Colour ramp --------------------------------------------------------

/// The colour at x of a ramp of up to five keys, blended linearly between the
/// two present keys around x. Keys are used in array order, never sorted, and
/// are expected in ascending position; a key whose position is exactly -1 is
/// left out (any other position, NaN included, counts as present). A value
/// equal to the first present key's position gives that key's colour
/// exactly. At a later key's position the value is the blend from the key
/// before, ((to - from) * span) / span + from per channel, which rounding can
/// leave off the key's colour in the last bits: for channels in 0..1, about
/// half of all keys, by at most 2 units in the last place of the larger
/// channel of the two keys (measured over 12 million random keys). Two keys
/// at the same position make a sharp edge: the value at it takes the earlier
/// key's colour, any value above it blends from the later one.
/// \param x The ramp value, 0..1. Below 0, above 1 or NaN: the colour of the
///   first present key.
/// \param keys Exactly five records, only read.
/// \return Where no pair of keys surrounds x: at or below the first present
///   position, the first present key's colour; above the last present
///   position, the last one's; with no present key, black.
QORMOXSHADERS_API Text3DRGB ComputeRampColor(float x, const ColorCursor* keys);

// ---- Textures -----------------------------------------------------------

/// Marble: Fbm() or Turbulence() at the point, faded by Fadeout(), through the
/// five-key colour ramp of ComputeRampColor().
/// \param dimension,x,y,z The noise dimension (1..3) and the point.
/// \param useTurbulence Any non-zero byte selects Turbulence(), 0 Fbm().
/// \param octaves,lacunarity,gain As for Fbm(); the cost is one noise
///   evaluation per octave.
/// \param fadeSize 0: the ramp's colour at 1 everywhere; above 0 up to 5/3:
///   its colour at 0; 5 or more, or negative: the noise drives the ramp
///   unfaded; between 5/3 and 5 a blend toward the colour at 0.
/// \param color0,position0,color1,position1,color2,position2,color3,position3,color4,position4
///   The five ramp keys in order; a position of -1 leaves a key out.
/// \see MarbleShaderBatch(), MarbleShaderGrid() for many points in one call.
QORMOXSHADERS_API Text3DRGB MarbleShader(int dimension, float x, float y, float z,
                                         const unsigned char& useTurbulence, float octaves,
                                         float lacunarity, float gain, float fadeSize,
                                         Text3DRGB color0, float position0, Text3DRGB color1,
                                         float position1, Text3DRGB color2, float position2,
                                         Text3DRGB color3, float position3, Text3DRGB color4,
                                         float position4);

/// Rock: the faded fractal value f (as in MarbleShader()) blends linearly from
/// color0 (f = 0) to color1 (f = 1), channel by channel, as
/// ((color1 - color0) * f) + color0. fadeSize 0 gives f = 1 everywhere, so
/// each channel is (color1 - color0) + color0: color1 where that difference
/// is exact (as for equal channels, or two within a factor of 2 of each
/// other), otherwise color1 to the difference's rounding (color1.r = 1e-8
/// over color0.r = 0.1 gives 7.45e-9, over 0.5 gives 0). A fade size above 0
/// up to 5/3 gives f = 0, color0 exactly; so does an octave count of 0 (for
/// a fade size other than 0). The other parameters are those of
/// MarbleShader().
/// \see RockBatch(), RockGrid() for many points in one call.
QORMOXSHADERS_API Text3DRGB Rock(int dimension, float x, float y, float z,
                                 unsigned char useTurbulence, float octaves, float lacunarity,
                                 float gain, float fadeSize, Text3DRGB color0, Text3DRGB color1);

/// Veins: parallel bands stacked along one axis and bent by fractal noise,
/// through a five-key colour ramp. The band value is a triangle wave of
/// n * noiseWeight + |c|, n the fractal value and c the axis coordinate: it
/// rises from 0 to 1 over one unit and falls back over the next, so bands
/// repeat every 2 units and mirror about the plane c = 0.
/// \param dimension,x,y,z The noise dimension (1..3) and the point.
/// \param direction The axis across the bands: DirectionX, DirectionY, or z
///   for every other value.
/// \param useTurbulence Turbulence() when the low eight bits are 1 (1, 257),
///   Fbm() otherwise; unlike the marble and rock textures, 2 selects Fbm().
/// \param noiseWeight How far the noise bends the bands: 0 gives straight
///   planes, 1 shifts them by up to half a period. A negative weight can make
///   the phase negative, which the ramp takes as out of range (its first key).
/// \param octaves,lacunarity,gain As for Fbm().
/// \param fadeSize Fadeout() of the band value, as in MarbleShader(): 0 gives
///   the ramp's colour at 1 everywhere.
/// \param color0,position0,color1,position1,color2,position2,color3,position3,color4,position4
///   The five ramp keys, as in MarbleShader().
/// \see VeinPatternBatch(), VeinPatternGrid() for many points in one call.
QORMOXSHADERS_API Text3DRGB VeinPattern(int dimension, QORDirectionText3D direction, float x,
                                        float y, float z, int useTurbulence, float noiseWeight,
                                        float octaves, float lacunarity, float gain, float fadeSize,
                                        Text3DRGB color0, float position0, Text3DRGB color1,
                                        float position1, Text3DRGB color2, float position2,
                                        Text3DRGB color3, float position3, Text3DRGB color4,
                                        float position4);

/// Alternating veins: the band phase of VeinPattern(), with the space between
/// bands in the base colour color0 and each band in one of up to four
/// alternate colours, taken in turn from one band to the next (turn m takes
/// present key (m mod count) + 1). Each band is centred on the middle of its
/// 2-unit turn and rises from color0 to its colour there, faded by Fadeout().
///
/// \param dimension,direction,x,y,z,useTurbulence,noiseWeight,octaves,lacunarity,gain,fadeSize
///   As for VeinPattern().
/// \param color0 The base colour.
/// \param position0 Not read.
/// \param color1,position1,color2,position2,color3,position3,color4,position4
///   The alternate colours, each with the width of its band in 0..1 (0: no
///   band, the base colour over the whole turn; 1: the whole turn); a width of
///   -1 leaves the colour out of the turns (NaN counts as present).
/// \return With every alternate colour left out, color0 everywhere. A fade
///   size of 0 gives hard-edged bands; a negative phase (only with a negative
///   noiseWeight) gives color0; a NaN phase gives black.
/// \see VeinAlternateColorPatternBatch(), VeinAlternateColorPatternGrid() for many points.
QORMOXSHADERS_API Text3DRGB VeinAlternateColorPattern(
    int dimension, QORDirectionText3D direction, float x, float y, float z, int useTurbulence,
    float noiseWeight, float octaves, float lacunarity, float gain, float fadeSize,
    Text3DRGB color0, float position0, Text3DRGB color1, float position1, Text3DRGB color2,
    float position2, Text3DRGB color3, float position3, Text3DRGB color4, float position4);

/// Chessboard: a 2D grid of tiles in up to four colours that cycle along the
/// diagonals (two give a chessboard, three or four diagonal bands), with a
/// soft band of the edge colour along every tile boundary. One tile period
/// spans (tileSize + edgeSize) / 10 in the coordinates' units.
///
/// The arithmetic, per axis (x shown; y likewise with v, without the shift):
/// the period p = edgeSize + tileSize, the tile coordinate u = (x * 10) / p,
/// shifted to u + rowShift in rows whose index is odd (Mod(v * 0.5, 1) > 0.5),
/// and the half band h = (edgeSize * 0.5) / p. The edge profile of the
/// fraction f = u - Floor(u) is, plain, Smoothstep1(0, h, f) -
/// Smoothstep1(1 - h, 1, f); filtered, with w = min(blur, 0.5) and the ramp
/// R(t) = max(0, (t - Floor(t)) - h) + (1 - 2h) * Floor(t), it is
/// (R(w + u) - R(u)) / w. The tile colour is the entry
/// Mod(Floor(u) + Floor(v) + 2, n) of the n present tile colours, and the
/// result MixRGB(edgeColor, tile colour, profileY * profileX), that product
/// being the blend weight.
/// \see ChessboardBatch(), ChessboardGrid() for many points in one call.
/// \param x,y The point; only the plane matters.
/// \param tileSizeX,tileSizeY Size of the plain part of a tile, positive.
/// \param edgeSizeX,edgeSizeY Width of the edge band, split half on each side
///   of a tile, 0 or positive. With the plain profile (blur 0 or less) 0 shows
///   no edge colour, but for a tile coordinate below 0 by at most 2^-25,
///   whose fraction rounds to 1: there the edge colour shows whole. With blur
///   above 0 the filtered profile is a difference of two values that grow
///   with the tile coordinate, and its rounding lets some edge colour through
///   at edge size 0 too: at most 0x1.01p-15 (3.07e-5) of it for |x|, |y|
///   under 10 with tile size 0.7, blur 0.3 and no row shift (the largest
///   share over every float of that range, at x = y = 8.939026), but 1/6 of
///   it at x = -90000.1, y = 0.05, and all of it at some points beyond 10^5.
/// \param rowShift Sideways shift of every other row, in tiles (0.5: half a
///   tile, a brick bond); rows with an odd index are shifted.
/// \param blur Width of a box filter over the edge profile, in tiles; at most
///   0.5 takes effect (0.8 acts as 0.5), 0 or negative selects the plain
///   profile. The filtered profile is not clamped: next to a boundary it can
///   dip below 0, where the edge colour shows.
/// \param edgeColor The colour on the tile boundaries.
/// \param tileColor1 The first tile colour, always present.
/// \param tilePosition1 Not read.
/// \param tileColor2,tilePosition2,tileColor3,tilePosition3,tileColor4,tilePosition4
///   The other tile colours; a position of exactly -1 leaves a colour out,
///   any other value (NaN included) keeps it. Left-out colours leave no gap.
/// \return With two colours the tile at the origin takes tileColor1; with
///   three or four it takes the third present one. Out of limits the result is
///   edgeColor: a size sum tileSize + edgeSize along an axis that is zero,
///   negative or NaN, tile coordinates that are NaN, infinite or beyond
///   ±2^31, a tile index sum beyond ±2^24, and a blend weight that is NaN
///   (an infinite edge size gives h = inf / inf). A size sum of +inf
///   otherwise goes through the arithmetic above: with a finite point and
///   edge size, u = 0 and h = 0, so the point lies in tile 0 along that axis,
///   with no edge band.
QORMOXSHADERS_API Text3DRGB Chessboard(const float& x, const float& y, const float& tileSizeX,
                                       const float& tileSizeY, const float& edgeSizeX,
                                       const float& edgeSizeY, const float& rowShift,
                                       const float& blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                                       float tilePosition1, Text3DRGB tileColor2,
                                       float tilePosition2, Text3DRGB tileColor3,
                                       float tilePosition3, Text3DRGB tileColor4,
                                       float tilePosition4);

// ---- Colour models (hue in degrees) -------------------------------------

/// RGB to hue (degrees, 0..360), lightness and saturation. A grey gives hue 0
/// and saturation 0. Nothing is clamped; a NaN component may give a NaN hue.
QORMOXSHADERS_API void RGBtoHLS(float r, float g, float b, float& h, float& l, float& s);
/// Hue (degrees, any angle: it is brought into one turn), lightness and
/// saturation to RGB. Lightness is clamped to 0..1 first; saturation 0 gives
/// the grey of the lightness. Each channel brings its own hue (h + 120, h,
/// h - 120) into one turn; one beyond about ±7.7e11 degrees, whose turn count
/// does not fit 32 bits, or NaN, takes the value the channel has from 240 to
/// 360 degrees, m1 = 2l - m2 (m2 = l + s - l * s where l > 0.5, else
/// (1 + s) * l). A NaN hue or one of that size thus gives the grey m1 in
/// every channel (black for l = 0.5, s = 1), where hue 0 gives red.
QORMOXSHADERS_API void HLStoRGB(float h, float l, float s, float& r, float& g, float& b);
/// RGB to hue (degrees, 0..360), saturation and value (the largest component).
/// Every grey and black gives hue 0 and saturation 0. Nothing is clamped.
QORMOXSHADERS_API void RGBtoHSV(float r, float g, float b, float& h, float& s, float& v);
/// Hue (degrees, 0..360, where 360 means 0), saturation and value to RGB.
/// Saturation 0 gives the grey of the value for any hue; otherwise a hue
/// outside 0..360, or NaN, writes nothing: r, g and b keep their values.
QORMOXSHADERS_API void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b);

// ---- Catmull-Rom splines over nknots knots -------------------------------

/// A uniform Catmull-Rom spline through knots 1 .. nknots - 2 at x in 0..1
/// (the first and the last knot only shape the ends), over nknots - 3 spans.
/// |x| is limited to 1: x = 1 gives knot nknots - 2. A negative x selects the
/// span of |x| and runs it backwards (x = -1 gives the last knot). The span
/// is the truncation of the float product (nknots - 3) * |x|, so those two
/// ends hold for every nknots up to 2^24 + 3, and beyond wherever
/// nknots - 3 converts to a float exactly or rounds up; where it rounds down,
/// to m, x = 1 gives knot m + 1 and x = -1 knot m + 2 (nknots = 2^24 + 4:
/// knots 2^24 + 1 and 2^24 + 2). The curve overshoots between knots where
/// they turn.
/// \param x The parameter, -1..1.
/// \param nknots Number of knots; fewer than 4 give 0 without reading any.
/// \param knots At least nknots values, only read; a non-finite knot in the
///   span's window of four gives NaN. At |x| >= 1, with the ends above,
///   only the end knot is read and returned exactly (knot nknots - 2 for
///   x >= 1, the last knot for x <= -1), whatever the others hold: with
///   knots {0, inf, 2, 3}, SplineFloat(1, 4, knots) is 2.
/// \return The curve's value; 0 for a NaN x.
QORMOXSHADERS_API float SplineFloat(float x, int nknots, float* knots);
/// SplineFloat() for each channel, with one span and local parameter for all
/// three; black for fewer than 4 knots or a NaN x.
QORMOXSHADERS_API Text3DRGB SplineRGB(float x, int nknots, Text3DRGB* knots);
/// SplineFloat() over byte knots 0..255, in the knots' units (not divided by
/// 255); the result may overshoot below 0 or above 255 between knots.
QORMOXSHADERS_API float SplineUInt(float x, int nknots, unsigned char* knots);

// ---- Parameter text readers ("C" numeric conventions, this call only) ----

/// Reads one float from text as glibc's sscanf "%f" does under the "C" locale,
/// on every target, Windows included, whose C runtimes read some texts
/// otherwise (a point as decimal separator, whatever the process's locale,
/// which the call leaves untouched; other threads are not affected). The same
/// text gives the same result and bits everywhere. Where C runtimes differ,
/// these read as glibc does: "1e" and "1e+" read 1 (the incomplete exponent
/// is not part of the number); "0x." reads 0 and "0x" reads nothing;
/// hexadecimal floats are read, rounded to nearest ("0x1.8p1" is 3,
/// "0x1p-149" the smallest subnormal); inf, infinity, nan and nan(...) are
/// read in any case ("infx" reads inf, "nan(" reads NaN, "infinit" reads
/// nothing); a NaN read is the quiet NaN 0x7fc00000 (0xffc00000 after '-');
/// out of range, decimals give +-inf or +-0. One exception, where this
/// reader keeps the correctly rounded result: a hexadecimal float whose
/// value lies among the subnormals (below 2^-126), which glibc 2.36 can round
/// one unit too low ("0x1.000001p-150" reads 2^-149 here and 0 in glibc; of
/// 2 million random hexadecimal texts, 179 differ, all of them subnormal and
/// each in the last bit, glibc's reading being the one not correctly
/// rounded).
/// \param text A NUL-terminated text; null reads as empty.
/// \param value Written only when a number converts; null: nothing is read.
/// \return 1 when a number converted, 0 when the text does not begin with one
///   (value untouched), -1 for an empty or blank text.
QORMOXSHADERS_API int sscanfScalar(const char* text, float* value);
/// Reads three floats separated by white space or, failing that, by commas
/// ("1 2 3", "1,2,3", "1, 2, 3"), with the conventions of sscanfScalar().
/// The comma attempt runs whenever the blank one reads fewer than three, and
/// its count is returned: "1 2" gives 1 (y keeps 2), "1 ,2,3" gives 1.
/// \return The number of components read by the last attempt, 0..3, or -1 for
///   an empty or blank text. Only converted components are written. A null
///   output ends the scan before it: the components before it are read.
QORMOXSHADERS_API int sscanfVector(const char* text, float* x, float* y, float* z);
/// Reads four floats, as sscanfVector() reads three: the count 0..4, or -1
/// for an empty or blank text. Three blank-separated numbers give 1 (the
/// comma attempt stores r again; g and b keep the first attempt's values).
QORMOXSHADERS_API int sscanfColor(const char* text, float* r, float* g, float* b, float* a);
