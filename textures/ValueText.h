// Option values read from text: numbers, colours, rectangles and colour lists.
//
// The numbers themselves are converted by the library's own readers
// (sscanfScalar, sscanfVector, sscanfColor), which apply the "C" numeric
// conventions, so "0.5" means the same under every locale. Those readers stop
// at the first character that is not part of a number; these functions first
// check that the whole text is numbers and separators, so "0.5x" or "1,2" for
// a colour is refused instead of being read in part.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shaders/QORMoxShading.h"

namespace moxpreview {

// The rectangle of the plane that an image samples.
struct Region {
    float x0;
    float y0;
    float x1;
    float y1;
};

// One finite decimal number: [+-]digits[.digits][e[+-]digits]. No hex, no
// inf or nan, nothing before or after but blanks.
std::optional<float> ReadScalar(const std::string& text);

// A decimal integer of at most nine digits, with an optional sign.
std::optional<int> ReadInteger(const std::string& text);

// Three numbers r,g,b separated by commas (blanks may follow a comma) or by
// blanks alone.
std::optional<Text3DRGB> ReadColor(const std::string& text);

// Four numbers x0,y0,x1,y1, separated as for a colour.
std::optional<Region> ReadRegion(const std::string& text);

// Colours separated by ';', as in "0,0,0; 1,0.5,0; 1,1,1".
std::optional<std::vector<Text3DRGB>> ReadColorList(const std::string& text);

// The byte length (1 to 4) of the well-formed UTF-8 sequence that starts at
// `at` in `text`, or 0 where the bytes are not one: a stray continuation
// byte, an overlong form, a surrogate, a code point beyond U+10FFFF, or a
// sequence cut short by the end of the text.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at);

// Whether `text` is well-formed UTF-8 throughout.
bool IsValidUtf8(const std::string& text);

// `text` as one line that cannot steer a terminal: C0 controls and DEL, and
// every byte that is not part of well-formed UTF-8, as \xNN; the C1 controls
// U+0080..U+009F (CSI, OSC, ...) and the characters that reorder or break a
// line unseen (the bidirectional controls U+202A..U+202E, U+2066..U+2069,
// the marks U+200E, U+200F, U+061C, the separators U+2028, U+2029) as
// \uNNNN. Everything else, printable UTF-8 included, is kept.
std::string TerminalText(const std::string& text);

// At most the first 80 characters of `text` (whole UTF-8 sequences), then
// "..." where it was cut, as TerminalText: how a message quotes text read
// from a file or given by a caller.
std::string Excerpt(const std::string& text);

// The shortest text that reads back as the same float (for the help text, the
// gallery index and error messages).
std::string FormatScalar(float value);
std::string FormatColor(Text3DRGB color);

} // namespace moxpreview
