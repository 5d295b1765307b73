/*
 * Turns the argument list into one typed request, or into a message that says what is wrong with
 * it. Split cuts the arguments into named options and positional ones; Parser then picks the
 * command, checks its run options against the table kRunOptions and fills in the request. Collect
 * has to accept the run options before a command reads them, since the later code relies on values
 * that have passed its checks. The help text is written from the same table. Errors travel as the
 * string in a variant or as a filled optional, and the first one ends the parse.
 */
#include "moxpreview/cli/CommandLine.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "moxpreview/editor/Serve.h"
#include "textures/Presets.h"
#include "textures/Spelling.h"

namespace moxpreview {
namespace {

// The largest side of an image: rows are rendered and written in bands, so
// memory does not grow with the size.
constexpr long kMaxSide = 65536;
// These limits reach both the checks and the help text through the Range of a table row, so
// changing one here changes both.
constexpr long kMaxThreads = 256;
constexpr long kMaxFrames = 9999;
constexpr long kMaxPort = 65535;

// One bit for each command, so that a row can belong to several: --threads holds kRender |
// kGallery | kServe, 1 + 2 + 8 = 11, and a test against kList then gives 0.
enum Command : unsigned { kRender = 1, kGallery = 2, kList = 4, kServe = 8 };

// The value a run option takes.
enum class RunKind {
    // Split recognises a flag by its null `value`, not by this kind, so the row of a flag needs
    // both.
    Flag,    // none
    Text,    // any text but the empty one: a file or a folder
    Name,    // a preset name
    Integer, // an integer from min to max
    Number,  // a number
    // Here min and max bound how many numbers there are, not how large they are.
    Numbers, // min to max numbers separated by ','
    // The words are split from `value` at '|', so what the help shows is also what is accepted.
    Choice,  // one of the words of `value`, as "8|16"
    Size,    // W or WxH, each side from min to max
    Address, // one IP address, not the "any" address
};

// What a render option asks of the render, beyond its value.
enum RunRestriction : unsigned {
    kAnyRender = 0,
    // Single bits, because one option may carry several restrictions; CheckRestrictions tests each
    // on its own.
    kPngOnly = 1,
    kExrOnly = 2,
    kScalarTexture = 4, // fbm, turbulence, noise
};

// An option that steers a run rather than a texture. Each row says all that
// the parser checks of it; the help text, the checks and their messages are
// written from the row. "{range}" in the help stands for "MIN to MAX".
struct RunOption {
    // Spelled without the leading dashes, as Split stores names. No two rows may share one, for
    // FindRunOption stops at the first match.
    const char* name;
    const char* value; // the value as the help shows it; null for a flag
    RunKind kind;
    // A mask of Command bits. With 0, as for help and version, no command takes the option:
    // Parser::Run answers those two before it looks at the command.
    unsigned commands;
    const char* help;
    // Read for the kinds Integer, Numbers and Size, whose rows must set both bounds with Range;
    // left at 0 and 0, an Integer would accept nothing but 0.
    long min = 0;
    long max = 0;
    unsigned restrictions = kAnyRender;
    const char* needs = nullptr;    // a run option that must be given too
    // Naming the other option on one of the two rows is enough. Collect looks at every option
    // given, so --ramp with --normal-map is caught by the row of normal-map in either order.
    const char* excludes = nullptr; // a run option that must not be given too

