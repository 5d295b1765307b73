#include "host/QORUnicodeString.h"

#include <climits>
#include <cstring>

#include "host/QORStringInternal.h"

namespace qorhost {

std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t available)
{
    if (available == 0) return 0;
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    // The bounds of the second byte exclude overlong forms (E0, F0),
    // surrogates (ED) and code points above U+10FFFF (F4), as RFC 3629 does.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (available < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

bool IsValidUtf8(const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const std::size_t n = Utf8SequenceLength(bytes + i, length - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t Utf8CutAtOrBefore(const char* text, std::size_t length, std::size_t cut)
{
    if (cut >= length) return length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // A sequence is at most four bytes, so only the three bytes before the
    // cut can begin one that the cut would split.
    for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
        const std::size_t start = cut - back;
        const std::size_t n = Utf8SequenceLength(bytes + start, length - start);
        if (n > back) return start;
        if (n != 0) break;
    }
    return cut;
}

} // namespace qorhost

QORUnicodeString::QORUnicodeString() : m_Text(qorhost::DuplicateText(nullptr)) {}

QORUnicodeString::QORUnicodeString(const char* text) : m_Text(qorhost::DuplicateText(text)) {}

QORUnicodeString::QORUnicodeString(const QORUnicodeString& other)
    : m_Text(qorhost::DuplicateText(other.m_Text))
{
}

QORUnicodeString::~QORUnicodeString() { delete[] m_Text; }

QORUnicodeString& QORUnicodeString::operator=(const QORUnicodeString& other)
{
    // Copy first, so self-assignment and a failed allocation leave this intact.
    char* copy = qorhost::DuplicateText(other.m_Text);
    delete[] m_Text;
    m_Text = copy;
    return *this;
}

const char* QORUnicodeString::ConvertToChar() const { return m_Text; }

int QORUnicodeString::GetLengthInChar() const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_Text);
    const std::size_t size = std::strlen(m_Text);
    // The count cannot exceed the byte size, which is far below INT_MAX for
    // any text the host holds; saturate rather than wrap all the same.
    long long count = 0;
    for (std::size_t i = 0; i < size; ++count) {
        const std::size_t n = qorhost::Utf8SequenceLength(bytes + i, size - i);
        i += (n == 0) ? 1 : n;
    }
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

} // namespace

int QORUnicodeString::ConvertToNum(int* out, const char* format) const
{
    if (out == nullptr || format == nullptr || std::strcmp(format, "%d") != 0) return 0;
    const char* p = SkipBlanks(m_Text);
    const bool negative = (*p == '-');
    if (*p == '-' || *p == '+') ++p;
    // Accumulate the magnitude in 64 bits; stop once it passes the largest
    // magnitude an int can take (2147483648, for INT_MIN), so it never overflows.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
    if (p == digits || *SkipBlanks(p) != '\0') return 0;
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX) return 0;
    *out = static_cast<int>(value);
    return 1;
}
