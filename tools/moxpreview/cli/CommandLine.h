// The command line of moxpreview: its commands, the options that steer a
// run (output, size, threads, ...) and the checking of every texture option
// against the texture table.
//
// Parsing checks everything it can without the preset catalogs, so that a bad
// option, value or texture name is reported before anything is rendered or
// written.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "moxpreview/images/ImageFiles.h"
#include "textures/Textures.h"

namespace moxpreview {

struct HelpRequest {
    const TextureSpec* texture = nullptr; // null: the general usage
    bool usageError = false;              // no arguments: the usage, on errors, status 2
};

struct VersionRequest {};

// The output file name that means standard output.
inline const char* const kStandardOutput = "-";

struct ListRequest {};

struct RenderRequest {
    const TextureSpec* texture = nullptr;
    std::string preset; // empty: no preset
    // Texture options given on the command line, by option name; each text
    // has been checked against its option.
    std::map<std::string, std::string> overrides;
    int width = 0;
    int height = 0;
    int threads = 1;
    FileFormat format = FileFormat::Png;
    int depth = 8;                      // PNG: bits a channel
    Encoding encoding = Encoding::Srgb; // PNG: how codes store the values
    ExrCompression exrCompression = kDefaultExrCompression;
    // A scalar texture without --ramp or --normal-map: written as one channel.
    bool grey = false;
    std::string output;
    bool quiet = false;
    std::string ramp;       // a ramp preset colouring a scalar texture; empty: grey
    bool normalMap = false; // a normal map of a scalar texture, of `normalStrength`
    float normalStrength = 1.0f;
    bool tile = false;     // the image repeated 2 x 2
    bool seamless = false; // the texture made periodic over the region (Seamless)
    bool levels = false;   // values from levelsLow to levelsHigh shown as black to white
    float levelsLow = 0.0f;
    float levelsHigh = 1.0f;
    int frames = 0; // 0: one image; else files NAME.0001.EXT... over z
    float zStep = 0.1f;
    // Every run option given, by name, with its checked text ("" for a flag).
    std::map<std::string, std::string> runOptions;
};

// How the image of a render is written.
OutputSettings OutputSettingsOf(const RenderRequest& render);

struct GalleryRequest {
    std::string folder;
    int size = 256; // the width of every image; strips keep their aspect
    int threads = 1;
    bool quiet = false;
    bool seamless = false; // every image made seamless
    bool force = false;    // read-only files replaced
};

// The live editor's server: the address it listens on and its port (0: any
// free port).
struct ServeRequest {
    std::string listen = "127.0.0.1";
    int port = 8080;
    int threads = 1;
};

using Request = std::variant<HelpRequest, VersionRequest, ListRequest, RenderRequest,
                             GalleryRequest, ServeRequest>;

struct ParsedCommandLine {
    Request request;
    std::string presetsFolder;
    std::string userPresetsFolder; // empty when --presets names the folder
    // With --presets DIR: the installed folder, searched after DIR for the
    // parents of its presets; empty otherwise.
    std::string parentPresetsFolder;
};

// `args` without the program name. `defaultThreads` and `presetsFolder` are
// used where the command line does not give --threads and --presets;
// `userPresetsFolder` is searched after `presetsFolder` unless --presets is
// given, and then `presetsFolder` is searched after it. Returns
// the request, or the one-line message of the first error (without the
// program's name).
std::variant<ParsedCommandLine, std::string>
ParseCommandLine(const std::vector<std::string>& args, int defaultThreads,
                 const std::string& presetsFolder, const std::string& userPresetsFolder = "");

// The general usage text, and the options of one texture with their
// defaults, both written from the tables.
std::string UsageText();
std::string TextureHelpText(const TextureSpec& texture);

} // namespace moxpreview
