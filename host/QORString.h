/// \file
/// The host's 8-bit string: a NUL-terminated byte text owned by the string.
#pragma once

#include "host/QORHostExport.h"

/// The host's 8-bit string: a NUL-terminated byte text owned by the string.
class QORHOST_API QORString {
public:
    /// An empty string.
    QORString();
    /// A copy of `text`; a null `text` gives an empty string.
    QORString(const char* text);
    /// The same as the const form: a copy of `text`, empty when null. Callers
    /// of the platform pass only null here.
    QORString(char* text);
    /// A copy of the text.
    QORString(const QORString& other);
    ~QORString();
    /// Replaces the text with a copy of `other`'s.
    QORString& operator=(const QORString& other);

    /// The text, valid while this string lives unchanged; never null.
    const char* ConvertToChar() const;

private:
    char* m_Text;
};
