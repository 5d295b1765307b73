#include "textures/Presets.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/QORCatalog.h"
// For the host's cap on a catalog file, which the tool's reading keeps too.
#include "host/QORCatalogInternal.h"
#include "textures/Spelling.h"
#include "textures/ValueText.h"

namespace moxpreview {
namespace {

constexpr std::size_t kMaxPresetName = 64;
constexpr const char* kCatalogExtension = ".rsc";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

void SetCatalogSearchPath(const std::string& folder)
{
#if defined(_WIN32)
    _putenv_s("QOR_CATALOG_PATH", folder.c_str());
#else
    setenv("QOR_CATALOG_PATH", folder.c_str(), 1);
#endif
}

#if defined(_WIN32)
constexpr char kSearchPathSeparator = ';';
#else
constexpr char kSearchPathSeparator = ':';
#endif

// The folder as an absolute path without "." or ".." steps or a trailing
// separator, so that it compares equal to the folder of its files.
std::filesystem::path Absolute(const std::string& folder)
{
    std::error_code error;
    auto path = std::filesystem::absolute(std::filesystem::u8path(folder), error);
    if (error) return std::filesystem::u8path(folder);
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

// The folder as one entry of the host's search path, which splits at the
// separator: the absolute path, or else the path relative to the working
// folder when only the working folder's own path holds the separator.
std::optional<std::string> SearchPathEntry(const std::filesystem::path& absolute)
{
    const auto holdsNoSeparator = [](const std::string& path) {
        return !path.empty() && path.find(kSearchPathSeparator) == std::string::npos;
    };
    if (holdsNoSeparator(absolute.u8string())) return absolute.u8string();
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    const std::string relative = absolute.lexically_relative(working).u8string();
    if (holdsNoSeparator(relative)) return relative;
    return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// `raw` with the escapes \\ \n \t \s replaced, as the host reads a value;
// nullopt for any other escape or a backslash at the end.
std::optional<std::string> Unescaped(const std::string& raw)
{
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            value += raw[i];
            continue;
        }
        if (++i == raw.size()) return std::nullopt;
        switch (raw[i]) {
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 's': value += ' '; break;
        default: return std::nullopt;
        }
    }
    return value;
}

CatalogLine ReadLine(const std::string& raw, std::size_t number)
{
    CatalogLine line;
    line.number = number;
    const std::string text = Trimmed(raw);
    if (text.empty() || text[0] == '#') return line;
    line.kind = CatalogLine::Kind::Refused;
    if (text.find('\0') != std::string::npos) {
        line.problem = "a NUL byte";
        return line;
    }
    if (!IsValidUtf8(text)) {
        line.problem = "not valid UTF-8";
        return line;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        line.problem = "not a 'Key = Value' line: " + Excerpt(text);
        return line;
    }
    const std::string key = Trimmed(text.substr(0, equals));
    if (key.empty() || key.find_first_of(" \t\\") != std::string::npos) {
        line.problem =
            "bad key '" + Excerpt(key) + "' (a key is a word without blanks or backslashes)";
        return line;
    }
    auto value = Unescaped(Trimmed(text.substr(equals + 1)));
    if (!value) {
        line.problem = Excerpt(key) + ": an escape other than \\\\, \\n, \\t or \\s";
        return line;
    }
    line.kind = CatalogLine::Kind::Entry;
    line.key = key;
    line.value = std::move(*value);
    return line;
}

std::string Located(const std::filesystem::path& file, std::size_t line)
{
    return TerminalText(file.u8string()) + ":" + std::to_string(line) + ": ";
}

// The problems of a file or a chain, one a line ("FILE:LINE: ...").
using Problems = std::vector<std::string>;

// A catalog file as this layer read it: its lines, or why it was not read.
struct CatalogFile {
    std::filesystem::path path;
    std::string refused; // why the file was not read; then `lines` is empty
    std::vector<CatalogLine> lines;
    // The line of the entry the host keeps (the last) of each key.
    std::map<std::string, const CatalogLine*> entries;