    constexpr RunOption(const char* name_, const char* value_, RunKind kind_, unsigned commands_,
                        const char* help_)
        : name(name_), value(value_), kind(kind_), commands(commands_), help(help_)
    {
    }
    // This row with one more of its fields set.
    template <class T> constexpr RunOption With(T RunOption::*field, T to) const
    {
        // Changes a copy, which lets the calls be chained inside the constexpr table.
        RunOption o = *this;
        o.*field = to;
        return o;
    }
    constexpr RunOption Range(long low, long high) const
    {
        return With(&RunOption::min, low).With(&RunOption::max, high);
    }
    constexpr RunOption Only(unsigned restriction) const
    {
        // Adds to the bits already set, so Only can be applied twice to one row, unlike Needs and
        // Excludes, which keep just the last name.
        return With(&RunOption::restrictions, restrictions | restriction);
    }
    constexpr RunOption Needs(const char* option) const { return With(&RunOption::needs, option); }
    constexpr RunOption Excludes(const char* option) const
    {
        return With(&RunOption::excludes, option);
    }
};

using K = RunKind;

// The order of the rows shows outside: the help lists them in it, and when several options have
// bad values the first such row decides which message appears.
constexpr RunOption kRunOptions[] = {
    RunOption("output", "FILE", K::Text, kRender,
              "the image to write; also -o FILE; - writes to standard output (not to a "
              "terminal)"),
    RunOption("format", "png|pfm|exr", K::Choice, kRender,
              "png: 8- or 16-bit codes, for looking at; pfm and exr: the exact 32-bit floats. By "
              "default the extension of FILE (.png, .pfm, .exr); with -o - (standard output) png "
              "unless given. Grey textures (fbm, turbulence, noise without --ramp or --normal-map) "
              "are written as one channel: a grey PNG, an OpenEXR channel Y"),
    RunOption("depth", "8|16", K::Choice, kRender, "bits a channel of a PNG (default 8)")
        .Only(kPngOnly),
    RunOption("encoding", "srgb|linear", K::Choice, kRender,
              "how PNG codes store the linear values: srgb, the sRGB curve (the default for "
              "colours), or linear, the values scaled (the default for --normal-map)")
        .Only(kPngOnly),
    RunOption("exr-compression", "none|rle|zips|zip|piz", K::Choice, kRender,
              "the lossless compression of an OpenEXR file: none (the default) writes nearly as "
              "fast as PFM, and as large; zip (zlib over blocks of 16 rows) and piz (wavelets, the "
              "smallest for noisy images) take a quarter to two fifths less space and four to "
              "seven times as long (measured at 2048x2048 on 6 threads against none: zip 4.0 and "
              "piz 5.3 times for fbm, 5.7 and 7.3 times for marble)")
        .Only(kExrOnly),
    RunOption("ramp", "NAME", K::Name, kRender,
              "colour a scalar texture (fbm, turbulence, noise) through the five keys of the "
              "ramp preset NAME, as HeatRamp or Sunset")
        .Only(kScalarTexture),
    RunOption("normal-map", "STRENGTH", K::Number, kRender,
              "a tangent-space normal map of a scalar texture taken as a height h, by central "
              "differences over one pixel: (-s dh/dx, -s dh/dy, 1) normalised, stored as n/2 + "
              "1/2; OpenGL convention (green points up the image). The slopes are per unit of "
              "the plane: over the default regions 0.05 to 0.3 suits fbm and turbulence (a "
              "median tilt of 5 to 30 degrees), 0.5 to 3 the smoother noise; 1 saturates fbm")
        .Only(kScalarTexture)
        .Excludes("ramp"),
    RunOption("tile", nullptr, K::Flag, kRender,
              "the image repeated 2x2 (twice the size), to judge the seams"),
    RunOption("seamless", nullptr, K::Flag, kRender | kGallery,
              "an image that tiles without seams: over the last quarter of the region at its "
              "right and top edges the texture is blended with its copy one region width "
              "(height) back, by a weight rising smoothly to 1 at the edge, so each edge "
              "continues into the opposite one; the rest of the image is the texture as it is. "
              "A view of the tool: no library value changes"),
    RunOption("levels", "LOW,HIGH", K::Numbers, kRender,
              "the display range of a scalar texture: values LOW to HIGH shown as black to white "
              "(or across the --ramp), v becoming (v - LOW)/(HIGH - LOW) before encoding; a "
              "view, the texture's values are unchanged. noise spans about 0.2 to 0.8 (--levels "
              "0.2,0.8); fbm and turbulence are clamped to 0..1 by the library itself, so their "
              "0s and 1s stay")
        .Range(2, 2)
        .Only(kScalarTexture)
        .Excludes("normal-map"),
    RunOption("frames", "N", K::Integer, kRender,
              "N images, {range}, at z, z + D, z + 2D, ... into FILE with a frame number before "
              "the extension (out.0001.png, out.0002.png, ...)")
        .Range(1, kMaxFrames),
    RunOption("z-step", "D", K::Number, kRender,
              "the step of z from one frame to the next (default 0.1)")
        .Needs("frames"),
    RunOption("size", "WxH", K::Size, kRender | kGallery,
              "image size in pixels, each side {range}; W alone keeps the texture's aspect "
              "(gallery: the width of each image, default 256)")
        .Range(1, kMaxSide),
    RunOption("threads", "N", K::Integer, kRender | kGallery | kServe,
              "rendering threads, {range} (default: one per core)")
        .Range(1, kMaxThreads),
    RunOption("preset", "NAME", K::Name, kRender,
              "start from the preset catalog NAME; options given on the command line override "
              "it"),
    RunOption("presets", "DIR", K::Text, kRender | kGallery | kList | kServe,
              "the folder of the preset catalogs, listed and written (by serve's \"Save as "
              "preset\"); a catalog is searched in it, then in the installed folder, so its "
              "presets may inherit from installed ones. Without it presets are searched in the "
              "installed folder, " MOXPREVIEW_PRESETS_RELATIVE " from the program's folder, "
              "then in the per-user folder $XDG_DATA_HOME/QORMoxShaders/presets "
              "(~/.local/share/QORMoxShaders/presets when XDG_DATA_HOME is unset; "
              "%LOCALAPPDATA%\\QORMoxShaders\\presets on Windows), where serve saves. The "
              "per-user folder, DIR, their files and every folder above them must be yours or "
              "root's and not writable by group or others"),
    RunOption("port", "N", K::Integer, kServe,
              "serve: the port to listen on, {range}; 0 takes any free port (default 8080)")
        .Range(0, kMaxPort),
    RunOption("listen", "ADDRESS", K::Address, kServe,
              "serve: the IP address to listen on (default 127.0.0.1, this machine only); "
              "requests must name it, or localhost on a loopback address, as their Host"),
    RunOption("force", nullptr, K::Flag, kRender | kGallery,
              "replace output files that are read-only (that nobody, or not this user, may "
              "write), which are otherwise refused"),
    RunOption("quiet", nullptr, K::Flag, kRender | kGallery,
              "no progress bar (it is shown only when standard error is a terminal: percentage, "
              "elapsed and remaining time)"),
    RunOption("help", nullptr, K::Flag, 0,
              "this text; after render TEXTURE, the options of that texture"),
    RunOption("version", nullptr, K::Flag, 0, "the version of moxpreview"),
};

// Gives null for a name outside the table, which Split and Collect take as a possible texture
// option. A pointer found stays valid for the whole run, as the table is static.
const RunOption* FindRunOption(const std::string& name)
{
    for (const RunOption& option : kRunOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// "--name" or "-x": a value never looks so. "-" (standard output) and
// negative numbers such as "-1" or "-.5,0,0" do not.
bool LooksLikeOption(const std::string& text)
{
    // The size test comes first: it lets a lone "-" pass as a value and keeps text[1] in range.
    if (text.size() < 2 || text[0] != '-') return false;
    const char c = text[1];
    return c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Used for spelling suggestions only. Parser::Run compares the command itself, so a new command
// has to be added in both places.
std::vector<std::string> Commands() { return {"render", "gallery", "list", "serve", "help"}; }

// One argument after splitting, with -o and -h already replaced by the long names output and help.
struct Argument {
    std::string name; // empty for a positional argument
    std::string text;
};

// Splits the arguments into options ("--name value", "--name=value",
// "-o FILE") and positional arguments. Whether an option takes a value is
// known before its texture is: only the flags of kRunOptions take none.
std::variant<std::vector<Argument>, std::string> Split(const std::vector<std::string>& args)
{
    // The order of the arguments is kept, because Parser::Run takes the first entry as the
    // command.
    std::vector<Argument> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name;
        // Both spellings end up under one name, so "-o a.png --output b.png" is later refused as
        // given twice.
        if (arg == "-o")
            name = "output";
        else if (arg == "-h")
            name = "help";
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            name = arg.substr(2);
        else if (arg.size() > 1 && arg[0] == '-' && !ReadScalar(arg))
            return "unknown option " + arg;
        else {
            // Reached by plain words, by "-" and by negative numbers such as "-1". A lone "--" has
            // no name and is refused above as an unknown option.
            out.push_back({"", arg});
            continue;
        }
        std::string text;
        const std::size_t equals = name.find('=');
        // Without '=' find gives npos, and substr(0, npos) is the whole name; with it, "size=64"
        // is looked up as "size".
        const RunOption* run = FindRunOption(name.substr(0, equals));
        // An option missing from the table counts as taking a value, so an on/off switch of a
        // texture has to be given its word.
        const bool flag = run != nullptr && run->value == nullptr;
        if (equals != std::string::npos) {
            text = name.substr(equals + 1);
            name.resize(equals);
            // "--=5" leaves nothing before the '='; stored with an empty name it would pass for a
            // positional argument.
            if (name.empty()) return "unknown option " + arg;
            // The test is for the '=' itself, so even the empty value of "--tile=" is refused.
            if (flag) return "--" + name + " takes no value";
        } else if (!flag) {
            // Repeats the spelling the user typed, since -o has been renamed to output by now.
            const std::string shown = arg == "-o" ? "-o" : "--" + name;
            if (i + 1 == args.size()) return shown + " needs a value";
            // Stops "-o --tile" from naming a file --tile. Values such as "-" or "-0.5" still
            // pass, and the form with '=' takes a value of any shape.
            if (LooksLikeOption(args[i + 1]))
                return shown + " needs a value, but the option " + args[i + 1] +
                       " follows (a value that begins with '-' is written --" + name + "=VALUE)";
            // Steps over the value too, or the next round would read it again as an argument of
            // its own.
            text = args[++i];
        }
        out.push_back({name, text});
    }
    return out;
}

std::string TextureNames()
{
    std::string names;
    for (const TextureSpec& texture : Textures())
        names += (names.empty() ? "" : ", ") + texture.name;
    return names;
}

std::variant<const TextureSpec*, std::string> Texture(const std::string& name)
{
    // The request keeps this pointer, not a copy of the spec, so the spec must live at least as
    // long as the request.
    if (const TextureSpec* texture = FindTexture(name)) return texture;
    std::vector<std::string> names;
    for (const TextureSpec& texture : Textures())
        names.push_back(texture.name);
    // With a near match the message ends in the suggestion; without one it lists all the textures
    // instead.
    const std::string suggestion = DidYouMean(name, names);
    if (!suggestion.empty()) return "unknown texture '" + name + "'" + suggestion;
    return "unknown texture '" + name + "' (textures: " + TextureNames() + ")";
}

std::optional<int> ReadInRange(const std::string& text, long min, long max)
{
    // The bounds are compared before the value is narrowed to int, so a number too large for an
    // int is refused, not wrapped. This needs min and max themselves to fit an int, as those in
    // the table do.
    const auto n = ReadInteger(text);
    if (!n || *n < min || *n > max) return std::nullopt;
    return static_cast<int>(*n);
}

// "W" or "WxH", each side from min to max. A W alone gives H = 0, for the
// caller to fill in.
std::optional<std::pair<int, int>> ReadSize(const std::string& text, long min, long max)
{
    // The first 'x' divides the text: "512x256" gives (512, 256) and "512" gives (512, 0). The 0
    // cannot be mistaken for a height as long as min is at least 1.
    const std::size_t x = text.find('x');
    const auto w = ReadInRange(text.substr(0, x), min, max);
    if (x == std::string::npos) return w ? std::optional(std::make_pair(*w, 0)) : std::nullopt;
    const auto h = ReadInRange(text.substr(x + 1), min, max);
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

// The numbers of "a,b,c", or nullopt.
std::optional<std::vector<float>> ReadNumbers(const std::string& text)
{
    std::vector<float> numbers;
    // Each round reads one piece and moves past its comma. In the last round comma is npos, and
    // npos - start is still long enough for substr to run to the end.
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const auto n = ReadScalar(text.substr(start, comma - start));
        // One bad piece rejects the whole list, so no partial result reaches the caller.
        if (!n) return std::nullopt;
        numbers.push_back(*n);
        if (comma == std::string::npos) return numbers;
        // After a trailing comma this equals text.size(), for which substr gives an empty piece
        // and does not throw.
        start = comma + 1;
    }
}

std::vector<std::string> Words(const std::string& text, char separator)
{
    std::vector<std::string> words;
    // Empty pieces are kept: "a||b" gives three words and an empty text gives one empty word, so
    // the result has at least one entry.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        words.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return words;
        start = end + 1;
    }
}

// "a", "a or b", "a, b or c".
std::string Alternatives(const std::vector<std::string>& words)
{
    std::string text;
    // The first word takes no separator, the last takes " or " and those between take ", ". The
    // test for the first comes before the one for the last, so a single word stands alone.
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

std::string RangeText(const RunOption& o)
{
    return std::to_string(o.min) + " to " + std::to_string(o.max);
}

// The help of a run option, its range written in.
std::string RunOptionHelp(const RunOption& o)
{
    std::string help = o.help;
    const std::string mark = "{range}";
    // Replaces the first mark only; a second one would be shown as it is. For --frames the mark
    // becomes "1 to 9999".
    if (const std::size_t at = help.find(mark); at != std::string::npos)
        help.replace(at, mark.size(), RangeText(o));
    return help;
}

// The scalar textures, as "fbm, turbulence or noise".
std::string ScalarTextureNames()
{
    // Read from the specs, so a texture marked scalar appears in the messages without a change
    // here.
    std::vector<std::string> names;
    for (const TextureSpec& t : Textures())
        if (t.scalar) names.push_back(t.name);
    return Alternatives(names);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Whether `text` is a good value of the run option; the message if not.
std::optional<std::string> CheckRunValue(const RunOption& o, const std::string& text)
{
    // The start of every message below but the one for Text, for example "--depth: '9' is ", which
    // the Choice case completes with "not 8 or 16".
    const std::string is = "--" + std::string(o.name) + ": " + Quoted(text) + " is ";
    switch (o.kind) {
    case RunKind::Flag: return std::nullopt;
    case RunKind::Text:
        if (!text.empty()) return std::nullopt;
        return "--" + std::string(o.name) + " needs a " +
               (std::string(o.value) == "DIR" ? "folder" : "file");
    case RunKind::Name:
        if (IsPresetName(text)) return std::nullopt;
        return is + "not a preset name (a letter, then letters, digits, '_' or '-')";
    case RunKind::Integer:
        if (ReadInRange(text, o.min, o.max)) return std::nullopt;
        return is + "not an integer from " + RangeText(o);
    case RunKind::Number:
        if (ReadScalar(text)) return std::nullopt;
        return is + "not a number";
    case RunKind::Numbers: {
        const auto numbers = ReadNumbers(text);
        // A list that cannot be read counts as 0 numbers, which falls below min and so shares the
        // message for a wrong count. For --levels, with both bounds 2, "0.2,0.8" passes and "0.2"
        // does not.
        const auto count = numbers ? static_cast<long>(numbers->size()) : 0L;
        if (count >= o.min && count <= o.max) return std::nullopt;
        return is + "not " + (o.min == o.max ? std::to_string(o.min) : RangeText(o)) +
               " numbers separated by ','";
    }
    case RunKind::Choice: {
        const auto words = Words(o.value, '|');
        if (std::find(words.begin(), words.end(), text) != words.end()) return std::nullopt;
        return is + "not " + Alternatives(words);
    }
    case RunKind::Size:
        if (ReadSize(text, o.min, o.max)) return std::nullopt;
        return is + "not W or WxH with sides from " + RangeText(o);
    case RunKind::Address: {
        // An empty problem means the address is good; otherwise its text continues the sentence
        // begun in `is`.
        const std::string problem = ListenAddressProblem(text);
        if (problem.empty()) return std::nullopt;
        return is + problem;
    }
    }
    // Each kind returns from its own case, so a new kind without one would end here and accept any
    // value.
    return std::nullopt;
}

// Turns the split arguments into a request. One object serves one command line: Collect fills run_
// and changes the preset folders for good, so a second Run would report the options as given
// twice.
class Parser {
public:
    Parser(std::vector<Argument> args, int defaultThreads, std::string presetsFolder,
           std::string userPresetsFolder)
        : args_(std::move(args)), threads_(defaultThreads), presets_(std::move(presetsFolder)),
          userPresets_(std::move(userPresetsFolder))
    {
    }

    // Works through the cases in a fixed order: no arguments, --help, --version, then the command.
    // A request for help therefore wins over a bad value, as in "render --size 0 --help", though
    // not over the mistakes Split has already refused.
    std::variant<ParsedCommandLine, std::string> Run()
    {
        // The empty command line is the one case that sets the second field of HelpRequest, which
        // tells it from a help that was asked for.
        if (args_.empty()) return Done(HelpRequest{nullptr, true});
        for (const Argument& a : args_)
            if (a.name == "help") return HelpAsked();
        for (const Argument& a : args_)
            if (a.name == "version") return Done(VersionRequest{});
        // Rules out "--size 64 render": the code below reads args_[0].text as the command, and
        // here that would be the value 64.
        if (!args_[0].name.empty())
            return "a command comes first: render, gallery, list, serve or help (see 'moxpreview "
                   "help')";
        const std::string command = args_[0].text;
        if (command == "help") return Help(1);
        if (command == "list") return List();
        if (command == "render") return Render();
        if (command == "gallery") return Gallery();
        if (command == "serve") return Serve();
        const std::string suggestion = DidYouMean(command, Commands());
        return "unknown command " + Quoted(command) +
               (suggestion.empty() ? " (commands: render, gallery, list, serve, help)"
                                   : suggestion);
    }

private:
    // Every successful path ends here and takes the preset folders as they stand at that moment,
    // so a command must have called Collect first for --presets to count.
    std::variant<ParsedCommandLine, std::string> Done(Request request)
    {
        return ParsedCommandLine{std::move(request), presets_, userPresets_, parentPresets_};
    }

    // --help anywhere: the help of the texture named after render or help,
    // if any, otherwise the general usage.
    std::variant<ParsedCommandLine, std::string> HelpAsked()
    {
        HelpRequest help;
        // Both leading arguments have to be positional: "render fbm --help" names fbm, while
        // "render --tile fbm --help" does not and gets the general usage.
        const bool named = args_.size() > 1 && args_[0].name.empty() && args_[1].name.empty() &&
                           (args_[0].text == "render" || args_[0].text == "help");
        // An unknown name leaves the texture null and so gives the general usage, where Help would
        // report an error.
        if (named) help.texture = FindTexture(args_[1].text);
        return Done(help);
    }

    std::variant<ParsedCommandLine, std::string> Help(std::size_t first)
    {
        HelpRequest help;
        for (std::size_t i = first; i < args_.size(); ++i) {
            // A texture already set means that this is a second name, so the loop accepts one
            // round at most.
            if (!args_[i].name.empty() || help.texture != nullptr)
                return "help takes at most one TEXTURE";
            auto texture = Texture(args_[i].text);
            if (auto* error = std::get_if<std::string>(&texture)) return *error;
            help.texture = std::get<const TextureSpec*>(texture);
        }
        return Done(help);
    }

    // Checks the run options of `command`, and collects the positional
    // arguments and the other options for the command to check.
    std::optional<std::string> Collect(Command command, std::vector<std::string>& positionals,
                                       std::vector<Argument>& others)
    {
        // Starts at 1, since entry 0 is the command.
        for (std::size_t i = 1; i < args_.size(); ++i) {
            const Argument& a = args_[i];
            if (a.name.empty()) {
                positionals.push_back(a.text);
                continue;
            }
            const RunOption* run = FindRunOption(a.name);
            // An option of another command is treated like an unknown one: "render --port 80" goes
            // on to TextureOptions, which refuses it unless the texture has an option of that
            // name.
            if (run == nullptr || (run->commands & command) == 0) {
                others.push_back(a);
                continue;
            }
            // emplace leaves an existing entry alone and returns false, which is how a repeated
            // option is noticed.
            if (!run_.emplace(a.name, a.text).second) return "--" + a.name + " given twice";
        }
        // Every value, then what each option needs and excludes, in the
        // order of the table.
        for (const RunOption& o : kRunOptions)
            if (const auto it = run_.find(o.name); it != run_.end())
                if (auto error = CheckRunValue(o, it->second)) return error;
        // A second pass, so that a bad value anywhere is reported before a missing or conflicting
        // partner. "--z-step 0.1" alone passes the first and ends here with "--z-step needs
        // --frames".
        for (const RunOption& o : kRunOptions) {
            if (run_.count(o.name) == 0) continue;
            if (o.needs != nullptr && run_.count(o.needs) == 0)
                return "--" + std::string(o.name) + " needs --" + o.needs;
            if (o.excludes != nullptr && run_.count(o.excludes) != 0)
                return "--" + std::string(o.name) + " and --" + o.excludes + " exclude each other";
        }
        // --presets DIR comes first, then the installed folder for the parents
        // of its presets; the per-user folder is left out.
        if (const auto it = run_.find("presets"); it != run_.end()) {
            // Has to be saved before the next line overwrites presets_.
            parentPresets_ = presets_;
            presets_ = it->second;
            userPresets_.clear();
        }
        // Without the option threads_ keeps the default from the constructor. The commands copy it
        // after Collect returns, so it must be settled here.
        if (const auto n = Integer("threads")) threads_ = *n;
        return std::nullopt;
    }

    // The checked value of a run option, if given.
    std::optional<int> Integer(const char* name) const
    {
        // Absent and zero stay distinct: "--port 0" gives 0, a missing --port gives nullopt. The
        // range has been checked by Collect.
        const auto it = run_.find(name);
        if (it == run_.end()) return std::nullopt;
        return ReadInteger(it->second);
    }
    std::optional<float> Number(const char* name) const
    {
        const auto it = run_.find(name);
        if (it == run_.end()) return std::nullopt;
        return ReadScalar(it->second);
    }
    const std::string* Text(const char* name) const
    {
        // The pointer leads into run_, which no longer changes once Collect has returned. For a
        // flag it points to an empty string, so a test for null, not for emptiness, tells whether
        // the flag was given.
        const auto it = run_.find(name);
        return it == run_.end() ? nullptr : &it->second;
    }

    // The restrictions of the given render options, against the texture and
    // the format.
    std::optional<std::string> CheckRestrictions(const RenderRequest& render) const
    {
        for (const RunOption& o : kRunOptions) {
            // Restrictions bind only the options actually given. A default, such as the bit depth
            // in an OpenEXR render, raises no message.
            if (run_.count(o.name) == 0) continue;
            const std::string name = "--" + std::string(o.name);
            if ((o.restrictions & kPngOnly) != 0 && render.format != FileFormat::Png)
                return name + " applies to PNG only";
            if ((o.restrictions & kExrOnly) != 0 && render.format != FileFormat::Exr)
                return name + " applies to OpenEXR only";
            if ((o.restrictions & kScalarTexture) != 0 && !render.texture->scalar)
                return name + " takes a scalar texture (" + ScalarTextureNames() + "), not " +
                       render.texture->name;
        }
        return std::nullopt;
    }

    std::variant<ParsedCommandLine, std::string> List()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        // Needed although list reads no option itself: --presets changes the folders that Done
        // passes on.
        if (auto error = Collect(kList, positionals, others)) return *error;
        if (!others.empty()) return UnknownRunOption(others[0].name, kList, "list");
        if (!positionals.empty()) return "unexpected argument " + Quoted(positionals[0]);
        return Done(ListRequest{});
    }

    std::variant<ParsedCommandLine, std::string> Gallery()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        if (auto error = Collect(kGallery, positionals, others)) return *error;
        if (!others.empty()) return UnknownRunOption(others[0].name, kGallery, "gallery");
        if (positionals.empty()) return std::string("gallery needs a folder: gallery DIR");
        if (positionals.size() > 1) return "unexpected argument " + Quoted(positionals[1]);
        GalleryRequest gallery;
        gallery.folder = positionals[0];
        gallery.threads = threads_;
        gallery.quiet = run_.count("quiet") != 0;
        gallery.force = run_.count("force") != 0;
        gallery.seamless = run_.count("seamless") != 0;
        if (const std::string* size = Text("size")) {
            // Collect lets "256x256" through, as the row of size is shared with render, but a
            // gallery wants the width alone.
            if (size->find('x') != std::string::npos)
                return "--size: " + Quoted(*size) + " is not a width from " +
                       RangeText(*FindRunOption("size"));
            // With no 'x' in it, the text was checked as one number from 1 to kMaxSide, so there
            // is a value to take.
            gallery.size = *ReadInteger(*size);
        }
        return Done(gallery);
    }

    std::variant<ParsedCommandLine, std::string> Serve()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        if (auto error = Collect(kServe, positionals, others)) return *error;
        if (!others.empty()) return UnknownRunOption(others[0].name, kServe, "serve");
        if (!positionals.empty()) return "unexpected argument " + Quoted(positionals[0]);
        ServeRequest serve;
        serve.threads = threads_;
        // An absent --port or --listen leaves the default of ServeRequest in place.
        if (const auto port = Integer("port")) serve.port = *port;
        if (const std::string* listen = Text("listen")) serve.listen = *listen;
        return Done(serve);
    }

    std::variant<ParsedCommandLine, std::string> Render()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        if (auto error = Collect(kRender, positionals, others)) return *error;
        if (positionals.empty()) return "render needs a TEXTURE (textures: " + TextureNames() + ")";
        // The texture is settled before the remaining options are looked at, because they can only
        // be checked against its list.
        auto texture = Texture(positionals[0]);
        if (auto* error = std::get_if<std::string>(&texture)) return *error;
        if (positionals.size() > 1) return "unexpected argument " + Quoted(positionals[1]);

        RenderRequest render;
        render.texture = std::get<const TextureSpec*>(texture);
        // `others` holds whatever the table did not claim for render, so each entry has to be an
        // option of this texture.
        if (auto error = TextureOptions(*render.texture, others, render.overrides)) return *error;
        if (auto error = RenderSettings(render)) return *error;
        return Done(render);
    }

