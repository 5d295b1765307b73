/*
 * Turns the program's arguments into one checked request or an error message, and builds the usage
 * and help texts. ParseCommandLine first splits the arguments into names and values, for which the
 * table of run options is enough, then gives them to a parser that picks the command and checks
 * everything else against it. The same table drives the splitting, the option checks, the
 * suggestions and the usage text. Errors travel as the std::string alternative of a std::variant,
 * or as a filled std::optional from the checking helpers, and the first one ends the parse.
 * Several checks read settings made by earlier ones, so their order matters.
 */
#include "moxpreview/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "moxpreview/Presets.h"
#include "moxpreview/Spelling.h"

namespace moxpreview {
namespace {

// The largest side of an image; 8192 x 8192 floats take 768 MiB.
constexpr int kMaxSide = 8192;
// The help and the error message of --threads spell this limit out as 256, and those of --size and
// --tile spell kMaxSide as 8192, so a change to either constant has to be made in the texts too.
constexpr int kMaxThreads = 256;

// One bit a command, so that the mask of an option can name several: kRender | kGallery is 3,
// which has a bit in common with kGallery (2) and none with kServe (8).
enum Command : unsigned { kRender = 1, kGallery = 2, kList = 4, kServe = 8 };

// The options that steer a run rather than a texture.
struct RunOption {
    // Without the leading dashes, which is also how Split stores the name of an argument.
    const char* name;
    // Split decides by this whether the next argument belongs to the option, so changing it
    // between null and a text changes how the rest of a command line is cut up.
    const char* value; // null: a flag without a value
    const char* help;
    // The Command bits that accept the option. It is 0 for help and version, which Run answers
    // before a command looks at its options; they are listed so that Split knows them as flags and
    // the usage text shows them.
    unsigned commands;
};

// The usage text prints the entries in this order. For the commands in its mask an entry hides a
// texture option of the same name, because Collect takes the run options out first.
constexpr RunOption kRunOptions[] = {
    {"output", "FILE", "the image to write; also -o FILE; - writes to standard output", kRender},
    {"format", "png|pfm|exr",
     "png: 8- or 16-bit codes, for looking at; pfm and exr: the exact 32-bit floats. By default "
     "the extension of FILE (.png, .pfm, .exr); with -o - (standard output) png unless given",
     kRender},
    {"depth", "8|16", "bits a channel of a PNG (default 8)", kRender},
    {"encoding", "srgb|linear",
     "how PNG codes store the linear values: srgb, the sRGB curve (the default for colours), or "
     "linear, the values scaled (the default for --normal-map)",
     kRender},
    {"ramp", "NAME",
     "colour a scalar texture (fbm, turbulence, noise) through the five keys of the ramp preset "
     "NAME, as HeatRamp or Sunset",
     kRender},
    {"normal-map", "STRENGTH",
     "a tangent-space normal map of a scalar texture taken as a height h, by central "
     "differences over one pixel: (-s dh/dx, -s dh/dy, 1) normalised, stored as n/2 + 1/2; "
     "OpenGL convention (green points up the image). The slopes are per unit of the plane: over "
     "the default regions 0.05 to 0.3 suits fbm and turbulence (a median tilt of 5 to 30 "
     "degrees), 0.5 to 3 the smoother noise; 1 saturates fbm",
     kRender},
    {"tile", nullptr, "the image repeated 2x2 (twice the size), to judge the seams", kRender},
    {"seamless", nullptr,
     "an image that tiles without seams: over the last quarter of the region at its right and "
     "top edges the texture is blended with its copy one region width (height) back, by a "
     "weight rising smoothly to 1 at the edge, so each edge continues into the opposite one; the "
     "rest of the image is the texture as it is. A view of the tool: no library value changes",
     kRender | kGallery},
    {"levels", "LOW,HIGH",
     "the display range of a scalar texture: values LOW to HIGH shown as black to white (or "
     "across the --ramp), v becoming (v - LOW)/(HIGH - LOW) before encoding; a view, the "
     "texture's values are unchanged. noise spans about 0.2 to 0.8 (--levels 0.2,0.8); fbm "
     "and turbulence are clamped to 0..1 by the library itself, so their 0s and 1s stay",
     kRender},
    {"frames", "N",
     "N images, 1 to 9999, at z, z + D, z + 2D, ... into FILE with a frame number before the "
     "extension (out.0001.png, out.0002.png, ...)",
     kRender},
    {"z-step", "D", "the step of z from one frame to the next (default 0.1)", kRender},
    {"size", "WxH",
     "image size in pixels; W alone keeps the texture's aspect (gallery: the width of each "
     "image, default 256)",
     kRender | kGallery},
    {"threads", "N", "rendering threads, 1 to 256 (default: one per core)",
     kRender | kGallery | kServe},
    {"preset", "NAME",
     "start from the preset catalog NAME; options given on the command line override it", kRender},
    {"presets", "DIR",
     "the one folder of the preset catalogs, searched and written (by serve's \"Save as "
     "preset\") alone. Without it presets are searched in the installed "
     "folder, " MOXPREVIEW_PRESETS_RELATIVE
     " from the program's folder, then in the per-user folder "
     "$XDG_DATA_HOME/QORMoxShaders/presets (~/.local/share/QORMoxShaders/presets when "
     "XDG_DATA_HOME is unset; %LOCALAPPDATA%\\QORMoxShaders\\presets on Windows), where "
     "serve saves",
     kRender | kGallery | kList | kServe},
    {"port", "N", "serve: the port to listen on, 0 to 65535; 0 takes any free port (default 8080)",
     kServe},
    {"listen", "ADDRESS",
     "serve: the IP address to listen on (default 127.0.0.1, this machine only); requests must "
     "name it, or localhost on a loopback address, as their Host",
     kServe},
    {"quiet", nullptr,
     "no progress bar (it is shown only when standard error is a terminal: percentage, elapsed "
     "and remaining time, then encoding and writing)",
     kRender | kGallery},
    {"help", nullptr, "this text; after render TEXTURE, the options of that texture", 0},
    {"version", nullptr, "the version of moxpreview", 0},
};

// Looks at the name alone, whatever the command: the caller tests the mask. The pointer leads into
// the constant table, so it stays valid for the whole run.
const RunOption* FindRunOption(const std::string& name)
{
    for (const RunOption& option : kRunOptions)
        if (name == option.name) return &option;
    // Not an error yet: the name may be an option of a texture.
    return nullptr;
}

// "--name" or "-x": a value never looks so. "-" (standard output) and
// negative numbers such as "-1" or "-.5,0,0" do not.
bool LooksLikeOption(const std::string& text)
{
    // A lone "-" is too short to be an option, while "--" counts as one.
    if (text.size() < 2 || text[0] != '-') return false;
    const char c = text[1];
    return c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The candidates for a suggestion when the command is misspelt. Run tests the same names one by
// one and lists them in its messages, so a new command has to be added in all those places.
std::vector<std::string> Commands() { return {"render", "gallery", "list", "serve", "help"}; }

// One option or one positional argument. Split keeps them in the order of the command line, which
// Run relies on to find the command at the front.
struct Argument {
    std::string name; // empty for a positional argument
    // The argument itself when positional, otherwise the value of the option; empty for a flag and
    // for "--name=".
    std::string text;
};

// Splits the arguments into options ("--name value", "--name=value",
// "-o FILE") and positional arguments. Whether an option takes a value is
// known before its texture is: only the flags of kRunOptions take none.
std::variant<std::vector<Argument>, std::string> Split(const std::vector<std::string>& args)
{
    // Repeated options are kept here as they come; Collect and TextureOptions refuse them later.
    std::vector<Argument> out;
    // The index also moves inside the body, when an option takes the argument after it as its
    // value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name;
        if (arg == "-o")
            name = "output";
        else if (arg == "-h")
            name = "help";
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            name = arg.substr(2);
        else if (arg.size() > 1 && arg[0] == '-' && !ReadScalar(arg))
            return "unknown option " + arg;
        else {
            // Plain words arrive here, and so do an empty argument, a lone "-" and a negative
            // number such as "-1", which ReadScalar accepts.
            out.push_back({"", arg});
            continue;
        }
        std::string text;
        // The first '=' ends the name, so a value may contain more of them. Without one, find
        // gives npos and substr(0, npos) is the whole name, so one lookup serves both spellings:
        // "--size=64x32" looks up "size".
        const std::size_t equals = name.find('=');
        const RunOption* run = FindRunOption(name.substr(0, equals));
        // A name outside the table is not a flag, so it is taken to have a value: texture options,
        // switches included, are written with one.
        const bool flag = run != nullptr && run->value == nullptr;
        if (equals != std::string::npos) {
            // The value has to be copied out before resize cuts it off the name.
            text = name.substr(equals + 1);
            name.resize(equals);
            // An argument such as "--=5" leaves no name, and an empty name would make it pass for
            // a positional argument.
            if (name.empty()) return "unknown option " + arg;
            if (flag) return "--" + name + " takes no value";
        } else if (!flag) {
            // An option typed as -o is quoted that way in the messages, although it is stored as
            // "output".
            const std::string shown = arg == "-o" ? "-o" : "--" + name;
            if (i + 1 == args.size()) return shown + " needs a value";
            // Catches a forgotten value: in "-o --quiet" the flag would otherwise become the file
            // name. "--z-step -1" goes through, since a digit follows the '-'.
            if (LooksLikeOption(args[i + 1]))
                return shown + " needs a value, but the option " + args[i + 1] +
                       " follows (a value that begins with '-' is written --" + name + "=VALUE)";
            // Moves past the value, so that the loop does not read it again as an argument of its
            // own.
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

// The texture, or the finished error message. The pointer is never null, because an unknown name
// takes the other alternative: with a suggestion if DidYouMean finds one, else with the list of
// all textures.
std::variant<const TextureSpec*, std::string> Texture(const std::string& name)
{
    if (const TextureSpec* texture = FindTexture(name)) return texture;
    std::vector<std::string> names;
    for (const TextureSpec& texture : Textures())
        names.push_back(texture.name);
    const std::string suggestion = DidYouMean(name, names);
    if (!suggestion.empty()) return "unknown texture '" + name + "'" + suggestion;
    return "unknown texture '" + name + "' (textures: " + TextureNames() + ")";
}

// An IPv4 address in dotted decimal or an IPv6 address in hexadecimal
// groups: nothing a host name could be confused with.
bool IsIpAddress(const std::string& text)
{
    // 45 characters is the longest an IPv6 address gets in text, with its last 32 bits written in
    // dotted decimal.
    if (text.empty() || text.size() > 45) return false;
    if (text.find(':') != std::string::npos)
        return text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    int parts = 0;
    // The condition is <= so that a trailing dot gives one more, empty part, which is refused:
    // "1.2.3." splits into 1, 2, 3 and nothing. After the last part start is size + 1, which ends
    // the loop.
    for (std::size_t start = 0; start <= text.size(); ++parts) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        // The order protects std::stoi, which throws on text without digits and on numbers too
        // large for an int: by the time it runs, the part is one to three digits.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255)
            return false;
        start = end + 1;
    }
    // Parts are counted whatever their number, so "10.1" (two) and "1.2.3.4.5" (five) fail only
    // here.
    return parts == 4;
}

// An integer from 1 to max, both included. ReadInteger has already refused anything longer than
// nine digits, so no overflow reaches the comparison.
std::optional<int> ReadCount(const std::string& text, int max)
{
    const auto n = ReadInteger(text);
    if (!n || *n < 1 || *n > max) return std::nullopt;
    return n;
}

// "W" or "WxH". A W alone gives H = 0, for the caller to fill in.
std::optional<std::pair<int, int>> ReadSize(const std::string& text, bool allowHeight)
{
    // Only a small 'x' separates the sides; "64X32" is read as one number and refused.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        const auto w = ReadCount(text, kMaxSide);
        if (!w) return std::nullopt;
        // ReadCount never gives 0, so a height of 0 cannot be confused with one that was typed.
        return std::make_pair(*w, 0);
    }
    // For the gallery, which takes a width alone.
    if (!allowHeight) return std::nullopt;
    // An empty side, as in "x256" or "512x", and a second 'x', as in "1x2x3", both fail in
    // ReadCount.
    const auto w = ReadCount(text.substr(0, x), kMaxSide);
    const auto h = ReadCount(text.substr(x + 1), kMaxSide);
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Good for one parse: Collect adds to run_ and refuses a name already in it, so a second Run on
// the same object would report its options as given twice.
class Parser {
public:
    // The thread count and the two folders are defaults, which Collect replaces when --threads or
    // --presets is given.
    Parser(std::vector<Argument> args, int defaultThreads, std::string presetsFolder,
           std::string userPresetsFolder)
        : args_(std::move(args)), threads_(defaultThreads), presets_(std::move(presetsFolder)),
          userPresets_(std::move(userPresetsFolder))
    {
    }

    std::variant<ParsedCommandLine, std::string> Run()
    {
        // The one place that sets the second field of the request, which tells an empty command
        // line from help that was asked for. It also guards the uses of args_[0] below.
        if (args_.empty()) return Done(HelpRequest{nullptr, true});
        // Help is looked for before anything is checked, so it is given even on a line that has
        // errors elsewhere, and it wins over --version.
        for (const Argument& a : args_)
            if (a.name == "help") return HelpAsked();
        for (const Argument& a : args_)
            if (a.name == "version") return Done(VersionRequest{});
        // Split leaves the name empty for positional arguments alone, so a name here means that
        // the line begins with an option.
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
    // Takes the folders as they stand now, so a command has to run Collect first for --presets to
    // count. The help and version requests skip Collect and carry the folders given to the
    // constructor.
    std::variant<ParsedCommandLine, std::string> Done(Request request)
    {
        return ParsedCommandLine{std::move(request), presets_, userPresets_};
    }

    // --help anywhere: the help of the texture named after render or help,
    // if any, otherwise the general usage.
    std::variant<ParsedCommandLine, std::string> HelpAsked()
    {
        HelpRequest help;
        // Both words have to come first and side by side: "render fbm --help" gives the options of
        // fbm, while "render -o a.png fbm --help" gives the general usage.
        const bool named = args_.size() > 1 && args_[0].name.empty() && args_[1].name.empty() &&
                           (args_[0].text == "render" || args_[0].text == "help");
        // An unknown name leaves the pointer null, which stands for the general usage; unlike
        // Help, this path reports no error for a misspelt texture.
        if (named) help.texture = FindTexture(args_[1].text);
        return Done(help);
    }

    std::variant<ParsedCommandLine, std::string> Help(std::size_t first)
    {
        HelpRequest help;
        for (std::size_t i = first; i < args_.size(); ++i) {
            // The pointer doubles as the mark that a texture was already read, so a second name is
            // refused, as is an option of any kind.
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
        // Starts at 1 because args_[0] is the command itself.
        for (std::size_t i = 1; i < args_.size(); ++i) {
            const Argument& a = args_[i];
            if (a.name.empty()) {
                positionals.push_back(a.text);
                continue;
            }
            const RunOption* run = FindRunOption(a.name);
            // A run option of another command is set aside together with the unknown names, so
            // that --port under gallery is reported as unknown instead of being ignored.
            if (run == nullptr || (run->commands & command) == 0) {
                others.push_back(a);
                continue;
            }
            // emplace inserts nothing when the name is already there. As -o is stored as "output",
            // "-o a.png --output b.png" is also caught.
            if (!run_.emplace(a.name, a.text).second) return "--" + a.name + " given twice";
        }
        if (const auto it = run_.find("presets"); it != run_.end()) {
            if (it->second.empty()) return std::string("--presets needs a folder");
            presets_ = it->second;
            // Without this the per-user folder would still be handed on, although --presets
            // promises that its folder is the only one.
            userPresets_.clear();
        }
        if (const auto it = run_.find("threads"); it != run_.end()) {
            const auto n = ReadCount(it->second, kMaxThreads);
            if (!n) return "--threads: " + Quoted(it->second) + " is not an integer from 1 to 256";
            threads_ = *n;
        }
        // An empty optional means success; a filled one holds the error message.
        return std::nullopt;
    }

    std::variant<ParsedCommandLine, std::string> List()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        if (auto error = Collect(kList, positionals, others)) return *error;
        // Only the first stray option is named, so one error is shown at a time.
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
        gallery.seamless = run_.count("seamless") != 0;
        if (const auto it = run_.find("size"); it != run_.end()) {
            // Passing false refuses the form WxH.
            const auto size = ReadSize(it->second, false);
            if (!size) return "--size: " + Quoted(it->second) + " is not a width from 1 to 8192";
            gallery.size = size->first;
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
        if (const auto it = run_.find("port"); it != run_.end()) {
            // ReadInteger and not ReadCount, because 0 is a valid port here.
            const auto port = ReadInteger(it->second);
            if (!port || *port < 0 || *port > 65535)
                return "--port: " + Quoted(it->second) + " is not an integer from 0 to 65535";
            serve.port = *port;
        }
        if (const auto it = run_.find("listen"); it != run_.end()) {
            if (!IsIpAddress(it->second))
                return "--listen: " + Quoted(it->second) +
                       " is not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)";
            // Requests must name the address they reach, which "any" is not.
            if (it->second == "0.0.0.0" || it->second.find_first_not_of(":0") == std::string::npos)
                return "--listen: " + Quoted(it->second) +
                       " is every address; give the one address to serve on";
            // Unspecified addresses have been turned away by now: "::" and "0:0:0:0:0:0:0:0"
            // consist of colons and zeros alone, while "::1" keeps a 1 and passes.
            serve.listen = it->second;
        }
        return Done(serve);
    }

    std::variant<ParsedCommandLine, std::string> Render()
    {
        std::vector<std::string> positionals;
        std::vector<Argument> others;
        if (auto error = Collect(kRender, positionals, others)) return *error;
        if (positionals.empty()) return "render needs a TEXTURE (textures: " + TextureNames() + ")";
        // The texture has to be known before the remaining options can be judged, since it decides
        // which names are valid.
        auto texture = Texture(positionals[0]);
        if (auto* error = std::get_if<std::string>(&texture)) return *error;
        if (positionals.size() > 1) return "unexpected argument " + Quoted(positionals[1]);

        RenderRequest render;
        render.texture = std::get<const TextureSpec*>(texture);
        // Whatever Collect did not take as a run option of render has to be an option of this
        // texture.
        if (auto error = TextureOptions(*render.texture, others, render.overrides)) return *error;
        if (auto error = RenderSettings(render)) return *error;
        return Done(render);
    }

    static std::string UnknownRunOption(const std::string& name, Command command,
                                        const std::string& commandName)
    {
        // Both sides of the comparison carry the dashes, as RunOptionNames returns them. The empty
        // braces are a null texture: these commands have no texture options to suggest.
        return "unknown option --" + name + " for " + commandName +
               DidYouMean("--" + name, RunOptionNames(command, {}));
    }

    // Every option of `command` as "--name", with the options of `texture`
    // if any.
    static std::vector<std::string> RunOptionNames(Command command, const TextureSpec* texture)
    {
        // The mask test leaves out help and version, whose mask is 0, so they are never suggested.
        std::vector<std::string> names;
        for (const RunOption& o : kRunOptions)
            if ((o.commands & command) != 0) names.push_back(std::string("--") + o.name);
        if (texture != nullptr)
            for (const OptionSpec& o : texture->options)
                names.push_back("--" + o.name);
        return names;
    }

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
            // The conversion serves only as a check: what is stored is the text as typed, so a bad
            // value is reported here, with the name of its option.
            if (!ConvertValue(*option, a.text))
                return "--" + a.name + ": " + Quoted(a.text) + " is not " + ExpectedForm(*option);
            // The same rule as for run options: a repeated option is an error, and the last one
            // does not win.
            if (!out.emplace(a.name, a.text).second) return "--" + a.name + " given twice";
        }
        return std::nullopt;
    }

    std::optional<std::string> RenderSettings(RenderRequest& render)
    {
        // The steps from here on fill the request in an order that later ones rely on:
        // ImageSettings needs the format for --depth and --encoding, and the size for --tile.
        const auto output = run_.find("output");
        // Split lets an empty value through, as in "--output=", so it is tested here.
        if (output == run_.end() || output->second.empty())
            return std::string("render needs an output file: -o FILE");
        render.output = output->second;
        render.threads = threads_;
        render.quiet = run_.count("quiet") != 0;
        if (auto error = OutputFormat(render)) return *error;
        if (const auto it = run_.find("preset"); it != run_.end()) {
            if (!IsPresetName(it->second))
                return "--preset: " + Quoted(it->second) +
                       " is not a preset name (a letter, then letters, digits, '_' or '-')";
            render.preset = it->second;
        }
        const TextureSpec& t = *render.texture;
        // The size of the texture stands unless --size replaces it.
        render.width = t.defaultWidth;
        render.height = t.defaultHeight;
        if (const auto it = run_.find("size"); it != run_.end()) {
            const auto size = ReadSize(it->second, true);
            if (!size)
                return "--size: " + Quoted(it->second) +
                       " is not W or WxH with sides from 1 to 8192";
            render.width = size->first;
            // W alone takes the aspect of the default size, rounded down: for a default of
            // 1024x64, W = 100 gives 100 * 64 / 1024 = 6, and W = 10 would give 0, which max lifts
            // to 1. The multiplication comes first, because 64 / 1024 is 0 in integers; with W up
            // to 8192 it fits an int for default heights below 262144.
            render.height = size->second != 0
                                ? size->second
                                : std::max(1, size->first * t.defaultHeight / t.defaultWidth);
        }
        return ImageSettings(render);
    }

    // The format named by --format, else by the output file's extension;
    // standard output takes PNG unless told otherwise.
    std::optional<std::string> OutputFormat(RenderRequest& render) const
    {
        const bool toStandardOutput = render.output == kStandardOutput;
        const auto implied = FormatOfFileName(render.output); // none for "-"
        const auto given = run_.find("format");
        // Without --format the name of the file decides, so an extension that says nothing is an
        // error only on this path.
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
        // When the name implies no format, value_or compares the given one with itself and nothing
        // contradicts. With both present they have to agree: --format exr into a .png file is
        // refused.
        if (implied.value_or(*format) != *format)
            return "--format " + given->second + " contradicts the output file " +
                   Quoted(render.output);
        render.format = *format;
        return std::nullopt;
    }

    // --depth, --encoding, --ramp, --normal-map, --tile, --seamless,
    // --levels, --frames and --z-step, against the texture and the format.
    std::optional<std::string> ImageSettings(RenderRequest& render) const
    {
        const TextureSpec& t = *render.texture;
        // An iterator into run_, to be compared with none. It stays valid, since this method is
        // const and leaves the map as it is.
        const auto given = [this](const char* name) { return run_.find(name); };
        const auto none = run_.end();
        const bool png = render.format == FileFormat::Png;
        if (const auto it = given("depth"); it != none) {
            // Compared as text, so "08" or "8 " is refused.
            if (it->second != "8" && it->second != "16")
                return "--depth: " + Quoted(it->second) + " is not 8 or 16";
            if (!png) return std::string("--depth applies to PNG only");
            render.depth = it->second == "8" ? 8 : 16;
        }
        // Returns the error message for a colour texture and nothing for a grey one; each caller
        // passes the message straight on.
        const auto needsScalar = [&t](const char* option) -> std::optional<std::string> {
            if (t.scalar) return std::nullopt;
            return std::string("--") + option + " takes a scalar texture (fbm, turbulence or " +
                   "noise), not " + t.name;
        };
        if (const auto it = given("ramp"); it != none) {
            if (auto error = needsScalar("ramp")) return error;
            if (!IsPresetName(it->second))
                return "--ramp: " + Quoted(it->second) + " is not a preset name";
            // Has to be set before --normal-map is looked at, which tells by this name whether
            // --ramp was given.
            render.ramp = it->second;
        }
        if (const auto it = given("normal-map"); it != none) {
            if (auto error = needsScalar("normal-map")) return error;
            const auto strength = ReadScalar(it->second);
            if (!strength) return "--normal-map: " + Quoted(it->second) + " is not a number";
            if (!render.ramp.empty())
                return std::string("--normal-map and --ramp exclude each other");
            render.normalMap = true;
            render.normalStrength = *strength;
            // Set before --encoding is read, so that this is only a default: an explicit
            // --encoding srgb still replaces it.
            render.encoding = Encoding::Linear;
        }
        if (const auto it = given("encoding"); it != none) {
            if (it->second != "srgb" && it->second != "linear")
                return "--encoding: " + Quoted(it->second) + " is not srgb or linear";
            if (!png) return std::string("--encoding applies to PNG only");
            render.encoding = it->second == "srgb" ? Encoding::Srgb : Encoding::Linear;
        }
        render.seamless = given("seamless") != none;
        if (const auto it = given("levels"); it != none) {
            if (auto error = needsScalar("levels")) return error;
            const std::size_t comma = it->second.find(',');
            // Without a comma, substr takes the whole text and high stays empty, which the test
            // below refuses. With two, as in "0,1,2", the second part is "1,2", which ReadScalar
            // does not accept as one number.
            const auto low = ReadScalar(it->second.substr(0, comma));
            const auto high = comma == std::string::npos ? std::nullopt
                                                         : ReadScalar(it->second.substr(comma + 1));
            // LOW equal to HIGH is refused too, since the range HIGH - LOW is what the values are
            // divided by.
            if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || !(*low < *high))
                return "--levels: " + Quoted(it->second) +
                       " is not LOW,HIGH, two numbers with LOW below HIGH";
            // Relies on --normal-map having been handled above.
            if (render.normalMap)
                return std::string("--levels and --normal-map exclude each other (the strength "
                                   "scales the height)");
            render.levels = true;
            render.levelsLow = *low;
            render.levelsHigh = *high;
        }
        if (given("tile") != none) {
            // Tests the doubled sides, so 4096x4096 is the largest size that can be tiled; 4097
            // would give 8194. The width and height of the request stay those of a single tile.
            if (2 * render.width > kMaxSide || 2 * render.height > kMaxSide)
                return "--tile: twice the size " + std::to_string(render.width) + "x" +
                       std::to_string(render.height) + " exceeds 8192";
            render.tile = true;
        }
        if (const auto it = given("frames"); it != none) {
            const auto n = ReadCount(it->second, 9999);
            if (!n) return "--frames: " + Quoted(it->second) + " is not an integer from 1 to 9999";
            // The frames differ by their z alone, so a texture without that option has nothing to
            // step.
            if (FindOption(t, "z") == nullptr)
                return "--frames steps z, which " + t.name + " has not";
            if (render.output == kStandardOutput)
                return std::string("--frames writes numbered files, not standard output");
            render.frames = *n;
        }
        if (const auto it = given("z-step"); it != none) {
            const auto step = ReadScalar(it->second);
            if (!step) return "--z-step: " + Quoted(it->second) + " is not a number";
            // Has to come after --frames. ReadCount gives at least 1, so 0 here means that
            // --frames was not given.
            if (render.frames == 0) return std::string("--z-step needs --frames");
            render.zStep = *step;
        }
        return std::nullopt;
    }

    std::vector<Argument> args_;
    // The default of the caller until Collect reads --threads.
    int threads_;
    std::string presets_;
    std::string userPresets_;
    // The run options of the current command, by name without dashes, as the texts typed. Collect
    // fills it, and a flag is present with an empty text, which is why flags are tested by
    // presence.
    std::map<std::string, std::string> run_;
};

// The column, counted from 0, where the help texts start. A name of up to 26 characters, with two
// blanks before it and at least two after, shares its line with the help.
constexpr std::size_t kHelpColumn = 30;
constexpr std::size_t kLineWidth = 100;

// "  left  help", the help wrapped at word boundaries into a column of its own.
void AppendOption(std::ostringstream& out, const std::string& left, const std::string& help)
{
    std::string line = "  " + left;
    // "--output FILE" makes 15 characters with its indent and is padded by 15 more; a longer left
    // part than fits stays alone on its line and the help begins on the next.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    // The length of the last line only. Without a line break rfind gives npos, and npos + 1 wraps
    // to 0, so the whole length counts; the result is kHelpColumn either way.
    std::size_t column = line.size() - (line.rfind('\n') + 1);
    std::istringstream words(help);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        // The 1 is the blank before the word. The first word is never wrapped, and a word wider
        // than the column is put on a line of its own, uncut, running past kLineWidth.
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

// The placeholder shown after the name of a texture option, as the value field is for a run
// option. An integer shows its own limits, so the help follows the option table.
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
    // Reached only by a kind that has no case above.
    return "VALUE";
}

} // namespace

// Either alternative is complete: a request whose options have been checked, or one message for
// the user. Nothing is printed or written here.
std::variant<ParsedCommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                              int defaultThreads,
                                                              const std::string& presetsFolder,
                                                              const std::string& userPresetsFolder)
{
    // Errors in the form of an argument are reported before the command is looked at, so they come
    // even ahead of --help: "render --size --help" says that --size needs a value.
    auto split = Split(args);
    if (auto* error = std::get_if<std::string>(&split)) return *error;
    Parser parser(std::move(std::get<std::vector<Argument>>(split)), defaultThreads, presetsFolder,
                  userPresetsFolder);
    return parser.Run();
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
    // Names and summaries come from the texture table, so a new texture appears without a change
    // here.
    for (const TextureSpec& t : Textures())
        AppendOption(out, t.name, t.summary);
    out << "\nRun options:\n";
    // A flag has a null value text, which must not reach the std::string constructor, hence the
    // test.
    for (const RunOption& o : kRunOptions)
        AppendOption(out, std::string("--") + o.name + (o.value ? std::string(" ") + o.value : ""),
                     o.help);
    out << "\nNumbers use a point as decimal separator whatever the locale; colours are three\n"
           "numbers r,g,b. Options may also be written --name=value. Exit status: 0 done,\n"
           "1 a file could not be written, 2 a bad command line or preset.\n";
    return out.str();
}

// The defaults shown are the built-in ones of the texture; values from a preset do not enter here.
std::string TextureHelpText(const TextureSpec& texture)
{
    std::ostringstream out;
    out << "moxpreview render " << texture.name << ": " << texture.summary << "\n"
        << "Default size " << texture.defaultWidth << "x" << texture.defaultHeight
        << ". Options (default in brackets; in a preset catalog the key is the option's name\n"
           "in UpperCamelCase, as FadeSize for --fade-size):\n";
    for (const OptionSpec& o : texture.options)
        AppendOption(out, "--" + o.name + " " + ValueName(o), o.help + " [" + o.defaultText + "]");
    return out.str();
}

} // namespace moxpreview