    const CatalogLine* Entry(const std::string& key) const
    {
        const auto found = entries.find(key);
        return found == entries.end() ? nullptr : found->second;
    }
    bool Clean() const
    {
        return refused.empty() && std::none_of(lines.begin(), lines.end(), [](const auto& l) {
                   return l.kind == CatalogLine::Kind::Refused;
               });
    }
};

// What the chain from one catalog gives, worked out once for every preset
// that shares the catalog: so a listing reads each file once and takes time
// in proportion to the total size of the chains, however deep.
struct Link {
    std::string error;  // the chain is broken: missing parent or a loop
    std::string root;   // the catalog at the root of the chain
    std::string parent; // empty at the root
    // The nearest Texture entry of the chain; null where none.
    const CatalogLine* texture = nullptr;
};

std::string ChainText(const std::vector<std::string>& chain)
{
    std::string text;
    for (const std::string& name : chain)
        text += (text.empty() ? "" : " -> ") + name;
    return text;
}

// The catalog names every lookup of the layer made the host load, and the
// search path they were loaded under: a new search path drops them all, so
// that no catalog of an earlier folder answers for the new one.
struct HostCatalogs {
    std::mutex mutex;
    std::string searchPath;
    std::set<std::string> loaded;
};

HostCatalogs& Host()
{
    static HostCatalogs host;
    return host;
}

void UseSearchPath(const std::string& path)
{
    HostCatalogs& host = Host();
    std::lock_guard<std::mutex> lock(host.mutex);
    if (path == host.searchPath) return;
    for (const std::string& name : host.loaded)
        QORRscCatalog::UnloadRscCatalog(name.c_str());
    host.loaded.clear();
    host.searchPath = path;
    SetCatalogSearchPath(path);
}

void NoteLoaded(const std::string& name)
{
    HostCatalogs& host = Host();
    std::lock_guard<std::mutex> lock(host.mutex);
    host.loaded.insert(name);
}

// The direct value of `key` in the resource catalog `name`, without its chain.
std::optional<std::string> OwnValue(const std::string& name, const std::string& key)
{
    NoteLoaded(name);
    QORString value;
    if (!QORRscCatalog::BuildResource(name.c_str(), key.c_str(), value, nullptr, 0, QORString()))
        return std::nullopt;
    return std::string(value.ConvertToChar());
}

// Every catalog key a texture reads, and the keys of every catalog.
std::vector<std::string> CatalogKeys(const TextureSpec* texture)
{
    std::vector<std::string> keys{kTextureKey, kDescriptionKey, kInheritsFromKey};
    const auto add = [&](const TextureSpec& t) {
        for (const OptionSpec& option : t.options)
            if (std::find(keys.begin(), keys.end(), CatalogKey(option.name)) == keys.end())
                keys.push_back(CatalogKey(option.name));
    };
    if (texture != nullptr) {
        add(*texture);
    } else {
        for (const TextureSpec* t : BatchTextures())
            add(*t);
        for (const TextureSpec& t : Textures())
            add(t);
    }
    return keys;
}

std::vector<std::string> TextureNames()
{
    std::vector<std::string> names;
    for (const TextureSpec& texture : Textures())
        names.push_back(texture.name);
    return names;
}

#if !defined(_WIN32)
// Whether a file or folder with this status may be trusted: it belongs to
// the user or root and no one else may write it, or it is a root-owned
// folder with the sticky bit (only owners may rename or remove its files).
std::string StatusProblem(const std::string& path, const struct stat& status)
{
    const uid_t user = geteuid();
    if (status.st_uid != user && status.st_uid != 0)
        return path + " belongs to another user (uid " + std::to_string(status.st_uid) +
               "); presets are read only from files and folders of your own or root's";
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool stickyRoot =
        S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 && status.st_uid == 0;
    if (othersWrite && !stickyRoot)
        return path + " may be written by group or others, who could plant presets; chmod go-w " +
               path;
    return {};
}
#endif

} // namespace

std::string UserPresetsFolder(const char* dataHome, const char* home)
{
    const auto under = [](const std::filesystem::path& base) {
        return (base / "QORMoxShaders" / "presets").u8string();
    };
    // A relative XDG_DATA_HOME is not to be used.
    if (dataHome != nullptr && std::filesystem::u8path(dataHome).is_absolute())
        return under(std::filesystem::u8path(dataHome));
    if (home != nullptr && *home != '\0')
        return under(std::filesystem::u8path(home) / ".local" / "share");
    return {};
}

bool IsPresetName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxPresetName && IsLetter(name[0]) &&
           std::all_of(name.begin(), name.end(), IsNameChar);
}

