// The texture layer as the Python package takes it: the description of
// every texture exported once at import (the package's keyword arguments,
// defaults, ranges and docstrings come from it), its batch calls bound from
// the package's checked values, and presets read by moxpreview's reader, so
// that a preset reads in Python as `moxpreview render --preset` reads it:
// the same folders in the same order, every check of every line, the same
// messages.
#include "QORMoxTextures.h"

#include <string>
#include <variant>
#include <vector>

#include <pybind11/stl.h>

#include "textures/Presets.h"

namespace py = pybind11;
using namespace py::literals;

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

// A checked keyword value (a float, an int for integers, switches and
// directions, three floats for a colour) as the layer holds it.
Value LayerValue(const OptionSpec& option, const py::handle& given)
{
    switch (option.kind) {
    case Kind::Scalar: return given.cast<float>();
    case Kind::Color: {
        const auto c = given.cast<std::vector<float>>();
        if (c.size() != 3) throw py::value_error(option.name + " must be three numbers");
        return Text3DRGB{c[0], c[1], c[2]};
    }
    default: return given.cast<int>();
    }
}

// The values by keyword name. The sampled view (region, z) is moxpreview's,
// not the texture function's: the package's grids take it as their default
// points, so it is left out.
py::dict KeywordValues(const TextureSpec& texture, const Values& values)
{
    py::dict keywords;
    for (const OptionSpec& option : texture.options)
        if (!option.view)
            keywords[Identifier(option.name).c_str()] =
                KeywordValue(option, values.Get(option.name).value);
    return keywords;
}

py::dict Describe(const OptionSpec& option, const Values& defaults)
{
    const SliderRange& r = option.range;
    return py::dict("name"_a = Identifier(option.name), "kind"_a = KindName(option.kind),
                    "default"_a = KeywordValue(option, defaults.Get(option.name).value),
                    "help"_a = option.help, "low"_a = option.min, "high"_a = option.max,
                    "range"_a = py::make_tuple(r.low, r.high, r.step, r.note),
                    "catalog_key"_a = CatalogKey(option.name));
}

// Every batch texture: its names, summary, whether it gives colours and
// reads z, its parameters, and the view moxpreview shows it in.
py::list DescribeTextures()
{
    py::list textures;
    for (const TextureSpec* t : BatchTextures()) {
        const Values defaults = DefaultValues(*t);
        py::list parameters;
        for (const OptionSpec& option : t->options)
            if (!option.view) parameters.append(Describe(option, defaults));
        const Region region = defaults.GetRegion(kRegionOption);
        textures.append(py::dict(
            "name"_a = t->identifier, "preview"_a = t->name, "summary"_a = t->summary,
            "color"_a = !t->scalar, "planar"_a = !ReadsZ(*t), "parameters"_a = parameters,
            "region"_a = py::make_tuple(region.x0, region.y0, region.x1, region.y1),
            "z"_a = ReadsZ(*t) ? py::object(py::float_(defaults.Scalar("z"))) : py::none()));
    }
    return textures;
}

// (identifier, values) of the preset `preset` (a name or a file), read as
// moxpreview reads it from the installed folder and `folder` (or the
// per-user folder), or its problems as moxpreview prints them. ReadPreset
// reads every catalog as its file is now, so a preset changed since the last
// call reads afresh.
py::object PresetKeywords(const std::string& preset, const std::string& installed,
                          const std::string& folder)
{
    auto read = ReadPreset(preset, installed, folder);
    if (auto* problems = std::get_if<std::string>(&read)) return py::str(*problems);
    const ResolvedPreset& resolved = std::get<ResolvedPreset>(read);
    return py::make_tuple(resolved.texture->identifier,
                          KeywordValues(*resolved.texture, resolved.values));
}

} // namespace

const TextureSpec& TextureOf(const std::string& identifier)
{
    const TextureSpec* texture = FindBatchTexture(identifier);
    if (!texture) throw py::value_error("unknown texture '" + identifier + "'");
    return *texture;
}

BatchCall BindKeywords(const TextureSpec& texture, const py::dict& given)
{
    Values values = DefaultValues(texture);
    for (const OptionSpec& option : texture.options) {
        if (option.view) continue;
        const std::string name = Identifier(option.name);
        const Value value = LayerValue(option, given[name.c_str()]);
        const std::string problem = CheckValue(option, value);
        if (!problem.empty()) throw py::value_error(name + " must be " + problem);
        values.Set(option.name, {ValueText(option, value), value, Origin::CommandLine});
    }
    return Bind(texture, values);
}

void AddTextures(py::module_& m)
{
    m.def("textures", &DescribeTextures);
    m.def("read_preset", &PresetKeywords, py::arg("preset"), py::arg("installed"),
          py::arg("folder"));
    m.def("user_presets_folder", [] { return UserPresetsFolder(); });
}

} // namespace qormox
