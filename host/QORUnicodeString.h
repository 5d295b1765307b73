/// \file
/// The host's Unicode string. It keeps its text as UTF-8, so the 8-bit text is
/// the UTF-8 encoding and the length counts characters, not bytes.
#pragma once

#include "host/QORHostExport.h"

/// The host's Unicode string, kept as UTF-8.
class QORHOST_API QORUnicodeString {
public:
    /// An empty string.
    QORUnicodeString();
    /// A copy of the UTF-8 `text`, kept byte for byte; a null `text` gives an
    /// empty string.
    QORUnicodeString(const char* text);
    /// A copy of the text.
    QORUnicodeString(const QORUnicodeString& other);
    ~QORUnicodeString();
    /// Replaces the text with a copy of `other`'s.
    QORUnicodeString& operator=(const QORUnicodeString& other);

    /// The UTF-8 text, valid while this string lives unchanged; never null.
    const char* ConvertToChar() const;

    /// The number of characters: each well-formed UTF-8 sequence counts one,
    /// and so does each byte that does not begin one (a stray continuation
    /// byte, a byte of an overlong form, a surrogate or a code point above
    /// U+10FFFF, a byte of a truncated sequence), as a decoder that replaces
    /// every such byte by U+FFFD counts. A truncated sequence thus counts one
    /// per byte: `"\xE2\x82"` counts 2, where a decoder that replaces each
    /// maximal ill-formed subpart by one U+FFFD (Unicode's recommended
    /// practice) counts 1.
    int GetLengthInChar() const;

    /// Reads the whole text as a decimal integer when `format` is "%d" (the one
    /// format supported) and returns 1, writing `*out`; otherwise returns 0 and
    /// leaves `*out` untouched. The text is optional blanks (space, tab, line
    /// feed, carriage return, vertical tab, form feed), an optional `+` or `-`,
    /// one or more decimal digits, then optional blanks and nothing else:
    /// "42abc", "4 2", "" and "0x10" do not convert. A value outside the range
    /// of `int` (-2147483648..2147483647) does not convert either, rather than
    /// wrapping or saturating. A null `out` or `format` returns 0.
    int ConvertToNum(int* out, const char* format) const;

private:
    char* m_Text;
};