std::string OwnershipProblem(const std::filesystem::path& path)
{
#if defined(_WIN32)
    (void)path;
    return {};
#else
    std::error_code error;
    std::filesystem::path at = std::filesystem::weakly_canonical(path, error);
    if (error) at = std::filesystem::absolute(path, error);
    // From the path itself (or its nearest existing folder) up to the root.
    for (bool first = true;; first = false) {
        struct stat status;
        if (stat(at.c_str(), &status) == 0) {
            std::string problem = StatusProblem(TerminalText(at.u8string()), status);
            if (!problem.empty()) return problem;
        } else if (!first && errno != ENOENT) {
            return TerminalText(at.u8string()) + " cannot be checked: " + std::strerror(errno);
        }
        if (at == at.root_path() || at.parent_path() == at) return {};
        at = at.parent_path();
    }
#endif
}

std::string MakePresetsFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path path = Absolute(folder.u8string());
    if (std::filesystem::is_directory(path, error)) return {};
    if (path.has_relative_path() && path.parent_path() != path)
        if (std::string problem = MakePresetsFolder(path.parent_path()); !problem.empty())
            return problem;
#if defined(_WIN32)
    std::filesystem::create_directory(path, error);
    if (error) return "cannot create " + TerminalText(path.u8string()) + ": " + error.message();
#else
    // 0700 less the umask: never more than the user's own.
    if (mkdir(path.c_str(), 0700) != 0) {
        const int made = errno;
        // Made meanwhile by another: as good, if it is a folder.
        if (made == EEXIST && std::filesystem::is_directory(path, error)) return {};
        return "cannot create " + TerminalText(path.u8string()) + ": " + std::strerror(made);
    }
#endif
    return {};
}

// ---- The state of one set of folders ---------------------------------------

struct PresetCatalogs::State {
    std::mutex mutex;
    std::map<std::string, CatalogFile> files;
    std::map<std::string, Link> links;
    std::map<std::pair<std::string, const TextureSpec*>, std::shared_ptr<const Problems>> checks;
    std::map<std::pair<std::string, const TextureSpec*>, std::shared_ptr<const Problems>> chains;
    std::optional<std::vector<std::string>> names;
    std::map<std::string, std::optional<std::string>> parents;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> values;
    using Identity = std::array<std::int64_t, 7>;
    std::map<std::string, Identity> seen; // by catalog name, for Refresh

    void Clear()
    {
        files.clear();
        links.clear();
        checks.clear();
        chains.clear();
        names.reset();
        parents.clear();
        values.clear();
    }
};

namespace {

using State = PresetCatalogs::State;

// The work of one question about the catalogs, under the state's lock.
class Reader {
public:
    Reader(const PresetCatalogs& catalogs, State& state) : catalogs_(catalogs), state_(state) {}

    const CatalogFile& File(const std::string& name)
    {
        auto found = state_.files.find(name);
        if (found != state_.files.end()) return found->second;
        CatalogFile& file = state_.files[name];
        file.path = catalogs_.File(name);
        // Files of the installed folder are the installer's; every other
        // folder's must be the user's own.
        const bool owned =
            file.path.parent_path() != std::filesystem::u8path(catalogs_.InstalledFolder());
        std::string error;
        const auto text = ReadCatalogText(file.path, error, owned);
        if (!text) {
            file.refused = error;
            return file;
        }
        file.lines = ReadCatalogLines(*text);
        for (const CatalogLine& line : file.lines)
            if (line.kind == CatalogLine::Kind::Entry) file.entries[line.key] = &line;
        return file;
    }

    // Whether a folder holds anything by the catalog's file name: what is
    // not a file that reads is then a broken catalog, not a missing one.
    bool Exists(const std::string& name)
    {
        if (!IsPresetName(name)) return false;
        for (const std::string& folder : catalogs_.Folders()) {
            std::error_code error;
            const auto path = std::filesystem::u8path(folder) / (name + kCatalogExtension);
            if (std::filesystem::symlink_status(path, error).type() !=
                std::filesystem::file_type::not_found)
                return true;
        }
        return false;
    }

    std::optional<std::string> Parent(const std::string& name)
    {
        const auto found = state_.parents.find(name);
        if (found != state_.parents.end()) return found->second;
        // Nothing of a file this layer refused is taken, not even its parent's
        // name, which a message would quote.
        if (!File(name).refused.empty()) return state_.parents[name] = std::nullopt;
        return state_.parents[name] = OwnValue(name, kInheritsFromKey);
    }

    // The value of `key` in the chain from `name`, as the library's
    // hierarchical lookup gives it (the first catalog that holds the key),
    // each catalog's own answer asked of the host once.
    std::optional<std::string> Value(const std::string& name, const std::string& key)
    {
        std::vector<std::string> walked;
        std::set<std::string> seen;
        std::optional<std::string> value;
        for (std::optional<std::string> at = name; at && seen.insert(*at).second;
             at = Parent(*at)) {
            const auto found = state_.values.find({*at, key});
            if (found != state_.values.end()) {
                value = found->second;
                break;
            }
            walked.push_back(*at);
            if (File(*at).refused.empty() && (value = OwnValue(*at, key))) break;
        }
        for (const std::string& at : walked)
            state_.values[{at, key}] = value;
        return value;
    }

