#include "textures/Options.h"

#include <cctype>
#include <stdexcept>

namespace moxpreview {
namespace {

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
    if (!value || *value < option.min || *value > option.max) return std::nullopt;
    return Value{*value};
}

std::optional<Value> ColorListInRange(std::optional<std::vector<Text3DRGB>> colors,
                                      const OptionSpec& option)
{
    if (!colors) return std::nullopt;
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
    return std::nullopt;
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

std::string CatalogKey(const std::string& optionName)
{
    std::string key;
    bool upper = true;
    for (char c : optionName) {
        if (c == '-') {
            upper = true;
            continue;
        }
        key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return key;
}

void Values::Set(const std::string& name, ResolvedValue value)
{
    values_.insert_or_assign(name, std::move(value));
}

const ResolvedValue& Values::Get(const std::string& name) const
{
    const auto found = values_.find(name);
    // Only a texture's own code asks for its options: a miss is a fault here.
    if (found == values_.end()) throw std::logic_error("no value for option " + name);
    return found->second;
}

float Values::Scalar(const std::string& name) const { return std::get<float>(Get(name).value); }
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
