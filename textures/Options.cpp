/*
 * Turns option texts into typed values and back, guided by the kind and limits in an OptionSpec.
 * ConvertValue parses a text and yields nullopt on a bad one; ExpectedForm then supplies the
 * wording for the error, and CheckValue applies the same limits to values that never were text.
 * ValueText goes the other way, from a value to text. Values stores the results by option name,
 * and its typed getters rely on each value having been stored with the alternative that the
 * option's kind implies.
 */
#include "textures/Options.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace moxpreview {
namespace {

// The match is exact and case-sensitive, so "On" gives nullopt. The position in the list becomes
// the stored value, so reordering the words changes what callers receive.
std::optional<int> ReadWord(const std::string& text, std::initializer_list<const char*> words)
{
    int index = 0;
    for (const char* word : words) {
        if (text == word) return index;
        ++index;
    }
    return std::nullopt;
}

std::optional<Value> InRange(std::optional<int> value, const OptionSpec& option)
{
    // Both limits are inclusive: with min 1 and max 3, the values 1 and 3 pass while 0 and 4 give
    // nullopt. An Integer option that leaves both limits at their default of 0 accepts only 0.
    if (!value || *value < option.min || *value > option.max) return std::nullopt;
    return Value{*value};
}

std::optional<Value> ColorListInRange(std::optional<std::vector<Text3DRGB>> colors,
                                      const OptionSpec& option)
{
    if (!colors) return std::nullopt;
    // For a colour list, min and max bound the number of colours, not their components.
    const int count = static_cast<int>(colors->size());
    if (count < option.min || count > option.max) return std::nullopt;
    return Value{std::move(*colors)};
}

template <class T> std::optional<Value> Wrap(std::optional<T> value)
{
    if (!value) return std::nullopt;
    return Value{*value};
}

} // namespace

// Only Integer and ColorList consult min and max. A Scalar's slider range is not enforced here, so
// a number outside it can still convert.
std::optional<Value> ConvertValue(const OptionSpec& option, const std::string& text)
{
    switch (option.kind) {
    case Kind::Scalar: return Wrap(ReadScalar(text));
    case Kind::Integer: return InRange(ReadInteger(text), option);
    case Kind::Switch: {
        // "off" is index 0 and "on" index 1: the value is the flag itself.
        return Wrap(ReadWord(text, {"off", "on"}));
    }
    case Kind::Direction: {
        // Indices 0, 1, 2 are DirectionX, DirectionY, DirectionZ.
        return Wrap(ReadWord(text, {"x", "y", "z"}));
    }
    case Kind::Color: return Wrap(ReadColor(text));
    case Kind::Region: return Wrap(ReadRegion(text));
    case Kind::ColorList: return ColorListInRange(ReadColorList(text), option);
    }
    // Reached only by a kind outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new kind lacks a case.
    return std::nullopt;
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Scalar: return "scalar";
    case Kind::Integer: return "integer";
    case Kind::Switch: return "switch";
    case Kind::Direction: return "direction";
    case Kind::Color: return "color";
    case Kind::Region: return "region";
    case Kind::ColorList: return "colors";
    }
    return "text";
}

std::string ExpectedForm(const OptionSpec& option)
{
    switch (option.kind) {
    case Kind::Scalar: return "a number";
    case Kind::Integer:
        return "an integer from " + std::to_string(option.min) + " to " +
               std::to_string(option.max);
    case Kind::Switch: return "on or off";
    case Kind::Direction: return "x, y or z";
    case Kind::Color: return "a colour r,g,b";
    case Kind::Region: return "a rectangle x0,y0,x1,y1";
    case Kind::ColorList:
        return std::to_string(option.min) + " to " + std::to_string(option.max) +
               " colours r,g,b separated by ';'";
    }
    return "a value";
}