    // Every problem of the chain from `name` read as catalogs of `texture`,
    // file by file: each catalog's list shares its parent's where its own
    // file has none.
    std::shared_ptr<const Problems> ChainProblems(const std::string& name,
                                                  const TextureSpec* texture)
    {
        std::vector<std::string> walk;
        std::shared_ptr<const Problems> above;
        for (std::string at = name; !at.empty(); at = LinkOf(at).parent) {
            if (const auto found = state_.chains.find({at, texture});
                found != state_.chains.end()) {
                above = found->second;
                break;
            }
            walk.push_back(at);
        }
        if (!above) {
            // The top of the chain: its break, if it has one.
            const Link& top = LinkOf(walk.back());
            auto own = std::make_shared<Problems>();
            if (!top.error.empty()) own->push_back(top.error);
            above = own;
        }
        for (auto at = walk.rbegin(); at != walk.rend(); ++at) {
            const auto own = Check(*at, texture);
            if (!own->empty()) {
                auto joined = std::make_shared<Problems>();
                joined->insert(joined->end(), own->begin(), own->end());
                joined->insert(joined->end(), above->begin(), above->end());
                above = joined;
            }
            state_.chains[{*at, texture}] = above;
        }
        return above;
    }

    // The chain from `name`, worked out once for each catalog on it.
    const Link& LinkOf(const std::string& name)
    {
        if (const auto found = state_.links.find(name); found != state_.links.end())
            return found->second;
        // Up to the first catalog already worked out, the root, or a break.
        std::vector<std::string> walk{name};
        std::set<std::string> onWalk{name};
        std::string error, stop;
        for (;;) {
            const auto parent = Parent(walk.back());
            if (!parent) break;
            if (state_.links.count(*parent) != 0) {
                stop = *parent;
                break;
            }
            const CatalogFile& child = File(walk.back());
            const CatalogLine* line = child.Entry(kInheritsFromKey);
            const std::string where = line != nullptr ? Located(child.path, line->number)
                                                      : TerminalText(child.path.u8string()) + ": ";
            if (onWalk.count(*parent) != 0) {
                // The loop, from the catalog it comes back to.
                auto loop = std::vector<std::string>(std::find(walk.begin(), walk.end(), *parent),
                                                     walk.end());
                loop.push_back(*parent);
                return Loop(walk, loop);
            }
            if (!Exists(*parent)) {
                error = where + "inherits from '" + Excerpt(*parent) +
                        "', which is not a catalog in " + TerminalText(catalogs_.SearchedText()) +
                        DidYouMean(*parent, CatalogNames());
                break;
            }
            walk.push_back(*parent);
            onWalk.insert(*parent);
        }
        // From the top of the walk down, each from its parent.
        for (auto at = walk.rbegin(); at != walk.rend(); ++at) {
            Link link;
            const auto parent = at == walk.rbegin() ? std::optional<std::string>() : *(at - 1);
            const std::string above = parent ? *parent : stop;
            if (!above.empty()) {
                link = state_.links.at(above);
                link.parent = above;
            } else {
                link.root = *at;
                link.error = error;
            }
            const CatalogFile& file = File(*at);
            if (const CatalogLine* texture = file.Entry(kTextureKey)) link.texture = texture;
            state_.links[*at] = link;
        }
        return state_.links.at(name);
    }

