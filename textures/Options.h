// The description of one option, the kinds of value it may take, and the
// typed values an option text converts to.
//
// Every texture option is written once, in the texture table (Textures.cpp):
// the command-line parser, the preset lookup, the help text and the gallery
// index all read it from there.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "textures/ValueText.h"

namespace moxpreview {

enum class Kind {
    Scalar,    // a number
    Integer,   // an integer from min to max
    Switch,    // on or off, as 1 or 0
    Direction, // x, y or z, as DirectionX, DirectionY, DirectionZ
    Color,     // r,g,b
    Region,    // x0,y0,x1,y1
    ColorList, // r,g,b;r,g,b;... with min to max colours
};

// The span of a number option that changes the image, for the editor's
// slider, and what the values outside it (or a flat part inside it) do.
struct SliderRange {
    float low = 0.0f;
    float high = 1.0f;
    float step = 0.01f;
    std::string note = {}; // empty: nothing to say
};

struct OptionSpec {
    // The command-line name without its "--"; the catalog key is its
    // UpperCamelCase form (fade-size: FadeSize).
    std::string name;
    Kind kind;
    // The built-in default, in the same text form as on the command line.
    std::string defaultText;
    std::string help;
    int min = 0;            // Integer: the smallest value; ColorList: the fewest colours
    int max = 0;            // Integer: the largest value; ColorList: the most colours
    SliderRange range = {}; // Scalar: the useful range
    // The sampled plane (region, z), not a parameter of the library function:
    // a scripting front end takes the points instead.
    bool view = false;
    // A parameter the library function takes but this texture never reads:
    // an editor shows no control for it.
    bool unread = false;
    // The option an editor may move together with this one (the chessboard's
    // two edge sizes); empty: none.
    std::string pairedWith = {};
};

using Value = std::variant<float, int, Text3DRGB, Region, std::vector<Text3DRGB>>;

// The value of `text` for the option, or nullopt when the text is not of the
// option's kind or lies outside its limits.
std::optional<Value> ConvertValue(const OptionSpec& option, const std::string& text);

// The kind's one-word name for the front ends' descriptions: "scalar",
// "integer", "switch", "direction", "color", "region" or "colors".
const char* KindName(Kind kind);

// What the option expects, for help and error messages: "a number",
// "an integer from 1 to 3", "on or off", ...
std::string ExpectedForm(const OptionSpec& option);

// An empty string when `value` is of the option's kind and within its
// limits (an integer from min to max, a switch 0 or 1, a direction 0 to 2, a
// colour list of min to max colours), else what it should be
// (ExpectedForm). For values that come from elsewhere than text.
std::string CheckValue(const OptionSpec& option, const Value& value);

// The value in the text form ConvertValue reads (the shortest text for a
// number), for the gallery index and for values given as numbers.
std::string ValueText(const OptionSpec& option, const Value& value);

// "fade-size" -> "FadeSize", "color0" -> "Color0".
std::string CatalogKey(const std::string& optionName);

// "fade-size" -> "fade_size": the option's name in a programming language.
std::string Identifier(const std::string& optionName);

// Where a resolved value came from, for the gallery index. CommandLine: given
// by the caller (on moxpreview's command line, as a keyword argument, ...).
enum class Origin { BuiltIn, Preset, CommandLine };

struct ResolvedValue {
    std::string text;
    Value value;
    Origin origin;
};

// The resolved values of every option of one texture, by option name.
class Values {
public:
    void Set(const std::string& name, ResolvedValue value);

    float Scalar(const std::string& name) const;
    int Integer(const std::string& name) const;
    Text3DRGB Color(const std::string& name) const;
    moxpreview::Region GetRegion(const std::string& name) const;
    const std::vector<Text3DRGB>& Colors(const std::string& name) const;
    const ResolvedValue& Get(const std::string& name) const;

private:
    std::map<std::string, ResolvedValue> values_;
};

} // namespace moxpreview
