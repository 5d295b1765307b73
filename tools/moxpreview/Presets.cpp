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

std::string Absolute(const std::string& folder)
{
    std::error_code error;
    const auto path = std::filesystem::absolute(std::filesystem::u8path(folder), error);
    return error ? folder : path.u8string();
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

PresetCatalogs::PresetCatalogs(const std::string& folder) : folder_(Absolute(folder))
{
    SetCatalogSearchPath(folder_);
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
