// Uniform Catmull-Rom splines over float, colour and byte knots, evaluated at
// a parameter in -1..1: one span selection, then one cubic per channel.
//
// Bit-exact; each parenthesised step is one float operation, evaluated in the
// order written. The terms with coefficient 0 are evaluated too, so a
// non-finite knot in the window makes the result NaN.
#include <cmath>

#include "shaders/ShadingMathImpl.h"

namespace {

// Where in the knot array the parameter falls: span j, its direction and the
// local parameter t. Only knots j .. j + 3 are read, and at the end of the
// range (j = n) only the second knot of the window.
struct Span {
    bool valid; // at least four knots and a parameter that is a number
    int first;  // j
    bool reversed;
    bool atEnd; // j = n: the result is the window's second knot
    float t;
};

Span SelectSpan(float x, int nknots)
{
    // Compared before subtracting, so no knot count can overflow.
    if (nknots < 4) return {};
    // A NaN parameter selects no span and gives 0 (black), like too few knots.
    if (x != x) return {};
    const int n = nknots - 3;
    const float a = shading::AsWritten(std::fabs(x) > 1.0f) ? 1.0f : std::fabs(x);
    const float s = shading::ToFloat(n) * a;
    const int truncated = shading::TruncateToInt(s);
    const int j = truncated > n ? n : truncated;
    return {true, j, x < 0.0f, j == n, s - shading::ToFloat(j)};
}

// The index of knot i (0..3) of the window.
int WindowKnot(const Span& span, int i)
{
    return span.reversed ? span.first + 3 - i : span.first + i;
}

template <class KnotValue> float EvaluateSpan(const Span& span, KnotValue knot)
{
    if (!span.valid) return 0.0f;
    // The window's last knot would lie one past the array; it carries no weight.
    if (span.atEnd) return knot(WindowKnot(span, 1));

    const float k0 = knot(WindowKnot(span, 0));
    const float k1 = knot(WindowKnot(span, 1));
    const float k2 = knot(WindowKnot(span, 2));
    const float k3 = knot(WindowKnot(span, 3));
    const float c3 = (((1.5f * k1) - (0.5f * k0)) - (1.5f * k2)) + (0.5f * k3);
    const float c2 = ((k0 - (2.5f * k1)) + (k2 + k2)) - (0.5f * k3);
    const float c1 = (((0.0f * k1) - (0.5f * k0)) + (0.5f * k2)) + (0.0f * k3);
    const float c0 = (((0.0f * k0) + k1) + (0.0f * k2)) + (0.0f * k3);
    const float t = span.t;
    return (((((c3 * t) + c2) * t) + c1) * t) + c0;
}

} // namespace

float SplineFloat(float x, int nknots, float* knots)
{
    const Span span = SelectSpan(x, nknots);
    return EvaluateSpan(span, [knots](int i) { return knots[i]; });
}

Text3DRGB SplineRGB(float x, int nknots, Text3DRGB* knots)
{
    const Span span = SelectSpan(x, nknots);
    return {EvaluateSpan(span, [knots](int i) { return knots[i].r; }),
            EvaluateSpan(span, [knots](int i) { return knots[i].g; }),
            EvaluateSpan(span, [knots](int i) { return knots[i].b; })};
}

float SplineUInt(float x, int nknots, unsigned char* knots)
{
    const Span span = SelectSpan(x, nknots);
    return EvaluateSpan(span, [knots](int i) { return static_cast<float>(knots[i]); });
}