    // The problems of the file of `name` read as a catalog of `texture`
    // (null: no texture is known), in line order.
    std::shared_ptr<const Problems> Check(const std::string& name, const TextureSpec* texture)
    {
        auto& slot = state_.checks[{name, texture}];
        if (slot) return slot;
        const CatalogFile& file = File(name);
        Problems problems;
        if (!file.refused.empty()) {
            problems.push_back(file.refused);
            return slot = std::make_shared<const Problems>(std::move(problems));
        }
        const std::vector<std::string> keys = CatalogKeys(texture);
        const std::string kind = texture != nullptr ? " (a " + texture->name + " catalog)" : "";
        for (const CatalogLine& line : file.lines) {
            const std::string at = Located(file.path, line.number);
            if (line.kind == CatalogLine::Kind::Refused) {
                problems.push_back(at + line.problem + kind);
                continue;
            }
            if (line.kind != CatalogLine::Kind::Entry) continue;
            if (std::find(keys.begin(), keys.end(), line.key) == keys.end()) {
                problems.push_back(at + "unknown key '" + Excerpt(line.key) + "'" +
                                   DidYouMean(line.key, keys) + kind);
                continue;
            }
            // Only the entry the host keeps gives a value.
            if (file.Entry(line.key) != &line) continue;
            if (line.key == kTextureKey && FindTexture(line.value) == nullptr) {
                problems.push_back(at + kTextureKey + " = '" + Excerpt(line.value) +
                                   "' is not a texture" + DidYouMean(line.value, TextureNames()));
                continue;
            }
            if (texture == nullptr) continue;
            for (const OptionSpec& option : texture->options)
                if (CatalogKey(option.name) == line.key && !ConvertValue(option, line.value))
                    problems.push_back(at + line.key + " = '" + Excerpt(line.value) + "' is not " +
                                       ExpectedForm(option));
        }
        return slot = std::make_shared<const Problems>(std::move(problems));
    }

    // The texture of the chain from `preset`, or every problem of it.
    const TextureSpec* Texture(const std::string& preset, std::string& error)
    {
        if (!IsPresetName(preset)) {
            error = "bad preset name '" + Excerpt(preset) +
                    "' (a letter, then letters, digits, '_' or '-', at most " +
                    std::to_string(kMaxPresetName) + ")";
            return nullptr;
        }
        if (!Exists(preset)) {
            error = "unknown preset '" + preset + "' (no " + preset + kCatalogExtension + " in " +
                    TerminalText(catalogs_.SearchedText()) + ")" +
                    DidYouMean(preset, PresetNames());
            return nullptr;
        }
        const Link& link = LinkOf(preset);
        const TextureSpec* texture =
            link.texture != nullptr ? FindTexture(link.texture->value) : nullptr;
        const auto problems = ChainProblems(preset, texture);
        if (!problems->empty()) {
            error.clear();
            for (const std::string& line : *problems)
                error += (error.empty() ? "" : "\n") + line;
            return nullptr;
        }
        if (texture == nullptr) {
            error = TerminalText(File(link.root).path.u8string()) + ": no catalog of the chain " +
                    ChainText(Chain(preset)) + " names a " + kTextureKey;
            return nullptr;
        }
        return texture;
    }

    // "FILE:LINE: " of the entry of `key` that the chain of `catalog` reads;
    // "preset 'NAME': " where no file shows it.
    std::string WhereInChain(const std::string& catalog, const std::string& key)
    {
        for (std::string name = catalog; !name.empty(); name = LinkOf(name).parent) {
            const CatalogFile& file = File(name);
            if (const CatalogLine* line = file.Entry(key)) return Located(file.path, line->number);
        }
        return "preset '" + catalog + "': ";
    }

    std::vector<std::string> Chain(const std::string& preset)
    {
        std::vector<std::string> chain;
        for (std::string name = preset; !name.empty(); name = LinkOf(name).parent)
            chain.push_back(name);
        return chain;
    }

    // Every catalog name of the folders (presets and families), sorted, once.
    const std::vector<std::string>& CatalogNames()
    {
        if (state_.names) return *state_.names;
        std::vector<std::string> names;
        for (const std::string& folder : catalogs_.Folders()) {
            std::error_code error;
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::filesystem::u8path(folder), error)) {
                const auto& path = entry.path();
                if (path.extension() != kCatalogExtension) continue;
                const std::string name = path.stem().u8string();
                if (IsPresetName(name)) names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return *(state_.names = std::move(names));
    }

    std::vector<std::string> PresetNames()
    {
        std::vector<std::string> names;
        const auto listed = catalogs_.ListedFolders();
        for (const std::string& name : CatalogNames()) {
            const std::string folder = File(name).path.parent_path().u8string();
            if (std::find(listed.begin(), listed.end(), folder) == listed.end()) continue;
            if (!IsFamily(name)) names.push_back(name);
        }
        return names;
    }

