// The catalog file format: UTF-8 text, one `key = value` entry a line, and the
// compact loaded form of a catalog.
#include <algorithm>
#include <cstring>
#include <queue>
#include <utility>

#include "host/QORCatalogInternal.h"
#include "host/QORStringInternal.h"

namespace qorhost {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Appends `raw` with the escapes \\ \n \t \s (a space, so that a value may
// begin or end with one) replaced; false on any other escape or a backslash
// that ends the value.
bool AppendUnescaped(std::string_view raw, std::string& out)
{
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size()) return false;
        switch (raw[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        default: return false;
        }
    }
    return true;
}

// Reads one line that is neither blank nor a comment and appends its entry to
// `out` as "key\0value\0"; otherwise leaves `out` as it was and returns why
// the line is skipped.
const char* AppendEntry(std::string_view line, std::string& out)
{
    if (line.find('\0') != std::string_view::npos) return "holds a NUL byte";
    if (!IsValidUtf8(line.data(), line.size())) return "is not valid UTF-8";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return "has no '='";
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) return "has an empty key";
    for (char c : key)
        if (IsBlank(c) || c == '\\') return "has a blank or a backslash in its key";
    const std::size_t start = out.size();
    out.append(key);
    out += '\0';
    if (!AppendUnescaped(Trim(line.substr(equals + 1)), out)) {
        out.resize(start);
        return "has an unknown escape";
    }
    out += '\0';
    return nullptr;
}

bool IsBlankOrComment(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

std::string Problem(const std::string& source, std::size_t lineNumber, const char* what)
{
    return source + ":" + std::to_string(lineNumber) + ": line " + what;
}

// The count of the problems of one kind beyond those reported.
void AddRest(CatalogDiagnostics& problems, const std::string& source, std::size_t count,
             const char* what)
{
    if (count <= kMaxProblemRecordsPerFile) return;
    problems.Add([&] {
        return source + ": " + std::to_string(count - kMaxProblemRecordsPerFile) + " more " + what +
               " not reported";
    });
}

// An entry while the file is read: its offset in the text of entries and its
// line.
struct Entry {
    std::uint32_t offset;
    std::uint32_t line;
};

// The most entries the text `text` can hold: one a line, each with an '=',
// and each but the last taking at least three bytes ("k=" and a line feed).
std::size_t MaxEntries(std::string_view text)
{
    const auto count = [&](char c) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
    };
    return std::min({count('\n') + 1, count('='), (text.size() + 1) / 3});
}

// The bytes of the entry at `entry`, "key\0value\0".
std::size_t EntryBytes(const char* entry)
{
    const std::size_t keyBytes = std::strlen(entry) + 1;
    return keyBytes + std::strlen(entry + keyBytes) + 1;
}

} // namespace

const char* CatalogEntries::Find(const char* key) const
{
    const char* text = m_Text.data();
    const auto found = std::lower_bound(
        m_Offsets.begin(), m_Offsets.end(), key,
        [text](std::uint32_t offset, const char* k) { return std::strcmp(text + offset, k) < 0; });
    if (found == m_Offsets.end() || std::strcmp(text + *found, key) != 0) return nullptr;
    return text + *found + std::strlen(text + *found) + 1;
}

CatalogEntries ParseCatalog(std::string text, const std::string& source,
                            CatalogDiagnostics& problems)
{
    // Each entry is written once, in file order; its text is never longer
    // than its line, so the reservations below are never exceeded.
    std::string entryText;
    entryText.reserve(text.size() + 1);
    std::vector<Entry> entries;
    entries.reserve(MaxEntries(text));
    std::size_t skipped = 0;
    // A byte-order mark at the start is not part of the first line.
    std::size_t start = (text.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
    for (std::size_t lineNumber = 1; start < text.size(); ++lineNumber) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsBlankOrComment(line)) continue;
        const std::size_t offset = entryText.size();
        if (const char* why = AppendEntry(line, entryText)) {
            if (++skipped <= kMaxProblemRecordsPerFile)
                problems.Add([&] { return Problem(source, lineNumber, why) + "; skipped"; });
            continue;
        }
        entries.push_back(
            {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(lineNumber)});
    }
    AddRest(problems, source, skipped, "skipped lines");
    std::string().swap(text);

    // By key, and in file order among the entries of one key: the last of a
    // run is the one kept.
    const char* all = entryText.data();
    std::sort(entries.begin(), entries.end(), [all](const Entry& a, const Entry& b) {
        const int order = std::strcmp(all + a.offset, all + b.offset);
        return order != 0 ? order < 0 : a.offset < b.offset;
    });
    // The lines of the first repeats in file order, largest on top.
    std::priority_queue<std::uint32_t> reported;
    std::size_t repeats = 0, keptBytes = 0, kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char* entry = all + entries[i].offset;
        const bool repeat = i > 0 && std::strcmp(all + entries[i - 1].offset, entry) == 0;
        if (repeat) {
            ++repeats;
            if (problems.IsOn()) {
                reported.push(entries[i].line);
                if (reported.size() > kMaxProblemRecordsPerFile) reported.pop();
            }
        }
        const bool last =
            i + 1 == entries.size() || std::strcmp(all + entries[i + 1].offset, entry) != 0;
        if (!last) continue;
        keptBytes += EntryBytes(entry);
        entries[kept++] = entries[i];
    }
    std::vector<std::uint32_t> lines;
    for (; !reported.empty(); reported.pop())
        lines.push_back(reported.top());
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        problems.Add(
            [&] { return Problem(source, *line, "repeats a key; the later entry is kept"); });
    AddRest(problems, source, repeats, "repeated keys");

    // The loaded form holds exactly the kept entries.
    CatalogEntries loaded;
    loaded.m_Text.reserve(keptBytes);
    loaded.m_Offsets.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const char* entry = all + entries[i].offset;
        loaded.m_Offsets.push_back(static_cast<std::uint32_t>(loaded.m_Text.size()));
        loaded.m_Text.append(entry, EntryBytes(entry));
    }
    return loaded;
}

} // namespace qorhost