std::string CheckValue(const OptionSpec& option, const Value& value)
{
    const auto within = [&](int v, int low, int high) { return v >= low && v <= high; };
    // Stays false for a value of the wrong alternative, and each case tests the alternative before
    // std::get, which would otherwise throw.
    bool fits = false;
    switch (option.kind) {
    case Kind::Scalar: fits = std::holds_alternative<float>(value); break;
    case Kind::Integer:
        fits = std::holds_alternative<int>(value) &&
               within(std::get<int>(value), option.min, option.max);
        break;
    case Kind::Switch:
        fits = std::holds_alternative<int>(value) && within(std::get<int>(value), 0, 1);
        break;
    case Kind::Direction:
        fits = std::holds_alternative<int>(value) && within(std::get<int>(value), 0, 2);
        break;
    case Kind::Color: fits = std::holds_alternative<Text3DRGB>(value); break;
    case Kind::Region: fits = std::holds_alternative<Region>(value); break;
    case Kind::ColorList: {
        const auto* colors = std::get_if<std::vector<Text3DRGB>>(&value);
        // The null test must come first, since get_if gives null when the value holds something
        // else.
        fits =
            colors != nullptr && within(static_cast<int>(colors->size()), option.min, option.max);
        break;
    }
    }
    return fits ? std::string() : ExpectedForm(option);
}

// The value must already fit the option, as CheckValue tests: std::get throws
// std::bad_variant_access on another alternative.
std::string ValueText(const OptionSpec& option, const Value& value)
{
    switch (option.kind) {
    case Kind::Scalar: return FormatScalar(std::get<float>(value));
    case Kind::Integer: return std::to_string(std::get<int>(value));
    case Kind::Switch: return std::get<int>(value) != 0 ? "on" : "off";
    // The index must be 0 to 2; 1 gives "y". Nothing here checks it.
    case Kind::Direction: return std::string(1, "xyz"[std::get<int>(value)]);
    case Kind::Color: return FormatColor(std::get<Text3DRGB>(value));
    case Kind::Region: {
        const Region r = std::get<Region>(value);
        return FormatScalar(r.x0) + "," + FormatScalar(r.y0) + "," + FormatScalar(r.x1) + "," +
               FormatScalar(r.y1);
    }
    case Kind::ColorList: {
        std::string text;
        // The separator goes before each colour but the first, so no ';' trails and an empty list
        // gives an empty text.
        for (const Text3DRGB& c : std::get<std::vector<Text3DRGB>>(value))
            text += (text.empty() ? "" : ";") + FormatColor(c);
        return text;
    }
    }
    return {};
}

std::string Identifier(const std::string& optionName)
{
    std::string identifier = optionName;
    std::replace(identifier.begin(), identifier.end(), '-', '_');
    return identifier;
}

// Preset lookups use this result as the key, so changing the rule stops existing catalog entries
// from being found. For example, "tile-size-x" becomes "TileSizeX".
std::string CatalogKey(const std::string& optionName)
{
    std::string key;
    bool upper = true;
    for (char c : optionName) {
        if (c == '-') {
            upper = true;
            continue;
        }
        // std::toupper is undefined for negative arguments other than EOF, hence the cast through
        // unsigned char. Digits pass through unchanged.
        key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return key;
}

void Values::Set(const std::string& name, ResolvedValue value)
{
    // A second Set for the same name replaces the earlier value.
    values_.insert_or_assign(name, std::move(value));
}

const ResolvedValue& Values::Get(const std::string& name) const
{
    const auto found = values_.find(name);
    // Only a texture's own code asks for its options: a miss is a fault here.
    if (found == values_.end()) throw std::logic_error("no value for option " + name);
    // The reference points into the map: adding other names leaves it valid, but setting this name
    // again changes what it refers to.
    return found->second;
}

float Values::Scalar(const std::string& name) const { return std::get<float>(Get(name).value); }
// Also serves Switch and Direction options, which are stored as int.
int Values::Integer(const std::string& name) const { return std::get<int>(Get(name).value); }
Text3DRGB Values::Color(const std::string& name) const
{
    return std::get<Text3DRGB>(Get(name).value);
}
Region Values::GetRegion(const std::string& name) const
{
    return std::get<Region>(Get(name).value);
}
const std::vector<Text3DRGB>& Values::Colors(const std::string& name) const
{
    return std::get<std::vector<Text3DRGB>>(Get(name).value);
}

} // namespace moxpreview