    bool IsFamily(const std::string& name)
    {
        const CatalogFile& file = File(name);
        return file.Clean() && file.Entry(kTextureKey) != nullptr &&
               file.Entry(kInheritsFromKey) == nullptr;
    }

private:
    // The catalogs on a loop each get the loop from themselves, at the line
    // that closes it; the catalogs that lead into it, the loop they reach.
    const Link& Loop(const std::vector<std::string>& walk, const std::vector<std::string>& loop)
    {
        const std::size_t first = walk.size() - (loop.size() - 1);
        for (std::size_t k = 0; k < walk.size(); ++k) {
            Link link;
            link.root = walk[k];
            if (k >= first) {
                // The loop from walk[k], and the catalog before it closes it.
                std::vector<std::string> from(walk.begin() + static_cast<std::ptrdiff_t>(k),
                                              walk.end());
                from.insert(from.end(), walk.begin() + static_cast<std::ptrdiff_t>(first),
                            walk.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                const std::string& closer = from[from.size() - 2];
                const CatalogFile& file = File(closer);
                const CatalogLine* line = file.Entry(kInheritsFromKey);
                link.error = (line != nullptr ? Located(file.path, line->number)
                                              : TerminalText(file.path.u8string()) + ": ") +
                             kInheritsFromKey + " goes round: " + ChainText(from);
            } else {
                const CatalogFile& file = File(walk[k]);
                const CatalogLine* line = file.Entry(kInheritsFromKey);
                link.error = (line != nullptr ? Located(file.path, line->number)
                                              : TerminalText(file.path.u8string()) + ": ") +
                             "inherits from '" + walk[k + 1] +
                             "', whose chain goes round: " + ChainText(loop);
            }
            state_.links[walk[k]] = link;
        }
        return state_.links.at(walk.front());
    }

    const PresetCatalogs& catalogs_;
    State& state_;
};

} // namespace

// ---- PresetCatalogs -----------------------------------------------------------

std::filesystem::path PresetCatalogs::File(const std::string& catalog) const
{
    const std::string name = catalog + kCatalogExtension;
    for (const std::string& folder : Folders()) {
        std::error_code error;
        const auto file = std::filesystem::u8path(folder) / name;
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::filesystem::u8path(SaveFolder()) / name;
}

std::vector<std::string> PresetCatalogs::Folders() const
{
    if (!user_.empty()) return {folder_, user_};
    if (!parent_.empty()) return {folder_, parent_};
    return {folder_};
}

std::vector<std::string> PresetCatalogs::ListedFolders() const
{
    if (!user_.empty()) return {folder_, user_};
    return {folder_};
}

namespace {

std::string InTurn(const std::vector<std::string>& folders)
{
    std::string text;
    for (const std::string& folder : folders)
        text += (text.empty() ? "" : ", then ") + folder;
    return text;
}

} // namespace

std::string PresetCatalogs::SearchedText() const { return InTurn(Folders()); }
std::string PresetCatalogs::ListedText() const { return InTurn(ListedFolders()); }

std::string UserPresetsFolder()
{
#if defined(_WIN32)
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    const std::string folder = std::filesystem::path(local).u8string();
    return UserPresetsFolder(folder.c_str(), nullptr);
#else
    return UserPresetsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#endif
}

PresetCatalogs::PresetCatalogs(const std::string& folder, const std::string& userFolder,
                               const std::string& parentFolder)
    : folder_(Absolute(folder).u8string()),
      user_(userFolder.empty() ? std::string() : Absolute(userFolder).u8string()),
      given_(!parentFolder.empty() && userFolder.empty()), state_(std::make_shared<State>())
{
    // The parent folder takes part only where it is a folder the search path
    // can hold.
    std::error_code error;
    if (given_ && std::filesystem::is_directory(Absolute(parentFolder), error) &&
        SearchPathEntry(Absolute(parentFolder)))
        parent_ = Absolute(parentFolder).u8string();
    std::string path = SearchPathEntry(Absolute(folder)).value_or("");
    for (const std::string& other : {user_, parent_})
        if (!other.empty()) path += kSearchPathSeparator + SearchPathEntry(other).value_or("");
    UseSearchPath(path);
}

std::variant<PresetCatalogs, std::string> OpenPresetCatalogs(const std::string& folder,
                                                             const std::string& userFolder,
                                                             const std::string& parentFolder)
{
    const auto absolute = Absolute(folder);
    std::error_code error;
    const auto status = std::filesystem::status(absolute, error);
    if (error) return "presets folder " + TerminalText(folder) + ": " + error.message();
    if (!std::filesystem::is_directory(status))
        return "presets folder " + TerminalText(folder) + ": not a folder";
    if (!SearchPathEntry(absolute))
        return "presets folder " + TerminalText(folder) + ": its path holds '" +
               kSearchPathSeparator +
               "', which the host's catalog search path takes as a separator; give it by a "
               "path without '" +
               kSearchPathSeparator + "'";
    if (!parentFolder.empty())
        if (const std::string problem = OwnershipProblem(absolute); !problem.empty())
            return "presets folder " + TerminalText(folder) + ": " + problem;
    std::string user = userFolder;
    if (!user.empty()) {
        const auto userPath = Absolute(user);
        const auto type = std::filesystem::status(userPath, error).type();
        const bool usable = type == std::filesystem::file_type::directory ||
                            type == std::filesystem::file_type::not_found;
        if (!usable || !SearchPathEntry(userPath)) user.clear();
        if (!user.empty())
            if (const std::string problem = OwnershipProblem(userPath); !problem.empty())
                return "per-user presets folder " + TerminalText(user) + ": " + problem;
    }
    return PresetCatalogs(folder, user, parentFolder);
}

std::optional<std::string> PresetCatalogs::Lookup(const std::string& preset,
                                                  const std::string& key) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return Reader(*this, *state_).Value(preset, key);
}

std::optional<std::string> PresetCatalogs::Parent(const std::string& preset) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return Reader(*this, *state_).Parent(preset);
}

