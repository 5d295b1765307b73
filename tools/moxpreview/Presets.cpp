/*
 * Finds presets as .rsc catalogs in one or two folders, follows each one's chain of parents and
 * turns its text into typed values. Constructing PresetCatalogs sets an environment variable for
 * the whole process, and lookups by name rely on that search path, while File and PresetNames go
 * through the folders themselves. PresetTexture checks the name, the chain and the lines of its
 * catalogs, so it has to come before ResolveValues, which converts texts without looking for
 * unknown keys.
 */
#include "moxpreview/Presets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "configuration/QORMoxConfiguration.h"
#include "host/QORCatalog.h"
#include "moxpreview/Spelling.h"

namespace moxpreview {
namespace {

constexpr std::size_t kMaxPresetName = 64;
constexpr const char* kCatalogExtension = ".rsc";

// Written out for ASCII, as std::isalpha follows the locale and must not be given a negative char.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }

// Changes the environment of the whole process: the folders of the PresetCatalogs constructed last
// are in force, for older objects too.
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
    // In the working folder "/a:b" the folder "/a:b/presets" becomes "presets". From "/x" it would
    // be "../a:b/presets", which still holds the separator and is refused, as is the empty path
    // that lexically_relative gives when there is no relative form. A relative entry is good only
    // while the working folder stays the same.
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

// The catalogs from `preset` up to the root of its chain, each one a file of
// the folder; nullopt and `error` for a parent that is missing or a chain
// that goes round.
std::optional<std::vector<std::string>> PresetChain(const PresetCatalogs& catalogs,
                                                    const std::string& preset, std::string& error)
{
    std::vector<std::string> chain{preset};
    for (auto parent = catalogs.Parent(preset); parent; parent = catalogs.Parent(chain.back())) {
        const std::string child = chain.back();
        // Tested before the parent is added, but the parent is added in either case, so that the
        // message shows the repeat: a and b as each other's parents give "a -> b -> a".
        const bool seen = std::find(chain.begin(), chain.end(), *parent) != chain.end();
        chain.push_back(*parent);
        if (seen) {
            error =
                "preset '" + preset + "': " + kInheritsFromKey + " goes round: " + ChainText(chain);
            return std::nullopt;
        }
        // The name is tested first, so that a parent such as "../other" is refused before it
        // becomes part of a path.
        if (!IsPresetName(*parent) || !std::filesystem::is_regular_file(catalogs.File(*parent))) {
            error = "preset '" + preset + "': " + child + kCatalogExtension + " inherits from '" +
                    *parent + "', which is not a catalog in " + catalogs.SearchedText();
            return std::nullopt;
        }
    }
    return chain;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text of blanks alone gives an empty string. A carriage return is not a blank here, so
// CheckCatalogFile takes it off beforehand.
std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Only \\, \n, \t and \s, as the catalog reader takes them.
bool HasOnlyKnownEscapes(const std::string& value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') continue;
        if (i + 1 == value.size() || std::string("\\nts").find(value[i + 1]) == std::string::npos)
            return false;
        // Steps over the escaped character: in two backslashes followed by x, the second backslash
        // starts no escape of its own, so the value passes.
        ++i;
    }
    return true;
}

// What is wrong with one line of a catalog of `texture`, or an empty string.
// The catalog reader skips what it cannot read and the lookup ignores keys
// it is not asked for; both would leave a typo's default silently in force.
std::string LineProblem(const std::string& raw, const std::vector<std::string>& keys)
{
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') return {};
    if (line.find('\0') != std::string::npos) return "a NUL byte";
    // The first '=' ends the key, so a value may hold more of them, as in "Key = a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return "not a 'Key = Value' line: " + line;
    const std::string key = Trimmed(line.substr(0, equals));
    if (key.empty() || key.find_first_of(" \t\\") != std::string::npos)
        return "bad key '" + key + "' (a key is a word without blanks or backslashes)";
    if (!HasOnlyKnownEscapes(line.substr(equals + 1)))
        return key + ": an escape other than \\\\, \\n, \\t or \\s";
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return "unknown key '" + key + "'" + DidYouMean(key, keys);
    return {};
}

// Reports the first bad line of one catalog. PresetTexture runs each catalog of a chain through
// this with the same texture, so a shared parent may hold only keys that the textures of all its
// children know.
std::string CheckCatalogFile(const std::filesystem::path& file, const TextureSpec& texture)
{
    std::vector<std::string> keys{kTextureKey, kDescriptionKey, kInheritsFromKey};
    for (const OptionSpec& option : texture.options)
        keys.push_back(CatalogKey(option.name));
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return file.u8string() + ": cannot be read";
    // A byte order mark would otherwise become part of the first key or hide the '#' of a first
    // comment.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::size_t number = 1;
    // Each pass takes one line, blank ones too, so that `number` counts as an editor does. A last
    // line without a newline ends at text.size(), and `start` then moves past the end, which stops
    // the loop.
    for (std::size_t start = 0; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string problem = LineProblem(line, keys);
        if (!problem.empty())
            return file.u8string() + ":" + std::to_string(number) + ": " + problem + " (a " +
                   texture.name + " catalog)";
        start = end + 1;
    }
    return {};
}

} // namespace

// Takes the first folder that holds the file, in the order the constructor puts them on the search
// path. If none does, a path in the save folder comes back all the same, so a caller has to test
// whether the file exists.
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

// A data home of "/d" gives "/d/QORMoxShaders/presets"; without one, a home of "/h" gives
// "/h/.local/share/QORMoxShaders/presets". An empty result means no user folder, and the
// constructor and OpenPresetCatalogs take it so.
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

// A name that passes can serve as a file name: no dot, slash or blank gets through. The test for
// an empty name has to come before name[0]. A name of 64 characters is still accepted.
bool IsPresetName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxPresetName && IsLetter(name[0]) &&
           std::all_of(name.begin(), name.end(), IsNameChar);
}

