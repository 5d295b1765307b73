// qormox.preset through the texture layer's preset reader, so that a preset
// reads in Python as `moxpreview render --preset` reads it: the same folders
// in the same order, every check of every line, the same messages.
#include "QORMoxPresets.h"

#include <cstdlib>
#include <string>
#include <variant>

#include "configuration/QORMoxConfiguration.h"
#include "host/QORString.h"
#include "textures/Presets.h"

namespace py = pybind11;

namespace qormox {
namespace {

using namespace moxpreview;

// A value as the texture function's keyword argument takes it.
py::object KeywordValue(const OptionSpec& option, const Value& value)
{
    switch (option.kind) {
    case Kind::Scalar: return py::float_(static_cast<double>(std::get<float>(value)));
    case Kind::Integer: return py::int_(std::get<int>(value));
    case Kind::Switch: return py::bool_(std::get<int>(value) != 0);
    case Kind::Direction: return py::str(std::string(1, "xyz"[std::get<int>(value)]));
    case Kind::Color: {
        const Text3DRGB c = std::get<Text3DRGB>(value);
        return py::make_tuple(static_cast<double>(c.r), static_cast<double>(c.g),
                              static_cast<double>(c.b));
    }
    default: return py::none();
    }
}

// The sampled view (region, z) is moxpreview's, not the texture function's.
bool IsViewOption(const OptionSpec& option)
{
    return option.name == kRegionOption || option.name == "z";
}

// (identifier, values) of the preset `name` from `folder`, then `userFolder`
// (when not empty), or the reader's message.
// The values by keyword name, the view's left out.
py::dict KeywordValues(const TextureSpec& texture, const Values& values)
{
    py::dict keywords;
    for (const OptionSpec& option : texture.options)
        if (!IsViewOption(option))
            keywords[Identifier(option.name).c_str()] =
                KeywordValue(option, values.Get(option.name).value);
    return keywords;
}

py::object ReadPreset(const std::string& name, const std::string& folder,
                      const std::string& userFolder)
{
    auto opened = OpenPresetCatalogs(folder, userFolder);
    if (auto* error = std::get_if<std::string>(&opened)) return py::str(*error);
    const PresetCatalogs& catalogs = std::get<PresetCatalogs>(opened);
    // The chain read afresh: a file or a folder may have changed.
    if (IsPresetName(name)) QORMoxConfiguration::HierarchicalReload(QORString(name.c_str()));
    auto resolved = ResolvePreset(catalogs, name);
    if (auto* error = std::get_if<std::string>(&resolved)) return py::str(*error);
    const ResolvedPreset& preset = std::get<ResolvedPreset>(resolved);
    return py::make_tuple(preset.texture->identifier,
                          KeywordValues(*preset.texture, preset.values));
}

} // namespace

void AddPresetReader(py::module_& m)
{
    m.def("read_preset", &ReadPreset, py::arg("name"), py::arg("folder"), py::arg("user_folder"));
    m.def(
        "texture_defaults",
        [](const std::string& identifier) {
            const TextureSpec* texture = FindBatchTexture(identifier);
            if (!texture) throw py::value_error("no texture '" + identifier + "'");
            return KeywordValues(*texture, DefaultValues(*texture));
        },
        py::arg("identifier"));
    m.def("user_presets_folder",
          [] { return UserPresetsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); });
}

} // namespace qormox
