#include "textures/Presets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "configuration/QORMoxConfiguration.h"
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

std::filesystem::path Absolute(const std::string& folder)
{
    std::error_code error;
    const auto path = std::filesystem::absolute(std::filesystem::u8path(folder), error);
    return error ? std::filesystem::u8path(folder) : path;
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

// The direct value of `key` in the resource catalog `name`, without its chain.
std::optional<std::string> OwnValue(const std::string& name, const std::string& key)
{
    QORString value;
    if (!QORRscCatalog::BuildResource(name.c_str(), key.c_str(), value, nullptr, 0, QORString()))
        return std::nullopt;
    return std::string(value.ConvertToChar());
}

std::string ChainText(const std::vector<std::string>& chain)
{
    std::string text;
    for (const std::string& name : chain)
        text += (text.empty() ? "" : " -> ") + name;
    return text;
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
        line.problem = "not a 'Key = Value' line: " + text;
        return line;
    }
    const std::string key = Trimmed(text.substr(0, equals));
    if (key.empty() || key.find_first_of(" \t\\") != std::string::npos) {
        line.problem = "bad key '" + key + "' (a key is a word without blanks or backslashes)";
        return line;
    }
    auto value = Unescaped(Trimmed(text.substr(equals + 1)));
    if (!value) {
        line.problem = key + ": an escape other than \\\\, \\n, \\t or \\s";
        return line;
    }
    line.kind = CatalogLine::Kind::Entry;
    line.key = key;
    line.value = std::move(*value);
    return line;
}

std::string Located(const std::filesystem::path& file, std::size_t line)
{
    return file.u8string() + ":" + std::to_string(line) + ": ";
}

// The line of the last entry of `key` in `file` (the one the host keeps), or
// 0 when the file holds none or cannot be read.
std::size_t EntryLine(const std::filesystem::path& file, const std::string& key)
{
    std::string ignored;
    const auto text = ReadCatalogText(file, ignored);
    std::size_t found = 0;
    if (text)
        for (const CatalogLine& line : ReadCatalogLines(*text))
            if (line.kind == CatalogLine::Kind::Entry && line.key == key) found = line.number;
    return found;
}

// "FILE:LINE: " of the entry of `key` that the lookup in the chain of `catalog`
// reads: the nearest catalog of the chain that holds the key. "preset 'NAME':
// " where no file shows it.
std::string WhereInChain(const PresetCatalogs& catalogs, const std::string& catalog,
                         const std::string& key)
{
    std::vector<std::string> seen;
    for (std::optional<std::string> name = catalog; name && IsPresetName(*name);
         name = catalogs.Parent(*name)) {
        if (std::find(seen.begin(), seen.end(), *name) != seen.end()) break;
        seen.push_back(*name);
        if (const std::size_t line = EntryLine(catalogs.File(*name), key))
            return Located(catalogs.File(*name), line);
    }
    return "preset '" + catalog + "': ";
}

// Every catalog name of the folders (presets and families), sorted, once.
std::vector<std::string> CatalogNames(const PresetCatalogs& catalogs)
{
    std::vector<std::string> names;
    for (const std::string& folder : catalogs.Folders()) {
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
    return names;
}

// The catalogs from `preset` up to the root of its chain, each one a file of
// the folder; nullopt and `error` for a parent that is missing or a chain
// that goes round, at the InheritsFrom line that names it.
std::optional<std::vector<std::string>> PresetChain(const PresetCatalogs& catalogs,
                                                    const std::string& preset, std::string& error)
{
    std::vector<std::string> chain{preset};
    for (auto parent = catalogs.Parent(preset); parent; parent = catalogs.Parent(chain.back())) {
        const std::string child = chain.back();
        const bool seen = std::find(chain.begin(), chain.end(), *parent) != chain.end();
        chain.push_back(*parent);
        if (seen) {
            error = WhereInChain(catalogs, child, kInheritsFromKey) + kInheritsFromKey +
                    " goes round: " + ChainText(chain);
            return std::nullopt;
        }
        if (!IsPresetName(*parent) || !std::filesystem::is_regular_file(catalogs.File(*parent))) {
            error = WhereInChain(catalogs, child, kInheritsFromKey) + "inherits from '" + *parent +
                    "', which is not a catalog in " + catalogs.SearchedText() +
                    DidYouMean(*parent, CatalogNames(catalogs));
            return std::nullopt;
        }
    }
    return chain;
}

// The first problem of the catalog file `file`, or an empty string. With a
// texture every key must be one it reads; without one (the chain names no
// texture it has) only the lines themselves are checked. The host skips what
// it cannot read and the lookup ignores keys it is not asked for; both would
// leave a typo's default silently in force.
std::string CheckCatalogFile(const std::filesystem::path& file, const TextureSpec* texture)
{
    std::string error;
    const auto text = ReadCatalogText(file, error);
    if (!text) return error;
    std::vector<std::string> keys{kTextureKey, kDescriptionKey, kInheritsFromKey};
    if (texture != nullptr)
        for (const OptionSpec& option : texture->options)
            keys.push_back(CatalogKey(option.name));
    for (const CatalogLine& line : ReadCatalogLines(*text)) {
        std::string problem = line.problem;
        if (line.kind == CatalogLine::Kind::Entry && texture != nullptr &&
            std::find(keys.begin(), keys.end(), line.key) == keys.end())
            problem = "unknown key '" + line.key + "'" + DidYouMean(line.key, keys);
        if (problem.empty()) continue;
        return Located(file, line.number) + problem +
               (texture != nullptr ? " (a " + texture->name + " catalog)" : "");
    }
    return {};
}

std::vector<std::string> TextureNames()
{
    std::vector<std::string> names;
    for (const TextureSpec& texture : Textures())
        names.push_back(texture.name);
    return names;
}

} // namespace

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
    if (user_.empty()) return {folder_};
    return {folder_, user_};
}