    // Shared by the commands that have no texture options. Suggestions are drawn from the options
    // of that command alone, so list never proposes --size.
    static std::string UnknownRunOption(const std::string& name, Command command,
                                        const std::string& commandName)
    {
        return "unknown option --" + name + " for " + commandName +
               DidYouMean("--" + name, RunOptionNames(command, {}));
    }

    // Every option of `command` as "--name", with the options of `texture`
    // if any.
    static std::vector<std::string> RunOptionNames(Command command, const TextureSpec* texture)
    {
        // The names carry their dashes to match the "--name" that callers pass to DidYouMean. help
        // and version, whose mask is 0, are left out.
        std::vector<std::string> names;
        for (const RunOption& o : kRunOptions)
            if ((o.commands & command) != 0) names.push_back(std::string("--") + o.name);
        if (texture != nullptr)
            for (const OptionSpec& o : texture->options)
                names.push_back("--" + o.name);
        return names;
    }

    // Fills `out` with the texts as typed; ConvertValue is called only to learn whether it accepts
    // them. After an error `out` still holds the options accepted before it, and Render drops the
    // whole request.
    static std::optional<std::string> TextureOptions(const TextureSpec& texture,
                                                     const std::vector<Argument>& options,
                                                     std::map<std::string, std::string>& out)
    {
        for (const Argument& a : options) {
            const OptionSpec* option = FindOption(texture, a.name);
            if (option == nullptr) {
                const std::string suggestion =
                    DidYouMean("--" + a.name, RunOptionNames(kRender, &texture));
                return "unknown option --" + a.name + " for " + texture.name +
                       (suggestion.empty() ? " (see 'moxpreview help " + texture.name + "')"
                                           : suggestion);
            }
            if (!ConvertValue(*option, a.text))
                return "--" + a.name + ": " + Quoted(a.text) + " is not " + ExpectedForm(*option);
            if (!out.emplace(a.name, a.text).second) return "--" + a.name + " given twice";
        }
        return std::nullopt;
    }