std::string PresetCatalogs::Family(const std::string& preset) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return Reader(*this, *state_).LinkOf(preset).root;
}

std::vector<std::string> PresetCatalogs::PresetNames() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    Reader reader(*this, *state_);
    return reader.PresetNames();
}

void PresetCatalogs::Forget(const std::string& catalog) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    QORRscCatalog::UnloadRscCatalog(catalog.c_str());
    // What other catalogs' chains gave may have changed with it.
    state_->Clear();
}

void PresetCatalogs::Refresh() const
{
    std::map<std::string, State::Identity> now;
    std::error_code code;
    for (const std::string& folder : Folders())
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(folder), code)) {
            const std::filesystem::path& path = entry.path();
            // Only preset names are ever looked up; the first folder's file of a
            // name is the one the host reads.
            if (path.extension() != kCatalogExtension || !IsPresetName(path.stem().u8string()) ||
                now.count(path.stem().u8string()) != 0)
                continue;
            State::Identity identity{};
#if defined(_WIN32)
            struct _stat64 info {};
            if (_wstat64(path.c_str(), &info) != 0) continue;
            identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtime, 0, info.st_ctime, 0};
#else
            // The file a link leads to, as the host opens it.
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) continue;
            identity = {static_cast<std::int64_t>(info.st_dev),
                        static_cast<std::int64_t>(info.st_ino),
                        info.st_size,
                        info.st_mtim.tv_sec,
                        info.st_mtim.tv_nsec,
                        info.st_ctim.tv_sec,
                        info.st_ctim.tv_nsec};
#endif
            now.emplace(path.stem().u8string(), identity);
        }
    std::lock_guard<std::mutex> lock(state_->mutex);
    bool changed = false;
    for (const auto& [name, identity] : state_->seen) {
        const auto it = now.find(name);
        if (it == now.end() || it->second != identity) {
            QORRscCatalog::UnloadRscCatalog(name.c_str());
            changed = true;
        }
    }
    // A new file's catalog may have been loaded from an earlier file of its
    // name, before this check first saw it.
    for (const auto& [name, identity] : now)
        if (state_->seen.count(name) == 0) {
            QORRscCatalog::UnloadRscCatalog(name.c_str());
            changed = true;
        }
    if (changed) state_->Clear();
    state_->seen = std::move(now);
}

// ---- Presets --------------------------------------------------------------------

const TextureSpec* PresetTexture(const PresetCatalogs& catalogs, const std::string& preset,
                                 std::string& error)
{
    std::lock_guard<std::mutex> lock(catalogs.Shared().mutex);
    return Reader(catalogs, catalogs.Shared()).Texture(preset, error);
}

std::optional<Values> ResolveValues(const TextureSpec& texture,
                                    const std::map<std::string, std::string>& cli,
                                    const PresetCatalogs* catalogs, const std::string& preset,
                                    std::string& error)
{
    std::unique_lock<std::mutex> lock;
    std::optional<Reader> reader;
    if (catalogs != nullptr && !preset.empty()) {
        lock = std::unique_lock<std::mutex>(catalogs->Shared().mutex);
        reader.emplace(*catalogs, catalogs->Shared());
    }
    Values values;
    for (const OptionSpec& option : texture.options) {
        std::string text = option.defaultText;
        Origin origin = Origin::BuiltIn;
        if (const auto given = cli.find(option.name); given != cli.end()) {
            text = given->second;
            origin = Origin::CommandLine;
        } else if (reader) {
            if (auto found = reader->Value(preset, CatalogKey(option.name))) {
                text = std::move(*found);
                origin = Origin::Preset;
            }
        }
        auto value = ConvertValue(option, text);
        if (!value) {
            const std::string where = origin == Origin::Preset
                                          ? reader->WhereInChain(preset, CatalogKey(option.name)) +
                                                CatalogKey(option.name)
                                          : "--" + option.name;
            error = where + " = '" + Excerpt(text) + "' is not " + ExpectedForm(option);
            return std::nullopt;
        }
        values.Set(option.name, {text, std::move(*value), origin});
    }
    return values;
}

