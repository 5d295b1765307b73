// The parts of the catalogs shared by their sources: the diagnostics, the
// loaded form of a catalog and its reader, the search path and the file
// reader. Not exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ZNVSysTrace;

namespace qorhost {

// The records of one catalog call for the trace "QORHostCatalog", written
// together by Write. No record text is built while that trace is off: Add
// calls `makeText` only when the trace is on. Whether it is on is asked at
// the first record, so that a call with nothing to report never asks.
class CatalogDiagnostics {
public:
    CatalogDiagnostics() = default;
    ~CatalogDiagnostics();
    CatalogDiagnostics(const CatalogDiagnostics&) = delete;
    CatalogDiagnostics& operator=(const CatalogDiagnostics&) = delete;

    bool IsOn();

    template <class MakeText> void Add(MakeText makeText)
    {
        if (IsOn()) m_Texts.push_back(makeText());
    }

    // Writes the records added so far, in order, and forgets them.
    void Write();

private:
    bool m_Asked = false;
    ZNVSysTrace* m_Trace = nullptr;
    std::vector<std::string> m_Texts;
};

// The most records of one kind (skipped lines, repeated keys) a catalog file
// reports; one more record gives the count of the rest.
inline constexpr std::size_t kMaxProblemRecordsPerFile = 10;

// A loaded catalog in two blocks: the text of every entry, "key\0value\0",
// and the offsets of the entries in that text, in the order of their keys
// (byte order). A key and a value hold no NUL (the reader skips such lines),
// so the NULs end them.
class CatalogEntries {
public:
    // The value of `key`, or null; valid while this catalog lives unchanged.
    const char* Find(const char* key) const;
    std::size_t Count() const { return m_Offsets.size(); }

private:
    friend CatalogEntries ParseCatalog(std::string text, const std::string& source,
                                       CatalogDiagnostics& problems);
    std::string m_Text;
    std::vector<std::uint32_t> m_Offsets;
};

// The entries of the catalog file text `text`; `source` names the file in the
// records of skipped lines and repeated keys (the later entry is kept). The
// text is released before the loaded form is built.
CatalogEntries ParseCatalog(std::string text, const std::string& source,
                            CatalogDiagnostics& problems);

// The folders of the search path: `pathOverride` (UTF-8) when set, else the
// environment variable QOR_CATALOG_PATH (on Windows read as wide text, so
// that any folder name comes through). Empty entries are skipped; an entry
// that is no valid path is skipped with a record.
std::vector<std::filesystem::path> SearchFolders(const std::optional<std::string>& pathOverride,
                                                 CatalogDiagnostics& problems);

enum class FileRead {
    Read,       // `text` holds the whole file
    NotRegular, // no regular file there (none, a folder, a pipe, a device), or
                // one whose reading would block: not a catalog
    Failed      // a regular file that cannot be read, or one above the cap
};

// A catalog file larger than this is not read: no real catalog comes near it.
inline constexpr std::size_t kMaxCatalogBytes = 16u * 1024u * 1024u;

// Reads the file `file` of at most kMaxCatalogBytes bytes without blocking:
// it is opened without waiting (no controlling terminal either) and its type
// is checked on the opened file, so a file swapped for a pipe after any
// earlier check cannot block the reader. `why` says what went wrong, or
// stays untouched for a file that is simply not there.
FileRead ReadCatalogFile(const std::filesystem::path& file, std::string& text, const char*& why);

// The UTF-8 text of `path` for the records, never throwing on a path the
// system holds: on Windows a wide text with no UTF-8 form (a lone surrogate)
// is shown with U+FFFD there; elsewhere the bytes are given as they are.
std::string PathText(const std::filesystem::path& path);

// The path of the UTF-8 text `text`; on Windows false when it is not valid
// UTF-8, elsewhere the bytes are the path.
bool PathFromUtf8(const std::string& text, std::filesystem::path& path);

} // namespace qorhost
