#include "textures/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace moxpreview {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

std::size_t SkipDigits(const std::string& text, std::size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// The end of the decimal number that starts at `at`, or `at` itself when none
// does: [+-]digits[.digits] or [+-].digits, then an optional exponent.
std::size_t DecimalEnd(const std::string& text, std::size_t at)
{
    std::size_t i = at;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t intEnd = SkipDigits(text, i);
    std::size_t end = intEnd;
    bool digits = intEnd > i;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fracEnd = SkipDigits(text, end + 1);
        digits = digits || fracEnd > end + 1;
        end = fracEnd;
    }
    if (!digits) return at;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t expEnd = SkipDigits(text, e);
        if (expEnd > e) end = expEnd;
    }
    return end;
}

constexpr std::size_t kNoSeparator = std::string::npos;

// The end of the separator at `at`: a comma and the blanks after it, or a run
// of blanks that no comma follows (the library's readers stop at a blank
// before a comma). `kind` receives ',' or ' '.
std::size_t SeparatorEnd(const std::string& text, std::size_t at, char& kind)
{
    if (at < text.size() && text[at] == ',') {
        kind = ',';
        return SkipBlanks(text, at + 1);
    }
    const std::size_t end = SkipBlanks(text, at);
    if (end == at || (end < text.size() && text[end] == ',')) return kNoSeparator;
    kind = ' ';
    return end;
}

// True when `text` is exactly `count` decimal numbers, optionally surrounded
// by blanks, separated all by commas or all by blanks: the two forms that the
// library's readers take whole.
bool IsNumberList(const std::string& text, int count)
{
    std::size_t at = SkipBlanks(text, 0);
    char first = 0;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            char kind = 0;
            at = SeparatorEnd(text, at, kind);
            if (at == kNoSeparator || (first != 0 && kind != first)) return false;
            first = kind;
        }
        const std::size_t end = DecimalEnd(text, at);
        if (end == at) return false;
        at = end;
    }
    return SkipBlanks(text, at) == text.size();
}

bool AllFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

std::optional<float> ReadScalar(const std::string& text)
{
    if (!IsNumberList(text, 1)) return std::nullopt;
    float value = 0.0f;
    if (sscanfScalar(text.c_str(), &value) != 1 || !AllFinite({value})) return std::nullopt;
    return value;
}

std::optional<int> ReadInteger(const std::string& text)
{
    std::size_t at = SkipBlanks(text, 0);
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t end = SkipDigits(text, at);
    // Nine digits always fit an int.
    if (end == at || end - at > 9 || SkipBlanks(text, end) != text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < end; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::optional<Text3DRGB> ReadColor(const std::string& text)
{
    if (!IsNumberList(text, 3)) return std::nullopt;
    Text3DRGB c{0.0f, 0.0f, 0.0f};
    if (sscanfVector(text.c_str(), &c.r, &c.g, &c.b) != 3 || !AllFinite({c.r, c.g, c.b}))
        return std::nullopt;
    return c;
}

std::optional<Region> ReadRegion(const std::string& text)
{
    if (!IsNumberList(text, 4)) return std::nullopt;
    Region r{0.0f, 0.0f, 0.0f, 0.0f};
    if (sscanfColor(text.c_str(), &r.x0, &r.y0, &r.x1, &r.y1) != 4 ||
        !AllFinite({r.x0, r.y0, r.x1, r.y1}))
        return std::nullopt;
    return r;
}

std::optional<std::vector<Text3DRGB>> ReadColorList(const std::string& text)
{
    std::vector<Text3DRGB> colors;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const auto color = ReadColor(text.substr(start, end - start));
        if (!color) return std::nullopt;
        colors.push_back(*color);
        start = end + 1;
    }
    return colors;
}

std::size_t Utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    // The length by the lead byte, and the range of the second byte that
    // excludes overlong forms, surrogates and code points above U+10FFFF.
    std::size_t length;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = at + 2; i < at + length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool IsValidUtf8(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

namespace {

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t CodePointAt(const std::string& text, std::size_t at, std::size_t length)
{
    static const unsigned leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[at]) & leadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    return point;
}

// The C1 controls (CSI, OSC, ...), and the characters that reorder, hide or
// break a line where a reader does not see it: the bidirectional embeddings,
// overrides, isolates and marks, and the line and paragraph separators.
bool IsHiddenFormatting(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string TerminalText(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0 || lead < 0x20 || lead == 0x7f) {
            line += {'\\', 'x', digits[lead >> 4], digits[lead & 15]};
            ++at;
            continue;
        }
        const char32_t point = CodePointAt(text, at, length);
        if (IsHiddenFormatting(point))
            line += {'\\',
                     'u',
                     digits[(point >> 12) & 15],
                     digits[(point >> 8) & 15],
                     digits[(point >> 4) & 15],
                     digits[point & 15]};
        else
            line.append(text, at, length);
        at += length;
    }
    return line;
}

std::string Excerpt(const std::string& text)
{
    constexpr std::size_t kMaxCharacters = 80;
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < kMaxCharacters; ++characters)
        at += std::max<std::size_t>(1, Utf8SequenceAt(text, at));
    if (at >= text.size()) return TerminalText(text);
    return TerminalText(text.substr(0, at)) + "...";
}

std::string FormatScalar(float value)
{
    // The shortest text that reads back as the same float, in the "C" form
    // whatever the locale.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatColor(Text3DRGB color)
{
    return FormatScalar(color.r) + "," + FormatScalar(color.g) + "," + FormatScalar(color.b);
}

} // namespace moxpreview