    // Fills the request from run_, each step building on earlier ones: OutputFormat needs the
    // output name, CheckRestrictions the format, and ImageSettings the size, for the limit of
    // --tile.
    std::optional<std::string> RenderSettings(RenderRequest& render)
    {
        const auto output = run_.find("output");
        // The one run option render cannot do without. The table has no field for that, so it is
        // tested here.
        if (output == run_.end() || output->second.empty())
            return std::string("render needs an output file: -o FILE");
        render.output = output->second;
        render.threads = threads_;
        render.quiet = run_.count("quiet") != 0;
        if (auto error = OutputFormat(render)) return *error;
        if (const std::string* preset = Text("preset")) render.preset = *preset;
        const TextureSpec& t = *render.texture;
        render.width = t.defaultWidth;
        render.height = t.defaultHeight;
        if (const std::string* text = Text("size")) {
            // The bounds must match the Range in the row of size: a text that Collect accepted is
            // then sure to give a value.
            const auto size = *ReadSize(*text, 1, kMaxSide);
            render.width = size.first;
            // A width alone takes its height from the default aspect, rounded down: with a default
            // of 1024x512, "--size 301" gives 301 * 512 / 1024 = 150. The product is formed in
            // long long because it can exceed an int, and max keeps "--size 1" from giving a
            // height of 0.
            render.height = size.second != 0
                                ? size.second
                                : std::max(1, static_cast<int>(static_cast<long long>(size.first) *
                                                               t.defaultHeight / t.defaultWidth));
        }
        // Passes on each run option as typed; flags appear with an empty text.
        for (const auto& [name, text] : run_)
            render.runOptions[name] = text;
        if (auto error = CheckRestrictions(render)) return *error;
        return ImageSettings(render);
    }