PresetCatalogs::PresetCatalogs(const std::string& folder, const std::string& userFolder)
    : folder_(Absolute(folder).u8string()),
      user_(userFolder.empty() ? std::string() : Absolute(userFolder).u8string())
{
    // A folder that cannot be an entry becomes empty text here without a report;
    // OpenPresetCatalogs makes that test beforehand and returns a message. On Linux "/p" and "/u"
    // give "/p:/u".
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
        // The user folder is optional. One that does not exist yet is kept; anything else that is
        // not a folder, or that cannot be a search path entry, is dropped without an error and the
        // first folder is used alone.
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
    std::vector<std::string> names;
    for (const std::string& folder : Folders()) {
        // A folder that cannot be opened gives an empty range instead of an exception, so a user
        // folder that does not exist adds no names.
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(folder), error)) {
            const auto& path = entry.path();
            if (path.extension() != kCatalogExtension) continue;
            const std::string name = path.stem().u8string();
            // A catalog without a parent is left out of the list, though it can be the root of a
            // chain and PresetTexture accepts its name.
            if (IsPresetName(name) && Parent(name)) names.push_back(name);
        }
    }
    // std::unique removes only neighbours, so the sort has to come first; a name found in both
    // folders is then listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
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
    // The chain is walked before the Lookup below, so the search through the parents starts only
    // on a chain that ends and whose files were found.
    const auto chain = PresetChain(catalogs, preset, error);
    if (!chain) return nullptr;
    const auto name = catalogs.Lookup(preset, kTextureKey);
    if (!name) {
        error = "preset '" + preset + "': no catalog of its chain " + ChainText(*chain) +
                " names a " + kTextureKey;
        return nullptr;
    }
    const TextureSpec* texture = FindTexture(*name);
    if (texture == nullptr) {
        error = "preset '" + preset + "' names an unknown texture '" + *name + "'";
        return nullptr;
    }
    // This comes last because the allowed keys depend on the texture, which is known only now. The
    // parents' files are checked too, since their values reach the preset.
    for (const std::string& catalog : *chain) {
        error = CheckCatalogFile(catalogs.File(catalog), *texture);
        if (!error.empty()) return nullptr;
    }
    return texture;
}

// Settles each option in the order command line, preset, default: with a default of 1, 2 in the
// preset and 3 on the command line, the value is 3. A null `catalogs` or an empty `preset` skips
// the middle step. The first text that cannot be converted ends the work with nullopt and a
// message in `error`.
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
        // The default goes through the same conversion as given text, so it must have the form its
        // option expects.
        auto value = ConvertValue(option, text);
        if (!value) {
            const std::string where = origin == Origin::Preset
                                          ? "preset '" + preset + "': " + CatalogKey(option.name)
                                          : "--" + option.name;
            error = where + " = '" + text + "' is not " + ExpectedForm(option);
            return std::nullopt;
        }
        values.Set(option.name, {text, std::move(*value), origin});
    }
    return values;
}

} // namespace moxpreview
