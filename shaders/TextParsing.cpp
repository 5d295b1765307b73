// Readers of scalar, vector and colour parameters from text, in the "C"
// numeric conventions whatever the locale of the process.
//
// The scans run under a locale object of their own, "C" in every category
// (decimal point and white space alike), made for the call and freed before it
// returns: the process's locale and every other thread's locale are never
// touched, and the library keeps no state for it.
#if defined(_WIN32)
// _sscanf_l is the scan that takes a locale; its secure variant adds nothing
// for %f, which reads no string.
#define _CRT_SECURE_NO_WARNINGS
#endif

#include <locale.h> // newlocale / uselocale, or _create_locale on Windows
#include <stdio.h>  // sscanf, or _sscanf_l on Windows

#include "shaders/QORMoxShading.h"

namespace {

#if defined(_WIN32)

// The CRT's scan with an explicit locale; the thread's locale is not changed.
template <class... Outputs> int ScanInC(const char* text, const char* format, Outputs... outputs)
{
    const _locale_t c = _create_locale(LC_ALL, "C");
    // Without a locale object (out of memory) nothing is read.
    if (c == nullptr) return 0;
    const int n = _sscanf_l(text, format, c, outputs...);
    _free_locale(c);
    return n;
}

#else

// The scan runs under the "C" locale installed for the calling thread alone,
// and the thread's previous locale (often the global one) is restored after.
// glibc hands out its built-in "C" object here without allocating.
template <class... Outputs> int ScanInC(const char* text, const char* format, Outputs... outputs)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // Without a locale object (out of memory) nothing is read.
    if (c == static_cast<locale_t>(0)) return 0;
    const locale_t previous = uselocale(c);
    const int n = sscanf(text, format, outputs...);
    uselocale(previous);
    freelocale(c);
    return n;
}

#endif

// The longest format, "%f,%f,%f,%f", and its terminating NUL.
constexpr int kFormatSize = 12;

// The format of `count` float conversions separated by `separator`, cut
// before the first null output: the scan ends there, nothing is written
// through the null pointer, and the result counts the components before it.
void BuildFormat(char (&format)[kFormatSize], char separator, float* const* outputs, int count)
{
    int length = 0;
    for (int i = 0; i < count && outputs[i] != nullptr; ++i) {
        if (i > 0) format[length++] = separator;
        format[length++] = '%';
        format[length++] = 'f';
    }
    format[length] = '\0';
}

bool IsCWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An empty or blank text ends before the first conversion, for which the scan
// reports EOF. It is decided here, so that every C runtime reports it alike
// (Wine's _sscanf_l gives 0 for a blank text) and also when the format was
// cut before its first conversion.
bool EndsBeforeFirstConversion(const char* text)
{
    while (IsCWhiteSpace(*text))
        ++text;
    return *text == '\0';
}

// One scan of the whole text with "%f<sep>%f..." into count outputs (1..4).
// The unused trailing arguments are null and, past the format, never read.
int ScanFloats(const char* text, char separator, float* const (&outputs)[4], int count)
{
    // A null text reads as an empty one.
    if (text == nullptr || EndsBeforeFirstConversion(text)) return EOF;
    char format[kFormatSize];
    BuildFormat(format, separator, outputs, count);
    return ScanInC(text, format, outputs[0], outputs[1], outputs[2], outputs[3]);
}

// The blank-separated attempt, then the comma-separated one whenever the
// first converts fewer than count components; the last result is returned.
int ScanComponents(const char* text, float* const (&outputs)[4], int count)
{
    const int n = ScanFloats(text, ' ', outputs, count);
    if (n >= count) return n;
    return ScanFloats(text, ',', outputs, count);
}

} // namespace

int sscanfScalar(const char* text, float* value)
{
    return ScanFloats(text, ' ', {value, nullptr, nullptr, nullptr}, 1);
}

int sscanfVector(const char* text, float* x, float* y, float* z)
{
    return ScanComponents(text, {x, y, z, nullptr}, 3);
}

int sscanfColor(const char* text, float* r, float* g, float* b, float* a)
{
    return ScanComponents(text, {r, g, b, a}, 4);
}
