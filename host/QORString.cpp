#include "host/QORString.h"

#include <cstring>

#include "host/QORStringInternal.h"

namespace qorhost {

char* DuplicateText(const char* text)
{
    if (text == nullptr) text = "";
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace qorhost

QORString::QORString() : text_(qorhost::DuplicateText(nullptr)) {}

QORString::QORString(const char* text) : text_(qorhost::DuplicateText(text)) {}

QORString::QORString(char* text) : text_(qorhost::DuplicateText(text)) {}

QORString::QORString(const QORString& other) : text_(qorhost::DuplicateText(other.text_)) {}

QORString::~QORString() { delete[] text_; }

QORString& QORString::operator=(const QORString& other)
{
    // Copy first, so self-assignment and a failed allocation leave this intact.
    char* copy = qorhost::DuplicateText(other.text_);
    delete[] text_;
    text_ = copy;
    return *this;
}

const char* QORString::ConvertToChar() const { return text_; }