    // The format named by --format, else by the output file's extension;
    // standard output takes PNG unless told otherwise.
    std::optional<std::string> OutputFormat(RenderRequest& render) const
    {
        const bool toStandardOutput = render.output == kStandardOutput;
        const auto implied = FormatOfFileName(render.output); // none for "-"
        const auto given = run_.find("format");
        if (given == run_.end()) {
            if (toStandardOutput) {
                render.format = FileFormat::Png;
                return std::nullopt;
            }
            if (!implied)
                return "cannot tell the image format of " + Quoted(render.output) + " (" +
                       FormatExtensions() + "); name the format with --format";
            render.format = *implied;
            return std::nullopt;
        }
        const auto format = FormatOfName(given->second);
        if (!format) return "--format: " + Quoted(given->second) + " is not " + FormatNames();
        // A file name that implies no format falls back to the given one and so cannot contradict
        // it: "--format png" accepts out.dat and refuses out.exr.
        if (implied.value_or(*format) != *format)
            return "--format " + given->second + " contradicts the output file " +
                   Quoted(render.output);
        render.format = *format;
        return std::nullopt;
    }

    // --depth, --encoding, --exr-compression, --ramp, --normal-map, --tile,
    // --seamless, --levels, --frames and --z-step, their values checked.
    std::optional<std::string> ImageSettings(RenderRequest& render) const
    {
        const TextureSpec& t = *render.texture;
        if (const std::string* depth = Text("depth")) render.depth = *depth == "8" ? 8 : 16;
        // Dereferenced at once, so each word in the row of exr-compression must be known to
        // ExrCompressionOfName.
        if (const std::string* compression = Text("exr-compression"))
            render.exrCompression = *ExrCompressionOfName(*compression);
        if (const std::string* ramp = Text("ramp")) render.ramp = *ramp;
        // Comes before --encoding is read, so that linear is the default for normals and an
        // explicit "--encoding srgb" still replaces it.
        if (const auto strength = Number("normal-map")) {
            render.normalMap = true;
            render.normalStrength = *strength;
            render.encoding = Encoding::Linear;
        }
        if (const std::string* encoding = Text("encoding"))
            render.encoding = *encoding == "srgb" ? Encoding::Srgb : Encoding::Linear;
        // Needs ramp and normalMap as set above, since either of them turns the single channel
        // into colours.
        render.grey = t.scalar && render.ramp.empty() && !render.normalMap;
        render.seamless = Text("seamless") != nullptr;
        if (const std::string* levels = Text("levels")) {
            const auto range = *ReadNumbers(*levels);
            // Written as a negated < so that equal ends are refused, and a NaN as well. HIGH -
            // LOW, the divisor named in the help, is thus not 0.
            if (!(range[0] < range[1]))
                return "--levels: " + Quoted(*levels) + " is not LOW,HIGH with LOW below HIGH";
            render.levels = true;
            render.levelsLow = range[0];
            render.levelsHigh = range[1];
        }
        if (Text("tile") != nullptr) {
            // Holds the doubled sides to the limit for one image: 32768 passes as 65536, 32769
            // does not.
            if (2L * render.width > kMaxSide || 2L * render.height > kMaxSide)
                return "--tile: twice the size " + std::to_string(render.width) + "x" +
                       std::to_string(render.height) + " exceeds " + std::to_string(kMaxSide);
            render.tile = true;
        }
        if (const auto frames = Integer("frames")) {
            // Frames differ by their z, so a texture without that option has nothing to step.
            if (FindOption(t, "z") == nullptr)
                return "--frames steps z, which " + t.name + " has not";
            if (render.output == kStandardOutput)
                return std::string("--frames writes numbered files, not standard output");
            render.frames = *frames;
        }
        // Given only together with --frames, which Collect has made sure of.
        if (const auto step = Number("z-step")) render.zStep = *step;
        return std::nullopt;
    }

