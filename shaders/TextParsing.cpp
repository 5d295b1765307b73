// Readers of scalar, vector and colour parameters from text, in the "C"
// numeric conventions whatever the locale of the process.
//
// The readers scan the text themselves: the grammar, the count and the bits
// of the C library's "%f" scan as glibc gives them under "C", on every
// target alike (the C runtimes of other targets read hex floats, "inf",
// "nan" and partial exponents differently). std::from_chars does the exactly
// rounded conversion; no locale is consulted, so the process's locale and
// every other thread's are never touched.
#include <charconv>
#include <cmath>
#include <cstdio> // EOF
#include <limits>
#include <optional>

#include "shaders/QORMoxShading.h"

namespace {

bool IsCWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsHexDigit(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

// Whether the text at p starts with the lower-case word, in either case. The
// comparison stops at the first difference, so it never reads past the NUL.
bool StartsWithWord(const char* p, const char* word)
{
    for (; *word != '\0'; ++p, ++word)
        if (Lower(*p) != *word) return false;
    return true;
}

const char* SkipWhiteSpace(const char* p)
{
    while (IsCWhiteSpace(*p))
        ++p;
    return p;
}

// The characters one "%f" conversion takes, and what they spell. The scan
// takes characters for as long as they can continue a number and never
// steps back over more than one, so it may take more than converts: "1e" and
// "1e+" are taken whole and read as 1, "0x." is taken whole and read as 0.
struct Field {
    enum Kind { Mismatch, Infinity, NotANumber, Decimal, Hex };
    Kind kind = Mismatch;
    bool negative = false;
    // Where the scan goes on.
    const char* end = nullptr;
    // The digits and point (after "0x"), up to the exponent letter or the end.
    const char* mantissa = nullptr;
    const char* mantissaEnd = nullptr;
    // Past the exponent's digits; mantissaEnd when the exponent has none.
    const char* exponentEnd = nullptr;
};

// "nan" in any case, and nothing more ("nan(1)" leaves "(1)"); "inf" or
// "infinity", but a started "infinity" must be complete ("infin" converts
// nothing).
Field ReadWord(Field f, const char* p)
{
    if (Lower(*p) == 'n') {
        if (!StartsWithWord(p, "nan")) return f;
        f.kind = Field::NotANumber;
        f.end = p + 3;
        return f;
    }
    if (!StartsWithWord(p, "inf")) return f;
    p += 3;
    if (Lower(*p) == 'i') {
        if (!StartsWithWord(p, "inity")) return f;
        p += 5;
    }
    f.kind = Field::Infinity;
    f.end = p;
    return f;
}

// Digits with at most one point, then an exponent letter ('e', or 'p' after
// "0x") once a digit was seen, a sign right after the letter, and the
// exponent's decimal digits.
Field ReadNumber(Field f, const char* p)
{
    const char* const start = p;
    const bool hex = p[0] == '0' && Lower(p[1]) == 'x';
    if (hex) p += 2;
    const char exponentLetter = hex ? 'p' : 'e';
    const char* const mantissa = p;
    const char* letter = nullptr;
    bool digit = false, point = false, exponentDigit = false;
    for (;; ++p) {
        const char c = *p;
        if (letter != nullptr) {
            if (IsDigit(c))
                exponentDigit = true;
            else if (!(p == letter + 1 && (c == '+' || c == '-')))
                break;
        } else if (IsDigit(c) || (hex && IsHexDigit(c))) {
            digit = true;
        } else if (digit && Lower(c) == exponentLetter) {
            letter = p;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Nothing after the sign or after "0x", or a decimal point alone (".",
    // "-."): no number.
    if (p == mantissa || (!digit && !hex)) return f;
    f.kind = hex ? Field::Hex : Field::Decimal;
    f.end = p;
    f.mantissa = mantissa;
    f.mantissaEnd = letter != nullptr ? letter : p;
    f.exponentEnd = exponentDigit ? p : f.mantissaEnd;
    // "0x." converts as its leading "0".
    if (!digit) {
        f.mantissa = start;
        f.mantissaEnd = f.exponentEnd = start + 1;
    }
    return f;
}

Field ReadField(const char* p)
{
    Field f;
    if (*p == '+' || *p == '-') {
        f.negative = *p == '-';
        ++p;
    }
    if (Lower(*p) == 'n' || Lower(*p) == 'i') return ReadWord(f, p);
    return ReadNumber(f, p);
}

// The decimal exponent's value, saturated far beyond any float's range.
long long ExponentValue(const char* letter, const char* end)
{
    constexpr long long kSaturation = 1LL << 40;
    const char* p = letter + 1;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long long e = 0;
    for (; p != end; ++p)
        if (e < kSaturation) e = e * 10 + (*p - '0');
    return negative ? -e : e;
}

// The place of a field's leading nonzero digit plus its exponent (in bits for
// hex, in decimal digits otherwise), or none when every digit is zero. A
// number beyond the float range lies above it (10^38, 2^127) when this is
// positive and below it (10^-45, 2^-149) otherwise.
std::optional<long long> LeadingPlace(const Field& f)
{
    long long whole = 0, leadingZeros = 0;
    bool point = false, nonzero = false;
    for (const char* p = f.mantissa; p != f.mantissaEnd; ++p) {
        if (*p == '.') {
            point = true;
        } else if (!point) {
            if (nonzero || *p != '0') {
                nonzero = true;
                ++whole;
            }
        } else if (!nonzero) {
            if (*p == '0')
                ++leadingZeros;
            else
                nonzero = true;
        }
    }
    if (!nonzero) return std::nullopt;
    const long long place = whole > 0 ? whole - 1 : -(leadingZeros + 1);
    const long long digitBits = f.kind == Field::Hex ? 4 : 1;
    const long long exponent =
        f.exponentEnd != f.mantissaEnd ? ExponentValue(f.mantissaEnd, f.exponentEnd) : 0;
    return place * digitBits + exponent;
}

// The magnitude of a decimal or hex field, exactly rounded.
std::optional<float> NumberMagnitude(const Field& f)
{
    const std::optional<long long> place = LeadingPlace(f);
    const auto outOfRange = [&] {
        return *place > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    };
    // Beyond 2^30 either way a nonzero field is out of range whatever its
    // digits, and from_chars is not asked: libstdc++ 12's hex conversion
    // overflows its int exponent near INT_MAX ("0x7p2147483520" gave a
    // subnormal).
    constexpr long long kFarOutOfRange = 1LL << 30;
    if (place && (*place > kFarOutOfRange || *place < -kFarOutOfRange)) return outOfRange();
    const bool hex = f.kind == Field::Hex;
    float magnitude = 0.0f;
    const auto [last, error] =
        std::from_chars(f.mantissa, f.exponentEnd, magnitude,
                        hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::result_out_of_range) return outOfRange();
    if (error != std::errc() || last != f.exponentEnd) return std::nullopt;
    return magnitude;
}

// The value of a field, or none when it converts nothing.
std::optional<float> FieldValue(const Field& f)
{
    std::optional<float> magnitude;
    switch (f.kind) {
    case Field::Mismatch: return std::nullopt;
    case Field::Infinity: magnitude = std::numeric_limits<float>::infinity(); break;
    case Field::NotANumber: magnitude = std::numeric_limits<float>::quiet_NaN(); break;
    case Field::Decimal:
    case Field::Hex: magnitude = NumberMagnitude(f); break;
    }
    if (!magnitude) return std::nullopt;
    // The sign applies to zeros, infinities and NaN alike.
    return std::copysign(*magnitude, f.negative ? -1.0f : 1.0f);
}

// One scan of the whole text with the format "%f<sep>%f..." of count
// conversions (1..4) into outputs: a blank separator matches any run of white
// space, which each conversion skips anyway; a comma must match a comma. The
// result is the number of components stored, or EOF when the text ends (or
// holds only white space) before the first conversion; a null text reads as
// an empty one. A null output ends the scan before its component: nothing is
// written through it, and the result counts the components before it.
int ScanFloats(const char* text, char separator, float* const (&outputs)[4], int count)
{
    const char* p = text == nullptr ? "" : text;
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && separator == ',') {
            if (*p != ',') return stored;
            ++p;
        }
        p = SkipWhiteSpace(p);
        if (*p == '\0') return stored == 0 ? EOF : stored;
        if (outputs[i] == nullptr) return stored;
        const Field field = ReadField(p);
        const std::optional<float> value = FieldValue(field);
        if (!value) return stored;
        *outputs[i] = *value;
        ++stored;
        p = field.end;
    }
    return stored;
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
