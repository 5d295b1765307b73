// Text helpers shared by the strings, catalogs and trace of QORHost; not
// exported.
#pragma once

#include <cstddef>

namespace qorhost {

// A new[]-allocated copy of `text`; a null `text` gives an empty text.
char* DuplicateText(const char* text);

// The byte length of the well-formed UTF-8 sequence at `p` (1 to 4), reading
// at most `available` bytes, or 0 when the bytes there are not well formed.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t available);

// Whether `length` bytes at `text` are entirely well-formed UTF-8.
bool IsValidUtf8(const char* text, std::size_t length);

// The largest cut <= `cut` that does not split a well-formed UTF-8 sequence
// of the `length` bytes at `text`.
std::size_t Utf8CutAtOrBefore(const char* text, std::size_t length, std::size_t cut);

} // namespace qorhost