    std::vector<Argument> args_;
    int threads_;
    std::string presets_;
    std::string userPresets_;
    // Stays empty unless --presets is given.
    std::string parentPresets_;
    // The run options Collect has accepted, by long name. The map sorts them, so their order on
    // the command line is lost.
    std::map<std::string, std::string> run_;
};

// Measured in characters from the start of the line. The layout in UsageText is aligned to the
// same column by hand and has to follow a change here.
constexpr std::size_t kHelpColumn = 30;
constexpr std::size_t kLineWidth = 100;

// "  left  help", the help wrapped at word boundaries into a column of its own.
void AppendOption(std::ostringstream& out, const std::string& left, const std::string& help)
{
    std::string line = "  " + left;
    // At least two spaces part the option from its help. "--tile" with its indent takes 8
    // characters and is padded by 22; a left side of more than 26 gets a line of its own.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    // Without a line break rfind gives npos, and npos + 1 wraps to 0, so the whole length counts.
    // Either way the help starts at column 30.
    std::size_t column = line.size() - (line.rfind('\n') + 1);
    std::istringstream words(help);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        // The 1 is the space before the word: at column 95 a word of 4 letters ends at 100 and
        // stays, one of 5 moves down. The first word is exempt, so a long one cannot leave an
        // empty line before it.
        if (!first && column + 1 + word.size() > kLineWidth) {
            line += "\n" + std::string(kHelpColumn, ' ');
            column = kHelpColumn;
        } else if (!first) {
            line += ' ';
            ++column;
        }
        line += word;
        column += word.size();
    }
    out << line << "\n";
}