std::variant<ResolvedPreset, std::string> ResolvePreset(const PresetCatalogs& catalogs,
                                                        const std::string& name)
{
    std::string error;
    const TextureSpec* texture = PresetTexture(catalogs, name, error);
    if (texture == nullptr) return error;
    auto values = ResolveValues(*texture, {}, &catalogs, name, error);
    if (!values) return error;
    return ResolvedPreset{texture, std::move(*values)};
}

std::variant<ResolvedPreset, std::string>
ReadPreset(const std::string& preset, const std::string& installed, const std::string& folder)
{
    const auto path = std::filesystem::u8path(preset);
    const bool isFile = path.extension() == kCatalogExtension ||
                        preset.find('/') != std::string::npos
#if defined(_WIN32)
                        || preset.find('\\') != std::string::npos
#endif
        ;
    std::string name = preset, given = folder;
    if (isFile) {
        name = path.stem().u8string();
        given = path.has_parent_path() ? path.parent_path().u8string() : ".";
    }
    auto opened = given.empty() ? OpenPresetCatalogs(installed, UserPresetsFolder())
                                : OpenPresetCatalogs(given, "", installed);
    if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
    const PresetCatalogs& catalogs = std::get<PresetCatalogs>(opened);
    // Every catalog of the folders as its file is now.
    catalogs.Refresh();
    return ResolvePreset(catalogs, name);
}
std::vector<CatalogLine> ReadCatalogLines(const std::string& text)
{
    std::vector<CatalogLine> lines;
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(ReadLine(line, number));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> ReadCatalogText(const std::filesystem::path& file, std::string& error,
                                           bool owned)
{
    const auto fail = [&](const char* why) {
        error = TerminalText(file.u8string()) + " " + why;
        return std::nullopt;
    };
    const auto tooLarge = [&] {
        error = TerminalText(file.u8string()) + " is larger than " +
                std::to_string(qorhost::kMaxCatalogBytes >> 20) + " MiB";
        return std::nullopt;
    };
    std::string text;
    char block[1 << 16];
#if defined(_WIN32)
    (void)owned;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > qorhost::kMaxCatalogBytes - text.size()) return tooLarge();
        text.append(block, got);
    }
    if (in.bad()) return fail("cannot be read");
#else
    // As the host opens a catalog: without waiting (a pipe swapped in after
    // any earlier check cannot block the reader), and the type checked on
    // the opened file.
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return fail("cannot be opened");
    struct Closer {
        int descriptor;
        ~Closer() { close(descriptor); }
    } closer{descriptor};
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return fail("is not a regular file");
    // The file opened, whatever link led to it: never read, nor quoted,
    // unless the user or root owns it and no one else may write it.
    if (owned)
        if (std::string problem = StatusProblem(TerminalText(file.u8string()), status);
            !problem.empty()) {
            error = std::move(problem);
            return std::nullopt;
        }
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail("cannot be read");
        if (got == 0) break;
        // Block by block, so that the cap holds for a file that grows meanwhile.
        if (static_cast<std::size_t>(got) > qorhost::kMaxCatalogBytes - text.size())
            return tooLarge();
        text.append(block, static_cast<std::size_t>(got));
    }
#endif
    return text;
}

std::string CatalogValueProblem(const std::string& value)
{
    if (!IsValidUtf8(value)) return "not valid UTF-8";
    for (std::size_t at = 0; at < value.size(); at += Utf8SequenceAt(value, at)) {
        const auto byte = static_cast<unsigned char>(value[at]);
        const bool c1 = byte == 0xC2 && static_cast<unsigned char>(value[at + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7f || c1) return "a control character";
    }
    if (value.find('\\') != std::string::npos)
        return "a backslash (the catalog reader takes it as an escape)";
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())))
        return "a blank at either end (the catalog reader trims them)";
    return {};
}

} // namespace moxpreview
