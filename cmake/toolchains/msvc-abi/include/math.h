// Wine's math.h with what the Microsoft <math.h> adds and libc++'s <cmath>
// names: long double is double in this ABI, so each long double function
// is its double function (inline in Microsoft's header too); and functions
// the Universal CRT exports that Wine's header does not declare.
#pragma once
#include_next <math.h>

extern "C" {
// Declared ahead of the inline functions because erfl and erfcl below call erf and erfc; C linkage
// keeps the names unmangled, so they match the exports.
double __cdecl erf(double);                    // exported by ucrtbase
double __cdecl erfc(double);                   // exported by ucrtbase
float __cdecl erfcf(float);                    // exported by ucrtbase
// The second parameter is a long double, a type apart from double in C++ but with the same
// representation here, so the exported function reads it correctly.
float __cdecl nexttowardf(float, long double); // exported by ucrtbase
}

// The cast changes the type and not the value, since both types hold the same 53-bit significand.
// It also selects the double function by exact match where overloads for other types are visible.
// As inline functions, these definitions may appear in several translation units.
inline long double acosl(long double x) { return acos(static_cast<double>(x)); }
inline long double acoshl(long double x) { return acosh(static_cast<double>(x)); }
inline long double asinl(long double x) { return asin(static_cast<double>(x)); }
inline long double asinhl(long double x) { return asinh(static_cast<double>(x)); }
inline long double atanl(long double x) { return atan(static_cast<double>(x)); }
inline long double atanhl(long double x) { return atanh(static_cast<double>(x)); }
inline long double cbrtl(long double x) { return cbrt(static_cast<double>(x)); }
inline long double ceill(long double x) { return ceil(static_cast<double>(x)); }
inline long double cosl(long double x) { return cos(static_cast<double>(x)); }
inline long double coshl(long double x) { return cosh(static_cast<double>(x)); }
inline long double erfl(long double x) { return erf(static_cast<double>(x)); }
inline long double erfcl(long double x) { return erfc(static_cast<double>(x)); }
// The range is double's too: expl(710) overflows to infinity, because exp passes the largest
// double just above 709.78.
inline long double expl(long double x) { return exp(static_cast<double>(x)); }
inline long double exp2l(long double x) { return exp2(static_cast<double>(x)); }
inline long double expm1l(long double x) { return expm1(static_cast<double>(x)); }
inline long double fabsl(long double x) { return fabs(static_cast<double>(x)); }
inline long double floorl(long double x) { return floor(static_cast<double>(x)); }
inline long double lgammal(long double x) { return lgamma(static_cast<double>(x)); }
inline long double logl(long double x) { return log(static_cast<double>(x)); }
inline long double log10l(long double x) { return log10(static_cast<double>(x)); }
inline long double log1pl(long double x) { return log1p(static_cast<double>(x)); }
inline long double log2l(long double x) { return log2(static_cast<double>(x)); }
inline long double logbl(long double x) { return logb(static_cast<double>(x)); }
inline long double nearbyintl(long double x) { return nearbyint(static_cast<double>(x)); }
inline long double sinl(long double x) { return sin(static_cast<double>(x)); }
inline long double sinhl(long double x) { return sinh(static_cast<double>(x)); }
inline long double sqrtl(long double x) { return sqrt(static_cast<double>(x)); }
inline long double tanl(long double x) { return tan(static_cast<double>(x)); }
inline long double tanhl(long double x) { return tanh(static_cast<double>(x)); }
inline long double tgammal(long double x) { return tgamma(static_cast<double>(x)); }
// The first argument is the ordinate despite its name: atan2l(1, 0) is pi/2, so the order must be
// kept in the call.
inline long double atan2l(long double x, long double y)
{
    return atan2(static_cast<double>(x), static_cast<double>(y));
}
inline long double fdiml(long double x, long double y)
{
    return fdim(static_cast<double>(x), static_cast<double>(y));
}
inline long double fmaxl(long double x, long double y)
{
    return fmax(static_cast<double>(x), static_cast<double>(y));
}
inline long double fminl(long double x, long double y)
{
    return fmin(static_cast<double>(x), static_cast<double>(y));
}
// The result takes the sign of x, its quotient being truncated: fmodl(5.5, 2) is 1.5 (quotient 2).
inline long double fmodl(long double x, long double y)
{
    return fmod(static_cast<double>(x), static_cast<double>(y));
}
inline long double hypotl(long double x, long double y)
{
    return hypot(static_cast<double>(x), static_cast<double>(y));
}
// The step is one double unit: from 1 towards 2 it gives 1 + 2^-52.
inline long double nextafterl(long double x, long double y)
{
    return nextafter(static_cast<double>(x), static_cast<double>(y));
}
inline long double powl(long double x, long double y)
{
    return pow(static_cast<double>(x), static_cast<double>(y));
}
// Unlike fmodl, the quotient is rounded to nearest: remainderl(5.5, 2) is -0.5, as 2.75 rounds to
// 3.
inline long double remainderl(long double x, long double y)
{
    return remainder(static_cast<double>(x), static_cast<double>(y));
}
inline long double frexpl(long double x, int* e) { return frexp(static_cast<double>(x), e); }
inline int ilogbl(long double x) { return ilogb(static_cast<double>(x)); }
inline long double ldexpl(long double x, int e) { return ldexp(static_cast<double>(x), e); }
// The whole part is written through i unconditionally, so i must not be null. For -3.25 it stores
// -3 and returns -0.25; both parts keep the sign.
inline long double modfl(long double x, long double* i)
{
    // modf needs a double*, and a long double* does not convert to one even at equal size, so the
    // whole part passes through this local.
    double d;
    const double f = modf(static_cast<double>(x), &d);
    *i = d;
    return f;
}
// nexttoward differs from nextafter only in taking a long double target, which here fits a double
// exactly, so nextafter gives the same result.
inline long double nexttowardl(long double x, long double y)
{
    return nextafter(static_cast<double>(x), static_cast<double>(y));
}
// For 5.5 and 2 it returns -0.5 and stores 3 in q; for large quotients q is only sure to hold the
// sign and the low bits.
inline long double remquol(long double x, long double y, int* q)
{
    return remquo(static_cast<double>(x), static_cast<double>(y), q);
}
// The exponent is a long to match scalbln; long is 32 bits on Windows, so it spans the same range
// as the int of scalbnl.
inline long double scalblnl(long double x, long e) { return scalbln(static_cast<double>(x), e); }
inline long double scalbnl(long double x, int e) { return scalbn(static_cast<double>(x), e); }