// The placeholder shown after a texture option in the help. An Integer prints its own bounds, as
// in 1..8, instead of a word.
std::string ValueName(const OptionSpec& option)
{
    switch (option.kind) {
    case Kind::Scalar: return "NUMBER";
    case Kind::Integer: return std::to_string(option.min) + ".." + std::to_string(option.max);
    case Kind::Switch: return "on|off";
    case Kind::Direction: return "x|y|z";
    case Kind::Color: return "R,G,B";
    case Kind::Region: return "X0,Y0,X1,Y1";
    case Kind::ColorList: return "R,G,B;R,G,B;...";
    }
    return "VALUE";
}

} // namespace

// Split goes over the whole list before Parser sees any of it, so a malformed option is reported
// ahead of an unknown command. A string in the result is the error message.
std::variant<ParsedCommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                              int defaultThreads,
                                                              const std::string& presetsFolder,
                                                              const std::string& userPresetsFolder)
{
    auto split = Split(args);
    if (auto* error = std::get_if<std::string>(&split)) return *error;
    // The arguments are moved out of `split`, which must not be read after this.
    Parser parser(std::move(std::get<std::vector<Argument>>(split)), defaultThreads, presetsFolder,
                  userPresetsFolder);
    return parser.Run();
}

OutputSettings OutputSettingsOf(const RenderRequest& render)
{
    // The values are matched to the fields of OutputSettings by position, so their order here must
    // follow the declaration.
    return {render.format, render.depth, render.encoding, render.grey, render.exrCompression};
}

