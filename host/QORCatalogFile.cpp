// The catalog file format: UTF-8 text, one `key = value` entry a line.
#include <cstring>
#include <utility>

#include "host/QORCatalogInternal.h"
#include "host/QORStringInternal.h"

namespace qorhost {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Replaces the escapes \\ \n \t \s (a space, so that a value may begin or end
// with one); false on any other escape or a backslash that ends the value.
bool Unescape(const std::string& raw, std::string& value)
{
    value.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            value += raw[i];
            continue;
        }
        if (++i == raw.size()) return false;
        switch (raw[i]) {
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 's': value += ' '; break;
        default: return false;
        }
    }
    return true;
}

// Reads one line that is neither blank nor a comment; on success fills `key`
// and `value`, otherwise returns why the line is skipped.
const char* ReadEntry(const std::string& line, std::string& key, std::string& value)
{
    if (line.find('\0') != std::string::npos) return "holds a NUL byte";
    if (!IsValidUtf8(line.data(), line.size())) return "is not valid UTF-8";
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return "has no '='";
    key = Trim(line.substr(0, equals));
    if (key.empty()) return "has an empty key";
    for (char c : key)
        if (IsBlank(c) || c == '\\') return "has a blank or a backslash in its key";
    if (!Unescape(Trim(line.substr(equals + 1)), value)) return "has an unknown escape";
    return nullptr;
}

bool IsBlankOrComment(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

std::string Problem(const std::string& source, std::size_t lineNumber, const char* what)
{
    return source + ":" + std::to_string(lineNumber) + ": line " + what;
}

} // namespace

CatalogEntries ParseCatalog(const std::string& text, const std::string& source,
                            std::vector<std::string>& problems)
{
    CatalogEntries entries;
    // A byte-order mark at the start is not part of the first line.
    std::size_t start = (text.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
    for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsBlankOrComment(line)) continue;
        std::string key, value;
        if (const char* why = ReadEntry(line, key, value)) {
            problems.push_back(Problem(source, lineNumber, why) + "; skipped");
            continue;
        }
        if (entries.count(key) != 0)
            problems.push_back(
                Problem(source, lineNumber, "repeats a key; the later entry is kept"));
        entries[key] = std::move(value);
    }
    return entries;
}

} // namespace qorhost
