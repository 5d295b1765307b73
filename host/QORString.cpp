/*
 * Gives each string its own new[] buffer: the constructors and the assignment all go through
 * DuplicateText, so m_Text is never null and delete[] is the matching release.
 */
#include "host/QORString.h"

#include <cstring>

#include "host/QORStringInternal.h"

namespace qorhost {

char* DuplicateText(const char* text)
{
    if (text == nullptr) text = "";
    // The extra byte is the terminator: "abc" gives 4 and an empty text 1, so memcpy copies the
    // NUL too.
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace qorhost

QORString::QORString() : m_Text(qorhost::DuplicateText(nullptr)) {}

QORString::QORString(const char* text) : m_Text(qorhost::DuplicateText(text)) {}

QORString::QORString(char* text) : m_Text(qorhost::DuplicateText(text)) {}

QORString::QORString(const QORString& other) : m_Text(qorhost::DuplicateText(other.m_Text)) {}

QORString::~QORString() { delete[] m_Text; }

QORString& QORString::operator=(const QORString& other)
{
    // Copy first, so self-assignment and a failed allocation leave this intact.
    char* copy = qorhost::DuplicateText(other.m_Text);
    delete[] m_Text;
    m_Text = copy;
    return *this;
}

const char* QORString::ConvertToChar() const { return m_Text; }
