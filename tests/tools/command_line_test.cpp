// The command line: what good arguments ask for, and for every bad one its
// single error line, exit status 2 and no file written.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/cli/MoxPreview.h"

namespace {

using moxpreview::FileFormat;
using namespace tool_testing;

// The texture list exactly as the error lines print it, order included. A texture added, renamed
// or moved must be changed here too, or the rows below that append this string fail.
const std::string kTextures =
    "(textures: marble, rock, vein, vein-alternate, chessboard, fbm, turbulence, noise, ramp, "
    "spline)";

// Parses with a default of 5 threads and a presets folder called "shipped", so that tests can tell
// a default passed in from a value given on the command line. Nothing is rendered. On an error
// line, ADD_FAILURE records the text without returning; std::get then throws, which ends the test
// as failed.
moxpreview::ParsedCommandLine Parse(const std::vector<std::string>& args)
{
    auto parsed = moxpreview::ParseCommandLine(args, 5, "shipped");
    if (auto* error = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *error;
    return std::get<moxpreview::ParsedCommandLine>(parsed);
}

// Returns a copy, so the request outlives the parsed command line. A command other than render is
// first recorded as a failure, and then std::get throws.
moxpreview::RenderRequest ParseRender(const std::vector<std::string>& args)
{
    auto parsed = Parse(args);
    EXPECT_TRUE(std::holds_alternative<moxpreview::RenderRequest>(parsed.request));
    return std::get<moxpreview::RenderRequest>(parsed.request);
}

TEST(CommandLine, RenderTakesTheDefaultsOfItsTexture)
{
    const auto r = ParseRender({"render", "marble", "-o", "a.png"});
    EXPECT_EQ(r.texture->name, "marble");
    EXPECT_EQ(r.width, 512);
    EXPECT_EQ(r.height, 512);
    // The default handed over by Parse, not a number taken from the machine.
    EXPECT_EQ(r.threads, 5);
    EXPECT_EQ(r.format, FileFormat::Png);
    EXPECT_EQ(r.output, "a.png");
    EXPECT_TRUE(r.preset.empty());
    // Overrides hold only the texture options given on the command line; the texture's own
    // defaults do not appear among them.
    EXPECT_TRUE(r.overrides.empty());
    EXPECT_FALSE(r.quiet);
}

TEST(CommandLine, RenderCollectsTextureAndRunOptions)
{
    // Mixes both spellings, --name=value and --name value. "-1" and "-1,-1,1,1" are accepted as
    // separate values although they begin with '-', whereas a following option such as -o is
    // refused as a value in the bad-argument cases below.
    const auto r =
        ParseRender({"render", "vein", "--size=64x32", "--octaves=3", "--color0", "0.9, 0.9, 0.85",
                     "--position0", "-1", "--region", "-1,-1,1,1", "--direction", "y", "--preset",
                     "Oak", "--threads", "3", "--quiet", "--output", "x.pfm"});
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 32);
    EXPECT_EQ(r.threads, 3);
    EXPECT_TRUE(r.quiet);
    EXPECT_EQ(r.preset, "Oak");
    EXPECT_EQ(r.format, FileFormat::Pfm) << "a FILE ending in .pfm implies pfm";
    // Compares the whole map, so it also proves that run options such as size, threads and preset
    // stay out of it. Values are kept as the text typed, spaces included: the colour stays "0.9,
    // 0.9, 0.85" and is not yet turned into numbers.
    const std::map<std::string, std::string> expected{{"octaves", "3"},
                                                      {"color0", "0.9, 0.9, 0.85"},
                                                      {"position0", "-1"},
                                                      {"region", "-1,-1,1,1"},
                                                      {"direction", "y"}};
    EXPECT_EQ(r.overrides, expected);
}

TEST(CommandLine, ViewsOfARender)
{
    const auto plain = ParseRender({"render", "fbm", "-o", "a.png"});
    EXPECT_FALSE(plain.seamless);
    EXPECT_FALSE(plain.levels);
    // The '=' form carries a value that begins with '-'. Both limits have exact float values, so
    // they can be compared with EXPECT_EQ.
    const auto r = ParseRender(
        {"render", "fbm", "--seamless", "--levels=-0.25,1.5", "--ramp", "Sunset", "-o", "a.png"});
    EXPECT_TRUE(r.seamless);
    EXPECT_TRUE(r.levels);
    EXPECT_EQ(r.levelsLow, -0.25f);
    EXPECT_EQ(r.levelsHigh, 1.5f);
    EXPECT_EQ(r.ramp, "Sunset");
    // Unlike --ramp and --levels, which take scalar textures only, --seamless is accepted for
    // marble as well.
    EXPECT_TRUE(ParseRender({"render", "marble", "--seamless", "-o", "a.png"}).seamless);
    const auto gallery = Parse({"gallery", "out", "--seamless"});
    EXPECT_TRUE(std::get<moxpreview::GalleryRequest>(gallery.request).seamless);
}

// --presets DIR replaces the per-user folder and comes before the installed
// one, which is then searched for parents only.
TEST(CommandLine, PresetsGivenReplaceTheUserFolder)
{
    using Folders = std::vector<std::string>;
    // Returns the three folders in the order presets, user, parent. The installed and the user
    // folder are passed in under different names, so a mix-up between them shows.
    const auto folders = [](const std::vector<std::string>& args) {
        auto parsed = moxpreview::ParseCommandLine(args, 1, "installed", "user");
        const auto& p = std::get<moxpreview::ParsedCommandLine>(parsed);
        return Folders{p.presetsFolder, p.userPresetsFolder, p.parentPresetsFolder};
    };
    // Without --presets both folders are searched and there is no separate parent folder. With it,
    // "mine" takes the first place, the user folder is emptied and the installed one moves to the
    // parent place.
    EXPECT_EQ(folders({"list"}), (Folders{"installed", "user", ""}));
    EXPECT_EQ(folders({"list", "--presets", "mine"}), (Folders{"mine", "", "installed"}));
}

TEST(CommandLine, SizeAndFormatRules)
{
    // A width alone keeps the texture's aspect: the ramp strip is 512x64.
    EXPECT_EQ(ParseRender({"render", "ramp", "--size", "300", "-o", "r.png"}).height, 37);
    // Marble is 512x512 by default, so a width of 300 gives a height of 300. For the strip above,
    // 300 * 64 / 512 = 37.5 is cut to 37, not rounded up.
    EXPECT_EQ(ParseRender({"render", "marble", "--size", "300", "-o", "r.png"}).height, 300);
    // 1 * 64 / 512 is below 1 and would be cut to 0; the height is held to at least 1.
    EXPECT_EQ(ParseRender({"render", "ramp", "--size", "1", "-o", "r.png"}).height, 1);
    // The format follows the file's extension in any case; --format agrees
    // with it, or names the format of a file without one, or of standard
    // output (PNG by default).
    const struct {
        // Only the end of the command line; the loop below puts "render noise" in front. In the
        // table, a.img has an extension that names no format, so --format decides.
        std::vector<std::string> args;
        FileFormat format;
    } formats[] = {
        {{"-o", "a.png"}, FileFormat::Png},
        {{"-o", "a.PFM"}, FileFormat::Pfm},
        {{"--format", "pfm", "-o", "a.pfm"}, FileFormat::Pfm},
        {{"--format=pfm", "-o", "a.img"}, FileFormat::Pfm},
        {{"-o", "-"}, FileFormat::Png},
        {{"-o", "-", "--format", "pfm"}, FileFormat::Pfm},
    };
    for (const auto& f : formats) {
        std::vector<std::string> args{"render", "noise"};
        args.insert(args.end(), f.args.begin(), f.args.end());
        EXPECT_EQ(ParseRender(args).format, f.format) << testing::PrintToString(f.args);
    }
}

TEST(CommandLine, OtherCommands)
{
    const auto gallery = Parse({"gallery", "out", "--size", "128", "--threads", "2"});
    // A reference into the named local above, which must outlive it. Taken from the temporary that
    // Parse returns, it would dangle at the end of the statement; that is why the serve request
    // below is copied instead.
    const auto& g = std::get<moxpreview::GalleryRequest>(gallery.request);
    EXPECT_EQ(g.folder, "out");
    EXPECT_EQ(g.size, 128);
    EXPECT_EQ(g.threads, 2);
    // The presets folder belongs to the parsed command line, not to the request of one command, so
    // it is read the same way for list and for serve.
    EXPECT_EQ(Parse({"list", "--presets", "elsewhere"}).presetsFolder, "elsewhere");
    EXPECT_EQ(Parse({"list"}).presetsFolder, "shipped");

    const auto serve = std::get<moxpreview::ServeRequest>(Parse({"serve"}).request);
    EXPECT_EQ(serve.listen, "127.0.0.1"); // this machine only, unless told otherwise
    EXPECT_EQ(serve.port, 8080);
    EXPECT_EQ(serve.threads, 5);
    // Port 0 is within the accepted range and reaches the request unchanged, and an IPv6 address
    // is taken as well as an IPv4 one.
    const auto given = Parse({"serve", "--port", "0", "--listen", "::1", "--presets", "p"});
    EXPECT_EQ(std::get<moxpreview::ServeRequest>(given.request).port, 0);
    EXPECT_EQ(std::get<moxpreview::ServeRequest>(given.request).listen, "::1");
    EXPECT_EQ(given.presetsFolder, "p");

    // An empty command line counts as a request for the general help. In the last row "x" is no
    // number for --octaves, yet -h after it still gives marble's help: asking for help wins over a
    // bad value.
    const struct {
        std::vector<std::string> args;
        const char* texture; // null: the general usage
    } helps[] = {
        {{}, nullptr},
        {{"help"}, nullptr},
        {{"--help"}, nullptr},
        {{"-h"}, nullptr},
        {{"help", "rock"}, "rock"},
        {{"render", "chessboard", "--help"}, "chessboard"},
        {{"render", "marble", "--octaves", "x", "-h"}, "marble"},
    };
    for (const auto& h : helps) {
        SCOPED_TRACE(testing::PrintToString(h.args));
        const auto parsed = Parse(h.args);
        const auto& help = std::get<moxpreview::HelpRequest>(parsed.request);
        // A null texture becomes an empty name on both sides, so one comparison covers the general
        // help and the help of a texture.
        const std::string name = help.texture != nullptr ? help.texture->name : "";
        EXPECT_EQ(name, h.texture != nullptr ? h.texture : "");
    }
}

// Each choice of the run options' table names a setting, and the ranges in
// the help are the limits the parser holds to.
TEST(CommandLine, RunOptionChoicesAndRangesComeFromOneTable)
{
    // Runs over the names the library lists, so a compression added there is tested without a
    // change here.
    for (const std::string& name : moxpreview::ExrCompressionNames()) {
        const auto r = ParseRender({"render", "noise", "-o", "a.exr", "--exr-compression", name});
        EXPECT_EQ(r.exrCompression, moxpreview::ExrCompressionOfName(name)) << name;
    }
    EXPECT_EQ(ParseRender({"render", "noise", "-o", "a.exr"}).exrCompression,
              moxpreview::kDefaultExrCompression);
    // Standard output has no extension to imply a format, so --format alone decides in each round.
    for (const std::string format : {"png", "pfm", "exr"})
        EXPECT_EQ(ParseRender({"render", "noise", "-o", "-", "--format", format}).format,
                  moxpreview::FormatOfName(format));
    // The limits are searched for as they are printed, so changing a limit or its wording in the
    // help means changing these strings too.
    const std::string usage = RunTool({"help"}).out;
    for (const char* range : {"rendering threads, 1 to 256", "each side 1 to 65536",
                              "N images, 1 to 9999", "listen on, 0 to 65535"})
        EXPECT_NE(usage.find(range), std::string::npos) << range;
    // The largest side renders; one more does not.
    EXPECT_EQ(ParseRender({"render", "noise", "--size", "65536x1", "-o", "a.png"}).width, 65536);
    // Tiling doubles each side: 2 * 32768 = 65536 is just allowed, while 40000x2 is refused in the
    // bad-argument cases. The request keeps the height before tiling.
    EXPECT_EQ(ParseRender({"render", "noise", "--size", "1x32768", "--tile", "-o", "a.png"}).height,
              32768);
    // Only the scalar textures render grey, and not through a ramp or as a
    // normal map.
    EXPECT_TRUE(ParseRender({"render", "fbm", "-o", "a.png"}).grey);
    EXPECT_FALSE(ParseRender({"render", "fbm", "--ramp", "Sunset", "-o", "a.png"}).grey);
    EXPECT_FALSE(ParseRender({"render", "noise", "--normal-map", "1", "-o", "a.png"}).grey);
    EXPECT_FALSE(ParseRender({"render", "rock", "-o", "a.png"}).grey);
}

// Image bytes are not for a terminal: -o - there is refused, as compressors
// do; a file, or standard output elsewhere, is written.
TEST(CommandLine, StandardOutputOnATerminalIsRefused)
{
    TempFolder folder;
    // The environment is filled by hand because RunTool offers no way to say that the output is a
    // terminal.
    moxpreview::Environment terminal;
    terminal.presetsFolder = tool_testing::ShippedPresets();
    terminal.outputIsTerminal = true;
    std::ostringstream out, err;
    EXPECT_EQ(moxpreview::RunMoxPreview({"render", "noise", "--size", "2", "-o", "-"}, out, err,
                                        terminal),
              moxpreview::kExitUsage);
    EXPECT_EQ(err.str(), "moxpreview: error: not writing binary image data to a terminal; use -o "
                         "FILE or redirect\n");
    // Nothing may reach the terminal, not even the first bytes of an image.
    EXPECT_EQ(out.str(), "");
    // New streams, so that the error line of the refused run is not mixed into this one's message.
    // The output is still a terminal here; naming a file is what makes the run acceptable.
    std::ostringstream fileOut, fileErr;
    EXPECT_EQ(moxpreview::RunMoxPreview({"render", "noise", "--size", "2", "-o", folder / "n.png"},
                                        fileOut, fileErr, terminal),
              0)
        << fileErr.str();
    const auto piped = RunTool({"render", "noise", "--size", "2", "-o", "-"});
    EXPECT_EQ(piped.status, 0);
    // A PNG file begins with the byte 0x89 and then the letters PNG, so the comparison starts at
    // index 1.
    EXPECT_EQ(piped.out.compare(1, 3, "PNG"), 0);
}

TEST(CommandLine, HelpListsEveryTextureAndOption)
{
    const auto usage = RunTool({"help"});
    EXPECT_EQ(usage.status, 0);
    for (const auto& texture : moxpreview::Textures()) {
        // The spaces around the name keep a longer name from matching in its place: "  vein " is
        // not found in the line for vein-alternate. The space after an option's name below does
        // the same.
        EXPECT_NE(usage.out.find("  " + texture.name + " "), std::string::npos) << texture.name;
        const auto help = RunTool({"help", texture.name});
        EXPECT_EQ(help.status, 0);
        for (const auto& option : texture.options)
            EXPECT_NE(help.out.find("--" + option.name + " "), std::string::npos)
                << texture.name << " --" << option.name;
    }
}

// Each bad command line: exactly one error line, status 2, nothing written.
TEST(CommandLine, BadArgumentsGiveOneErrorLineAndStatus2)
{
    // One folder serves all the rows. Many of them name an output file in it, so a line accepted
    // by mistake would leave a file to be found.
    TempFolder folder;
    const std::string out = folder / "out.png";
    // Near misses get a suggestion and others a list or a pointer to the help: "marbel" suggests
    // marble, while "granite" gets all the textures. Where a row breaks a range, the message
    // repeats the value as typed and names the limits, so moving a limit means editing these rows.
    const struct {
        std::vector<std::string> args;
        // The message without its "moxpreview: error: " prefix and its newline, which the loop
        // below adds.
        std::string message;
    } cases[] = {
        {{"frobnicate"},
         "unknown command 'frobnicate' (commands: render, gallery, list, serve, help)"},
        {{"--octaves", "3"},
         "a command comes first: render, gallery, list, serve or help (see 'moxpreview help')"},
        {{"serve", "--port", "65536"}, "--port: '65536' is not an integer from 0 to 65535"},
        {{"serve", "--port", "http"}, "--port: 'http' is not an integer from 0 to 65535"},
        {{"serve", "--listen", "example.com"},
         "--listen: 'example.com' is not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)"},
        {{"serve", "--listen", "127.0.0.256"},
         "--listen: '127.0.0.256' is not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)"},
        {{"serve", "--listen", "127.0.0"},
         "--listen: '127.0.0' is not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)"},
        {{"serve", "--listen", "0.0.0.0"},
         "--listen: '0.0.0.0' is every address; give the one address to serve on"},
        {{"serve", "--listen", "::"},
         "--listen: '::' is every address; give the one address to serve on"},
        {{"serve", "--output", out}, "unknown option --output for serve"},
        {{"serve", "extra"}, "unexpected argument 'extra'"},
        {{"render", "-o", out}, "render needs a TEXTURE " + kTextures},
        {{"render", "marbel", "-o", out}, "unknown texture 'marbel' (did you mean 'marble'?)"},
        {{"help", "Rock"}, "unknown texture 'Rock' (did you mean 'rock'?)"},
        {{"help", "granite"}, "unknown texture 'granite' " + kTextures},
        {{"rendr", "marble"}, "unknown command 'rendr' (did you mean 'render'?)"},
        {{"render", "marble", "extra", "-o", out}, "unexpected argument 'extra'"},
        {{"render", "marble"}, "render needs an output file: -o FILE"},
        {{"render", "marble", "-o"}, "-o needs a value"},
        {{"render", "marble", "-o", out, "--octaves"}, "--octaves needs a value"},
        {{"render", "marble", "--octaves", "-o", out},
         "--octaves needs a value, but the option -o follows (a value that begins with '-' is "
         "written --octaves=VALUE)"},
        {{"render", "marble", "-o", "--quiet"},
         "-o needs a value, but the option --quiet follows (a value that begins with '-' is "
         "written --output=VALUE)"},
        {{"render", "marble", "-o", folder / "out.jpg"},
         "cannot tell the image format of '" + (folder / "out.jpg") +
             "' (.png, .pfm, .exr); name the format with --format"},
        {{"render", "marble", "--format", "pfm", "-o", out},
         "--format pfm contradicts the output file '" + out + "'"},
        {{"render", "marble", "-x", "-o", out}, "unknown option -x"},
        {{"render", "marble", "--octave", "3", "-o", out},
         "unknown option --octave for marble (did you mean '--octaves'?)"},
        {{"render", "marble", "--thread", "3", "-o", out},
         "unknown option --thread for marble (did you mean '--threads'?)"},
        {{"render", "marble", "--frobnicate", "3", "-o", out},
         "unknown option --frobnicate for marble (see 'moxpreview help marble')"},
        {{"render", "chessboard", "--z", "1", "-o", out},
         "unknown option --z for chessboard (see 'moxpreview help chessboard')"},
        {{"render", "fbm", "--fade-size", "1", "-o", out},
         "unknown option --fade-size for fbm (see 'moxpreview help fbm')"},
        {{"render", "marble", "--octaves", "abc", "-o", out}, "--octaves: 'abc' is not a number"},
        {{"render", "marble", "--octaves", "0.5x", "-o", out}, "--octaves: '0.5x' is not a number"},
        {{"render", "marble", "--octaves", "0,5", "-o", out}, "--octaves: '0,5' is not a number"},
        {{"render", "marble", "--octaves", "nan", "-o", out}, "--octaves: 'nan' is not a number"},
        {{"render", "marble", "--octaves", "1e40", "-o", out}, "--octaves: '1e40' is not a number"},
        {{"render", "marble", "--octaves", "", "-o", out}, "--octaves: '' is not a number"},
        {{"render", "marble", "--octaves", "1\n2\r", "-o", out},
         "--octaves: '1\\x0a2\\x0d' is not a number"},
        {{"render", "marble", "--=3", "-o", out}, "unknown option --=3"},
        {{"render", "marble", "--color0", "1,2", "-o", out},
         "--color0: '1,2' is not a colour r,g,b"},
        {{"render", "marble", "--color0", "1 ,2,3", "-o", out},
         "--color0: '1 ,2,3' is not a colour r,g,b"},
        {{"render", "marble", "--color0", "1,2,3,4", "-o", out},
         "--color0: '1,2,3,4' is not a colour r,g,b"},
        {{"render", "marble", "--dimension", "4", "-o", out},
         "--dimension: '4' is not an integer from 1 to 3"},
        {{"render", "marble", "--dimension", "2.0", "-o", out},
         "--dimension: '2.0' is not an integer from 1 to 3"},
        {{"render", "vein", "--direction", "w", "-o", out}, "--direction: 'w' is not x, y or z"},
        {{"render", "rock", "--turbulence", "yes", "-o", out},
         "--turbulence: 'yes' is not on or off"},
        {{"render", "noise", "--region", "0,0,1", "-o", out},
         "--region: '0,0,1' is not a rectangle x0,y0,x1,y1"},
        {{"render", "spline", "--knots", "1,0,0;0,1,0", "-o", out},
         "--knots: '1,0,0;0,1,0' is not 4 to 64 colours r,g,b separated by ';'"},
        {{"render", "marble", "--octaves", "3", "--octaves", "4", "-o", out},
         "--octaves given twice"},
        {{"render", "marble", "-o", out, "--output", out}, "--output given twice"},
        {{"render", "marble", "--size", "0", "-o", out},
         "--size: '0' is not W or WxH with sides from 1 to 65536"},
        {{"render", "marble", "--size", "10x65537", "-o", out},
         "--size: '10x65537' is not W or WxH with sides from 1 to 65536"},
        {{"render", "marble", "--threads", "0", "-o", out},
         "--threads: '0' is not an integer from 1 to 256"},
        {{"render", "marble", "--format", "jpg", "-o", out},
         "--format: 'jpg' is not png, pfm or exr"},
        {{"render", "marble", "--quiet=1", "-o", out}, "--quiet takes no value"},
        {{"render", "marble", "--depth", "12", "-o", out}, "--depth: '12' is not 8 or 16"},
        {{"render", "marble", "--exr-compression", "lzma", "-o", folder / "m.exr"},
         "--exr-compression: 'lzma' is not none, rle, zips, zip or piz"},
        {{"render", "marble", "--exr-compression", "zip", "-o", out},
         "--exr-compression applies to OpenEXR only"},
        {{"render", "marble", "--frames", "10000", "-o", out},
         "--frames: '10000' is not an integer from 1 to 9999"},
        {{"render", "marble", "--threads", "257", "-o", out},
         "--threads: '257' is not an integer from 1 to 256"},
        {{"render", "marble", "--output", "", "--size", "2"}, "--output needs a file"},
        {{"list", "--presets="}, "--presets needs a folder"},
        {{"render", "marble", "--depth", "16", "-o", folder / "m.exr"},
         "--depth applies to PNG only"},
        {{"render", "marble", "--encoding", "gamma", "-o", out},
         "--encoding: 'gamma' is not srgb or linear"},
        {{"render", "marble", "--encoding", "linear", "-o", folder / "m.pfm"},
         "--encoding applies to PNG only"},
        {{"render", "marble", "--ramp", "HeatRamp", "-o", out},
         "--ramp takes a scalar texture (fbm, turbulence or noise), not marble"},
        {{"render", "rock", "--normal-map", "2", "-o", out},
         "--normal-map takes a scalar texture (fbm, turbulence or noise), not rock"},
        {{"render", "fbm", "--normal-map", "x", "-o", out}, "--normal-map: 'x' is not a number"},
        {{"render", "fbm", "--ramp", "HeatRamp", "--normal-map", "1", "-o", out},
         "--normal-map and --ramp exclude each other"},
        {{"render", "fbm", "--ramp", "WhiteMarble", "-o", out},
         "--ramp: 'WhiteMarble' is a marble preset, not a ramp preset"},
        {{"render", "chessboard", "--frames", "3", "-o", out},
         "--frames steps z, which chessboard has not"},
        {{"render", "noise", "--frames", "0", "-o", out},
         "--frames: '0' is not an integer from 1 to 9999"},
        {{"render", "noise", "--frames", "2", "-o", "-"},
         "--frames writes numbered files, not standard output"},
        {{"render", "noise", "--z-step", "0.1", "-o", out}, "--z-step needs --frames"},
        {{"render", "noise", "--size", "40000x2", "--tile", "-o", out},
         "--tile: twice the size 40000x2 exceeds 65536"},
        {{"render", "marble", "--levels", "0,1", "-o", out},
         "--levels takes a scalar texture (fbm, turbulence or noise), not marble"},
        {{"render", "fbm", "--levels", "0.5", "-o", out},
         "--levels: '0.5' is not 2 numbers separated by ','"},
        {{"render", "fbm", "--levels", "0,inf", "-o", out},
         "--levels: '0,inf' is not 2 numbers separated by ','"},
        {{"render", "fbm", "--levels", "0,1,2", "-o", out},
         "--levels: '0,1,2' is not 2 numbers separated by ','"},
        {{"render", "fbm", "--levels", "0.5,0.5", "-o", out},
         "--levels: '0.5,0.5' is not LOW,HIGH with LOW below HIGH"},
        {{"render", "fbm", "--normal-map", "0.1", "--levels", "0,1", "-o", out},
         "--levels and --normal-map exclude each other"},
        {{"render", "fbm", "--seamless=on", "-o", out}, "--seamless takes no value"},
        {{"render", "marble", "--preset", "../etc/passwd", "-o", out},
         "--preset: '../etc/passwd' is not a preset name (a letter, then letters, digits, '_' "
         "or '-')"},
        {{"render", "rock", "--preset", "WhiteMarble", "-o", out},
         "preset 'WhiteMarble' is a marble preset, not rock"},
        {{"gallery"}, "gallery needs a folder: gallery DIR"},
        {{"gallery", folder / "g", "--size", "64x64"},
         "--size: '64x64' is not a width from 1 to 65536"},
        {{"gallery", folder / "g", "--octaves", "2"}, "unknown option --octaves for gallery"},
        {{"list", "--threads", "2"}, "unknown option --threads for list"},
        {{"list", "--preset", "x"}, "unknown option --preset for list (did you mean '--presets'?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto result = RunTool(c.args);
        EXPECT_EQ(result.status, moxpreview::kExitUsage);
        // An exact match, so a second error line or a stray warning fails as well. It also holds
        // the message to one line when the value has line breaks: "1\n2\r" must come back with
        // \x0a and \x0d written out.
        EXPECT_EQ(result.err, "moxpreview: error: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        // Files lists subfolders too, so the rows for gallery would also be caught creating their
        // folder "g". As the folder is shared, something left by one row is reported by the rows
        // after it as well.
        EXPECT_TRUE(folder.Files().empty()) << testing::PrintToString(folder.Files());
    }
}

TEST(CommandLine, UnknownPresetNamesTheCatalogAndFolder)
{
    TempFolder folder;
    const auto result =
        RunTool({"render", "marble", "--preset", "NoSuchPreset", "-o", folder / "out.png"});
    EXPECT_EQ(result.status, moxpreview::kExitUsage);
    // The error line gives the folder as an absolute path, while ShippedPresets may return the
    // relative "presets" when its environment variable is not set.
    const std::string presets = std::filesystem::absolute(tool_testing::ShippedPresets()).string();
    EXPECT_EQ(result.err, "moxpreview: error: unknown preset 'NoSuchPreset' (no "
                          "NoSuchPreset.rsc in " +
                              presets + ")\n");
    // The last two letters are swapped. The suggestion is added after the part that names the
    // missing file and the folder; "NoSuchPreset" is near to no preset and gets none.
    const auto near =
        RunTool({"render", "marble", "--preset", "WhiteMarbel", "-o", folder / "out.png"});
    EXPECT_EQ(near.err, "moxpreview: error: unknown preset 'WhiteMarbel' (no WhiteMarbel.rsc in " +
                            presets + ") (did you mean 'WhiteMarble'?)\n");
    // Checked after both runs: neither may leave an image behind.
    EXPECT_TRUE(folder.Files().empty());
}

TEST(CommandLine, GoodRenderWritesOnlyItsFile)
{
    TempFolder folder;
    // The colour is separated by spaces here, which is accepted like the comma form.
    const auto result = RunTool({"render", "rock", "--size", "16", "--octaves", "2", "--color1",
                                 "1 0.5 0", "-o", folder / "rock.png"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The standard error stream stays empty although --quiet is not given, because RunTool
    // switches the progress bar off.
    EXPECT_EQ(result.err, "");
    // The whole listing is compared, so a temporary file left beside the image would fail too.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"rock.png"});
}

TEST(CommandLine, UnwritableOutputIsStatus1)
{
    TempFolder folder;
    // The folders "no" and "such" do not exist. The command line itself is good, so this is a
    // failure while running, with an exit status of its own, and not a usage error.
    const auto result = RunTool({"render", "noise", "--size", "4", "-o", folder / "no/such/x.png"});
    EXPECT_EQ(result.status, moxpreview::kExitFailure);
    // The end of the message is the system's own text for a missing path, as Linux words it.
    EXPECT_EQ(result.err, "moxpreview: error: cannot write " + (folder / "no/such/x.png") +
                              ": No such file or directory\n");
    // The run must not create the missing folders on the way either.
    EXPECT_TRUE(folder.Files().empty());
}

// A finished image is renamed over the file a symbolic link points to, so
// the link stays a link.
TEST(CommandLine, OutputThroughASymbolicLinkKeepsTheLink)
{
    TempFolder folder;
    // The target exists beforehand with other content, so the test can tell a replaced file from
    // an untouched one.
    folder.Write("real.pfm", "old");
    std::filesystem::create_symlink(folder / "real.pfm", folder / "link.pfm");
    const auto result = RunTool({"render", "noise", "--size", "2", "-o", folder / "link.pfm"});
    EXPECT_EQ(result.status, 0) << result.err;
    // is_symlink looks at the link itself without following it. Had the image been renamed over
    // the link's own name, link.pfm would now be a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.pfm"));
    // "PF" and a newline open a PFM file with three channels, so the new image has replaced "old"
    // in the file the link points to.
    EXPECT_EQ(tool_testing::ReadFile(folder / "real.pfm").compare(0, 3, "PF\n"), 0);
    // Just the link and its target: no temporary file is left after the rename.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"link.pfm", "real.pfm"}));
}

} // namespace