std::string UsageText()
{
    std::ostringstream out;
    out << "Usage:\n"
           "  moxpreview render TEXTURE [--preset NAME] [TEXTURE OPTIONS] -o FILE [RUN OPTIONS]\n"
           "  moxpreview gallery DIR [--size W] [RUN OPTIONS]\n"
           "                              every preset into DIR/NAME.png, and DIR/index.html\n"
           "  moxpreview list             the textures and the presets\n"
           "  moxpreview serve [--port N] [--listen ADDRESS] [--presets DIR]\n"
           "                              the live editor in the browser, at the URL it prints\n"
           "  moxpreview help [TEXTURE]   this text, or the options of one texture\n"
           "\nTextures:\n";
    for (const TextureSpec& t : Textures())
        AppendOption(out, t.name, t.summary);
    out << "\nRun options:\n";
    // Goes through the whole table, so --help and --version, which belong to no command, are
    // listed too.
    for (const RunOption& o : kRunOptions)
        AppendOption(out, std::string("--") + o.name + (o.value ? std::string(" ") + o.value : ""),
                     RunOptionHelp(o));
    out << "\nNumbers use a point as decimal separator whatever the locale; colours are three\n"
           "numbers r,g,b. Options may also be written --name=value. Exit status: 0 done,\n"
           "1 a file could not be written, 2 a bad command line or preset.\n";
    return out.str();
}

std::string TextureHelpText(const TextureSpec& texture)
{
    std::ostringstream out;
    out << "moxpreview render " << texture.name << ": " << texture.summary << "\n"
        << "Default size " << texture.defaultWidth << "x" << texture.defaultHeight
        << ". Options (default in brackets; in a preset catalog the key is the option's name\n"
           "in UpperCamelCase, as FadeSize for --fade-size):\n";
    // The default is joined to the help before wrapping, so it flows with the last words and may
    // start a new line.
    for (const OptionSpec& o : texture.options)
        AppendOption(out, "--" + o.name + " " + ValueName(o), o.help + " [" + o.defaultText + "]");
    return out.str();
}

} // namespace moxpreview