std::string PresetCatalogs::SearchedText() const
{
    return user_.empty() ? folder_ : folder_ + ", then " + user_;
}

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

PresetCatalogs::PresetCatalogs(const std::string& folder, const std::string& userFolder)
    : folder_(Absolute(folder).u8string()),
      user_(userFolder.empty() ? std::string() : Absolute(userFolder).u8string())
{
    std::string path = SearchPathEntry(Absolute(folder)).value_or("");
    if (!user_.empty()) path += kSearchPathSeparator + SearchPathEntry(user_).value_or("");
    SetCatalogSearchPath(path);
}

std::variant<PresetCatalogs, std::string> OpenPresetCatalogs(const std::string& folder,
                                                             const std::string& userFolder)
{
    const auto absolute = Absolute(folder);
    std::error_code error;
    const auto status = std::filesystem::status(absolute, error);
    if (error) return "presets folder " + folder + ": " + error.message();
    if (!std::filesystem::is_directory(status))
        return "presets folder " + folder + ": not a folder";
    if (!SearchPathEntry(absolute))
        return "presets folder " + folder + ": its path holds '" + kSearchPathSeparator +
               "', which the host's catalog search path takes as a separator; give it by a "
               "path without '" +
               kSearchPathSeparator + "'";
    std::string user = userFolder;
    if (!user.empty()) {
        const auto userPath = Absolute(user);
        const auto type = std::filesystem::status(userPath, error).type();
        const bool usable = type == std::filesystem::file_type::directory ||
                            type == std::filesystem::file_type::not_found;
        if (!usable || !SearchPathEntry(userPath)) user.clear();
    }
    return PresetCatalogs(folder, user);
}

std::optional<std::string> PresetCatalogs::Lookup(const std::string& preset,
                                                  const std::string& key) const
{
    QORString value;
    if (QORMoxConfiguration::GetHierarchicalValue(preset.c_str(), key.c_str(), value) < 0)
        return std::nullopt;
    return std::string(value.ConvertToChar());
}

std::optional<std::string> PresetCatalogs::Parent(const std::string& preset) const
{
    return OwnValue(preset, kInheritsFromKey);
}

std::vector<std::string> PresetCatalogs::PresetNames() const
{
    std::vector<std::string> names = CatalogNames(*this);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const std::string& name) { return !Parent(name); }),
                names.end());
    return names;
}

const TextureSpec* PresetTexture(const PresetCatalogs& catalogs, const std::string& preset,
                                 std::string& error)
{
    if (!IsPresetName(preset)) {
        error = "bad preset name '" + preset +
                "' (a letter, then letters, digits, '_' or '-', at most " +
                std::to_string(kMaxPresetName) + ")";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(catalogs.File(preset))) {
        error = "unknown preset '" + preset + "' (no " + preset + kCatalogExtension + " in " +
                catalogs.SearchedText() + ")" + DidYouMean(preset, catalogs.PresetNames());
        return nullptr;
    }
    const auto chain = PresetChain(catalogs, preset, error);
    if (!chain) return nullptr;
    const auto name = catalogs.Lookup(preset, kTextureKey);
    const TextureSpec* texture = name ? FindTexture(*name) : nullptr;
    if (texture == nullptr) {
        // A line the host skipped may be why: it is the first thing to mend.
        for (const std::string& catalog : *chain) {
            error = CheckCatalogFile(catalogs.File(catalog), nullptr);
            if (!error.empty()) return nullptr;
        }
        if (!name)
            error = catalogs.File(chain->back()).u8string() + ": no catalog of the chain " +
                    ChainText(*chain) + " names a " + kTextureKey;
        else
            error = WhereInChain(catalogs, preset, kTextureKey) + kTextureKey + " = '" + *name +
                    "' is not a texture" + DidYouMean(*name, TextureNames());
        return nullptr;
    }
    for (const std::string& catalog : *chain) {
        error = CheckCatalogFile(catalogs.File(catalog), texture);
        if (!error.empty()) return nullptr;
    }
    return texture;
}

std::optional<Values> ResolveValues(const TextureSpec& texture,
                                    const std::map<std::string, std::string>& cli,
                                    const PresetCatalogs* catalogs, const std::string& preset,
                                    std::string& error)
{
    Values values;
    for (const OptionSpec& option : texture.options) {
        std::string text = option.defaultText;
        Origin origin = Origin::BuiltIn;
        if (const auto given = cli.find(option.name); given != cli.end()) {
            text = given->second;
            origin = Origin::CommandLine;
        } else if (catalogs != nullptr && !preset.empty()) {
            if (auto found = catalogs->Lookup(preset, CatalogKey(option.name))) {
                text = std::move(*found);
                origin = Origin::Preset;
            }
        }
        auto value = ConvertValue(option, text);
        if (!value) {
            const std::string where =
                origin == Origin::Preset
                    ? WhereInChain(*catalogs, preset, CatalogKey(option.name)) +
                          CatalogKey(option.name)
                    : "--" + option.name;
            error = where + " = '" + text + "' is not " + ExpectedForm(option);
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

std::optional<std::string> ReadCatalogText(const std::filesystem::path& file, std::string& error)
{
    const auto fail = [&](const char* why) {
        error = file.u8string() + " " + why;
        return std::nullopt;
    };
    const auto tooLarge = [&] {
        error = file.u8string() + " is larger than " +
                std::to_string(qorhost::kMaxCatalogBytes >> 20) + " MiB";
        return std::nullopt;
    };
    std::string text;
    char block[1 << 16];
#if defined(_WIN32)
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
