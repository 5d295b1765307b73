#include "moxpreview/Presets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "configuration/QORMoxConfiguration.h"
#include "host/QORCatalog.h"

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

} // namespace

bool IsPresetName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxPresetName && IsLetter(name[0]) &&
           std::all_of(name.begin(), name.end(), IsNameChar);
}

PresetCatalogs::PresetCatalogs(const std::string& folder) : folder_(Absolute(folder).u8string())
{
    SetCatalogSearchPath(SearchPathEntry(Absolute(folder)).value_or(""));
}

std::variant<PresetCatalogs, std::string> OpenPresetCatalogs(const std::string& folder)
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
    return PresetCatalogs(folder);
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
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(folder_), error)) {
        const auto& path = entry.path();
        if (path.extension() != kCatalogExtension) continue;
        const std::string name = path.stem().u8string();
        if (IsPresetName(name) && Parent(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const TextureSpec* PresetTexture(const PresetCatalogs& catalogs, const std::string& preset,
                                 std::string& error)
{
    if (!IsPresetName(preset)) {
        error = "bad preset name '" + preset +
                "' (a letter, then letters, digits, '_' or '-', at most 64)";
        return nullptr;
    }
    const auto name = catalogs.Lookup(preset, kTextureKey);
    if (!name) {
        error = "unknown preset '" + preset + "' (no chain of catalogs from " + preset +
                kCatalogExtension + " in " + catalogs.Folder() + " names a " + kTextureKey + ")";
        return nullptr;
    }
    const TextureSpec* texture = FindTexture(*name);
    if (texture == nullptr)
        error = "preset '" + preset + "' names an unknown texture '" + *name + "'";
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
