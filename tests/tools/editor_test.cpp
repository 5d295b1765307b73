// The live editor's requests, sent without a socket: the served PNG against
// the render command's file, the Host, Origin and Sec-Fetch-Site checks, the
// bounds on renders, cancelled generations, presets read as their files are
// now, and presets saved and read back, never through a link.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/Serve.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

// Matches the address and port that the tests here give to OwnHosts, so requests from Get and Post
// pass the Host check. Changing it alone would turn nearly every expected 200 into a 403.
const char* const kHost = "127.0.0.1:8080";

using Params = std::multimap<std::string, std::string>;

// As the page's scripts send them: a browser marks a GET same-origin, and
// adds the Origin to a POST.
EditorRequest Get(const std::string& path, Params params = {})
{
    // The Origin stays empty, so the same-origin mark is what lets such a request reach /api
    // paths. Tests that need another sender overwrite host, origin or fetchSite on the returned
    // request.
    return {"GET", path, kHost, "", std::move(params), "same-origin", false, false};
}

EditorRequest Post(const std::string& path, Params params)
{
    // The Origin is the scheme plus the same host and port that go into Host. The scheme counts as
    // well: with https in its place the request is refused.
    return {"POST",        path,  kHost, std::string("http://") + kHost, std::move(params),
            "same-origin", false, false};
}

// The bytes `render` writes for the same texture options.
std::string CliPng(std::vector<std::string> args, const std::string& presets)
{
    // The folder lives until the return value has been read from cli.png, so nothing has to be
    // cleaned up by the caller.
    TempFolder folder;
    const std::string file = folder / "cli.png";
    args.insert(args.end(), {"-o", file});
    const auto result = RunTool(args, presets);
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string. After a failed run the function still goes on to read the
    // file.
    EXPECT_EQ(result.status, kExitSuccess) << result.err;
    return ReadFile(file);
}

// Each case states one image twice, as request parameters and as command arguments, and the two
// have to be kept in step by hand. A difference in parsing, defaults or encoding between the two
// routes shows up as unequal bytes.
TEST(Editor, RenderIsByteIdenticalToTheRenderCommand)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 3, OwnHosts("127.0.0.1", 8080));
    // Switches differ between the two forms: tile=on in a request is a bare --tile for the
    // command. The fbm case with client and gen has no counterpart for those two on the command
    // line, so they must not alter the image. The ramp case gives no size, which makes both sides
    // fall back on their defaults.
    const struct {
        Params params;
        std::vector<std::string> args;
    } cases[] = {
        {{{"texture", "marble"}, {"preset", "WhiteMarble"}, {"size", "96x80"}, {"gain", "0.7"}},
         {"render", "marble", "--preset", "WhiteMarble", "--size", "96x80", "--gain", "0.7"}},
        {{{"texture", "vein"}, {"direction", "y"}, {"position2", "-1"}, {"size", "64"}},
         {"render", "vein", "--direction", "y", "--position2=-1", "--size", "64"}},
        {{{"texture", "chessboard"}, {"preset", "SoftTiles"}, {"blur", "0.2"}, {"size", "50x70"}},
         {"render", "chessboard", "--preset", "SoftTiles", "--blur", "0.2", "--size", "50x70"}},
        {{{"texture", "ramp"}, {"color2", "0.1,0.9,0.2"}},
         {"render", "ramp", "--color2", "0.1,0.9,0.2"}},
        {{{"texture", "fbm"},
          {"dimension", "2"},
          {"size", "33x17"},
          {"client", "a1"},
          {"gen", "3"}},
         {"render", "fbm", "--dimension", "2", "--size", "33x17"}},
        // The views of a scalar texture, and seamless tiles of any.
        {{{"texture", "fbm"}, {"ramp", "HeatRamp"}, {"levels", "0.2,0.8"}, {"size", "40"}},
         {"render", "fbm", "--ramp", "HeatRamp", "--levels", "0.2,0.8", "--size", "40"}},
        {{{"texture", "noise"}, {"normal-map", "2"}, {"tile", "on"}, {"size", "30x20"}},
         {"render", "noise", "--normal-map", "2", "--tile", "--size", "30x20"}},
        {{{"texture", "marble"}, {"seamless", "on"}, {"preset", "WhiteMarble"}, {"size", "48"}},
         {"render", "marble", "--seamless", "--preset", "WhiteMarble", "--size", "48"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const EditorReply reply = editor.Respond(Get("/api/render", c.params));
        // ASSERT ends the test at the first refused render, so an error text is not compared with
        // a PNG; the reply's body is printed instead.
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.contentType, "image/png");
        EXPECT_EQ(reply.body, CliPng(c.args, ShippedPresets()));
        // The time taken varies from run to run. It travels in a header, which keeps the body
        // comparable byte for byte.
        EXPECT_EQ(reply.headers.count("X-Render-Milliseconds"), 1u);
    }
}

// The requests come from Get and keep its same-origin mark, so the 403 rows also show that this
// mark does not make up for a wrong Host or Origin.
TEST(Editor, RefusesAnotherHostOrOrigin)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // An empty origin stands for a request without one, which passes when the Host is right. The
    // text "null" is different: it is an Origin that was sent, matches none of the editor's own,
    // and is refused.
    const struct {
        const char* host;
        const char* origin;
        int status;
    } cases[] = {
        {"127.0.0.1:8080", "", 200},
        {"localhost:8080", "", 200},
        {"127.0.0.1:8080", "http://localhost:8080", 200},
        {"", "", 403},                                     // no Host at all
        {"evil.example:8080", "", 403},                    // a rebound name, same port
        {"127.0.0.1:8081", "", 403},                       // another port
        {"127.0.0.1", "", 403},                            // no port
        {"127.0.0.1:8080", "http://evil.example", 403},    // another site's page
        {"127.0.0.1:8080", "https://127.0.0.1:8080", 403}, // another scheme
        {"127.0.0.1:8080", "null", 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.origin);
        EditorRequest request = Get("/api/textures");
        request.host = c.host;
        request.origin = c.origin;
        EXPECT_EQ(editor.Respond(request).status, c.status);
    }
}

TEST(Editor, OwnHostsNameLocalhostOnlyOnLoopback)
{
    EXPECT_EQ(OwnHosts("127.0.0.1", 80),
              (std::vector<std::string>{"127.0.0.1:80", "127.0.0.1", "localhost:80", "localhost"}));
    EXPECT_EQ(OwnHosts("127.0.0.2", 8080),
              (std::vector<std::string>{"127.0.0.2:8080", "localhost:8080"}));
    // An IPv6 address goes in square brackets, as in a URL, because its own colons would otherwise
    // run into the one before the port.
    EXPECT_EQ(OwnHosts("::1", 8080), (std::vector<std::string>{"[::1]:8080", "localhost:8080"}));
    // An address on the network gets no localhost entry, so the list holds the address alone.
    EXPECT_EQ(OwnHosts("192.168.1.20", 8080), (std::vector<std::string>{"192.168.1.20:8080"}));
}

TEST(Editor, ServesItsAssetsAndNothingElse)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // Paths are matched as they stand: a doubled slash is not folded into one and "/../" is not
    // resolved. Preset files get a 404 even under their real names, since their contents are
    // reached through /api/presets.
    const struct {
        const char* path;
        int status;
        const char* type;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/editor.js", 200, "text/javascript; charset=utf-8"},
        {"/editor.css", 200, "text/css; charset=utf-8"},
        {"/api/textures", 200, "application/json"},
        {"/api/presets", 200, "application/json"},
        {"/index.html", 404, "text/plain; charset=utf-8"},
        {"/../presets/Marble.rsc", 404, "text/plain; charset=utf-8"},
        {"/Marble.rsc", 404, "text/plain; charset=utf-8"},
        {"//editor.js", 404, "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const EditorReply reply = editor.Respond(Get(c.path));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.contentType, c.type);
    }
    // The page names no resource outside the server.
    const std::string page = editor.Respond(Get("/")).body;
    // The search covers the whole page text, so even a link or a comment with "http" in it would
    // fail here, not just a loaded resource.
    EXPECT_EQ(page.find("http"), std::string::npos);
    // Post carries the editor's own Origin and the same-origin mark, so the method is what is
    // refused: 405 rather than 403.
    EXPECT_EQ(editor.Respond(Post("/", {})).status, 405);
}

TEST(Editor, TextureTableCarriesEveryOptionWithItsDefaultInsideItsSliderOrNoted)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const std::string json = editor.Respond(Get("/api/textures")).body;
    for (const TextureSpec& t : Textures()) {
        // The pattern includes the opening brace, so "name" has to stay the first key of a texture
        // object, with no space after the colon. The same holds for the options below.
        EXPECT_NE(json.find("{\"name\":" + JsonString(t.name)), std::string::npos) << t.name;
        for (const OptionSpec& o : t.options) {
            SCOPED_TRACE(t.name + " --" + o.name);
            EXPECT_NE(json.find("{\"name\":" + JsonString(o.name)), std::string::npos);
            // The slider checks that follow apply to scalar options; the other kinds need just
            // their name in the table.
            if (o.kind != Kind::Scalar) continue;
            const SliderRange& range = o.range;
            const float value = *ReadScalar(o.defaultText);
            // A default beyond the slider is one the note explains (fade
            // size 10: unfaded, as 5 is).
            if (range.note.empty()) {
                EXPECT_LE(range.low, value);
                EXPECT_GE(range.high, value);
            }
            // The key is expected even when there is no note, as "note":"", so the page can read
            // it without testing for its presence.
            EXPECT_NE(json.find("\"note\":" + JsonString(range.note)), std::string::npos);
            // A step must be positive and smaller than the whole span, or the slider could not
            // move to a value between its ends. For a range of 0 to 1, a step of 0.01 passes and a
            // step of 1 does not.
            EXPECT_GT(range.step, 0.0f);
            EXPECT_LT(range.step, range.high - range.low);
        }
    }
}

TEST(Editor, JsonStringEscapesWhatJsonMust)
{
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString(std::string("\n\t\x01\x7f", 4)), "\"\\u000a\\u0009\\u0001\\u007f\"");
    // A slash and angle brackets pass through unchanged, so the result is meant for a JSON reply
    // and not for pasting into a script element.
    EXPECT_EQ(JsonString("</script>"), "\"</script>\"");
}

// Every row expects the exact message, so the table also fixes which check speaks when several
// could. Rewording a message in the editor means changing it here.
TEST(Editor, RefusesBadRenders)
{
    TempFolder folder;
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // The bound of 4194304 pixels is 2048 x 2048: 2049x2048 makes 4196352 and is just over.
    // 1025x1024 makes 1049600, far below it, and is refused because tile is on and the repeated
    // image counts: four copies make 4198400. A side of 70000 fails sooner, on the limit for one
    // side. Params is a multimap, which is what lets a row give texture or gain twice.
    const struct {
        Params params;
        int status;
        std::string message;
    } cases[] = {
        {{}, 400, "render needs one known texture=NAME"},
        {{{"texture", "granite"}}, 400, "render needs one known texture=NAME"},
        {{{"texture", "marble"}, {"texture", "rock"}}, 400, "render needs one known texture=NAME"},
        {{{"texture", "marble"}, {"output", folder / "x.png"}},
         400,
         "unknown parameter output for marble"},
        {{{"texture", "marble"}, {"ramp", "Sunset"}},
         400,
         "--ramp takes a scalar texture (fbm, turbulence or noise), not marble"},
        {{{"texture", "fbm"}, {"ramp", "WhiteMarble"}},
         400,
         "--ramp: 'WhiteMarble' is a marble preset, not a ramp preset"},
        {{{"texture", "fbm"}, {"tile", "yes"}}, 400, "tile: only 'on' switches it on"},
        {{{"texture", "fbm"}, {"levels", "1,0"}},
         400,
         "--levels: '1,0' is not LOW,HIGH with LOW below HIGH"},
        {{{"texture", "fbm"}, {"tile", "on"}, {"size", "1025x1024"}},
         400,
         "the image is larger than 4194304 pixels"},
        {{{"texture", "marble"}, {"gain", "1"}, {"gain", "2"}}, 400, "gain given twice"},
        {{{"texture", "marble"}, {"gain", "x"}}, 400, "--gain: 'x' is not a number"},
        {{{"texture", "marble"}, {"size", "2049x2048"}},
         400,
         "the image is larger than 4194304 pixels"},
        {{{"texture", "marble"}, {"size", "70000"}},
         400,
         "--size: '70000' is not W or WxH with sides from 1 to 65536"},
        {{{"texture", "marble"}, {"preset", "../presets/Marble"}},
         400,
         "--preset: '../presets/Marble' is not a preset name (a letter, then letters, digits, "
         "'_' or '-')"},
        {{{"texture", "marble"}, {"preset", "Granite"}}, 400, "preset 'Granite' is a rock preset"},
        {{{"texture", "marble"}, {"gen", "1"}},
         400,
         "client=ID (1 to 32 letters or digits) and gen=N (0 or more) go together"},
        {{{"texture", "marble"}, {"client", "a/b"}, {"gen", "1"}},
         400,
         "client=ID (1 to 32 letters or digits) and gen=N (0 or more) go together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.params));
        const EditorReply reply = editor.Respond(Get("/api/render", c.params));
        EXPECT_EQ(reply.status, c.status);
        // A refusal is the message and one newline, with nothing before or after.
        EXPECT_EQ(reply.body, c.message + "\n");
    }
    // The output row named a file in this folder. An empty folder shows that the parameter was
    // refused without anything being written to the path.
    EXPECT_TRUE(folder.Files().empty());
}

TEST(Editor, LaterGenerationSupersedesAnEarlierOne)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // Each call waits for its reply, so the order of the calls below is the order in which the
    // editor sees the generations. The noise texture at size 8 keeps them quick.
    const auto render = [&](const char* client, const char* gen) {
        return editor
            .Respond(Get("/api/render",
                         {{"texture", "noise"}, {"size", "8"}, {"client", client}, {"gen", gen}}))
            .status;
    };
    // Makes 5 the latest generation of tab1. After that 4 is lower and gets 409, 5 is equal and
    // still renders, and 6 is higher and becomes the latest; the comparison has to be strict for
    // the repeated 5 to pass.
    EXPECT_EQ(render("tab1", "5"), 200);
    EXPECT_EQ(render("tab1", "4"), 409); // already superseded when it arrives
    EXPECT_EQ(render("tab1", "5"), 200); // the same generation again: its full image
    EXPECT_EQ(render("tab2", "1"), 200); // each client counts its own
    EXPECT_EQ(render("tab1", "6"), 200);
}

TEST(Editor, ConcurrentLaterGenerationDropsARenderInFlight)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // Seconds of work on one thread, unless the later generation stops it;
    // arriving after that generation it is refused at once, also with 409.
    EditorReply slow;
    // The thread writes its reply into slow by reference. That variable must outlive the thread
    // and must not be read before the join.
    std::thread first([&] {
        slow = editor.Respond(Get("/api/render", {{"texture", "marble"},
                                                  {"octaves", "16"},
                                                  {"size", "2048"},
                                                  {"client", "tab"},
                                                  {"gen", "1"}}));
    });
    // Sent from the test's own thread, with no wait for the first request to start. Both orders of
    // arrival have to give the results checked below, so the test needs no sleep and does not
    // depend on timing.
    const EditorReply quick = editor.Respond(
        Get("/api/render", {{"texture", "noise"}, {"size", "4"}, {"client", "tab"}, {"gen", "2"}}));
    // Joins before any check, because destroying a thread that can still be joined ends the
    // program.
    first.join();
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(slow.status, 409);
    EXPECT_EQ(slow.body, "superseded\n");
}

TEST(Editor, ConcurrentRendersListsAndSavesAgree)
{
    TempFolder folder;
    folder.Write("ManyFamily.rsc", "Texture = marble\n");
    folder.Write("ManyStart.rsc", "InheritsFrom = ManyFamily\nOctaves = 3\n");
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 2, OwnHosts("127.0.0.1", 8080));
    const EditorRequest render =
        Get("/api/render", {{"texture", "marble"}, {"preset", "ManyStart"}, {"size", "48"}});
    // Rendered once before the threads start and without client or gen, so it is the reference for
    // the twelve renders made by four threads in three rounds.
    const std::string expected = editor.Respond(render).body;

    // Each thread its own client: no render supersedes another.
    constexpr std::size_t kThreads = 4;
    // Sized before the threads start and not resized afterwards, so each thread appends to its own
    // string without a lock. The texts are checked after the joins, in the test's thread, where
    // the thread number can be added.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        // t is captured by value: by reference, a thread could read it after the loop had moved on
        // and would then use another thread's client name and slot.
        threads.emplace_back([&, t] {
            const std::string n = std::to_string(t);
            for (int round = 0; round < 3; ++round) {
                EditorRequest mine = render;
                // The generations 0, 1 and 2 of one client rise, and each request is answered
                // before the next is sent, so none of them can come back as superseded. The copy
                // in mine keeps the shared request unchanged.
                mine.params.insert({{"client", "c" + n}, {"gen", std::to_string(round)}});
                if (editor.Respond(mine).body != expected) failures[t] += "render ";
                if (editor.Respond(Get("/api/presets")).status != 200) failures[t] += "list ";
            }
            const std::string name = "ManySaved" + n;
            // The names ManySaved0 to ManySaved3 differ, so the saves do not compete for a file
            // and each must give 200.
            const EditorReply saved = editor.Respond(
                Post("/api/presets", {{"name", name}, {"from", "ManyStart"}, {"gain", "0.6"}}));
            if (saved.status != 200) failures[t] += "save " + saved.body;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
    // Two files written above and one per thread make six. A temporary file left behind by a save
    // would be counted and fail here.
    EXPECT_EQ(folder.Files().size(), 2u + kThreads);
}

TEST(Editor, SavedPresetHoldsOnlyChangedKeysAndRendersTheSameImage)
{
    TempFolder folder;
    folder.Write("SaveFamily.rsc", "Texture = rock\n");
    folder.Write("SaveStart.rsc", "InheritsFrom = SaveFamily\nOctaves = 5\nGain = 0.45\n");
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 2, OwnHosts("127.0.0.1", 8080));

    // Every value, as the page sends them; two differ from SaveStart's.
    Params params{{"name", "SaveResult"}, {"from", "SaveStart"}, {"description", "darker"}};
    std::string error;
    // Gives the values a page would show on opening SaveStart: no parameters of its own, just what
    // the preset and its family set over the texture's defaults.
    const auto start = ResolveValues(*FindTexture("rock"), {}, &catalogs, "SaveStart", error);
    // ASSERT, since the next lines dereference start.
    ASSERT_TRUE(start) << error;
    // Adds every option of the texture, changed or not. The save then has to compare each value
    // with SaveStart's to find the two that belong in the file.
    for (const OptionSpec& o : FindTexture("rock")->options)
        params.emplace(o.name, start->Get(o.name).text);
    // The loop has put both options in, so find returns a real entry. The octaves go from
    // SaveStart's 5 to 7.
    params.find("octaves")->second = "7";
    // The spaces around the colour are there to be dropped: the saved line reads "Color0 =
    // 0.1,0.1,0.1".
    params.find("color0")->second = " 0.1,0.1,0.1 ";
    const EditorReply saved = editor.Respond(Post("/api/presets", params));
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The whole file is compared, comment line included. Gain = 0.45 was sent as well but equals
    // SaveStart's value, so it is left out and still comes in through InheritsFrom.
    EXPECT_EQ(ReadFile(folder / "SaveResult.rsc"),
              "# Saved by moxpreview serve, starting from SaveStart.\n"
              "InheritsFrom = SaveStart\n"
              "Description = darker\n"
              "Color0 = 0.1,0.1,0.1\n"
              "Octaves = 7\n");
    EXPECT_EQ(editor.Respond(Post("/api/presets", params)).status, 409); // never overwritten

    // The expected image uses SaveStart with the two changes as parameters, so it does not depend
    // on the file just saved.
    const std::string served = editor
                                   .Respond(Get("/api/render", {{"texture", "rock"},
                                                                {"preset", "SaveStart"},
                                                                {"octaves", "7"},
                                                                {"color0", "0.1,0.1,0.1"},
                                                                {"size", "40x30"}}))
                                   .body;
    // The command reads SaveResult from disk and follows it through SaveStart to SaveFamily. The
    // images agree only if the inherited gain of 0.45 arrives along with the two saved keys.
    EXPECT_EQ(CliPng({"render", "rock", "--preset", "SaveResult", "--size", "40x30"},
                     folder.Path().string()),
              served);
    const auto list = RunTool({"list"}, folder.Path().string());
    EXPECT_NE(list.out.find("  SaveResult (rock)\n"), std::string::npos) << list.out;
}

TEST(Editor, RefusesBadSaves)
{
    TempFolder folder;
    folder.Write("BadSaveFamily.rsc", "Texture = rock\n");
    folder.Write("BadSaveStart.rsc", "InheritsFrom = BadSaveFamily\n");
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const std::string badName =
        "name: not a preset name (a letter, then up to 63 letters, digits, '_' or '-')";
    // The name is put into the message as it was sent, so "nul" is reported in lower case although
    // the comparison ignores case.
    const auto deviceName = [](const std::string& name) {
        return "name: " + name +
               " is a device name on Windows (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9), "
               "which no file can have there; choose another name";
    };
    // A malformed request gives 400 and a name already taken gives 409. The name of 65 letters is
    // one over the limit of 64, a letter and 63 more. A preset file holds one key to a line, so a
    // gain with a newline in it could bring in a second key, here Texture. In the C1 row the
    // literal is split after \x9b because the digit 2 would otherwise be read as part of the hex
    // escape.
    const struct {
        Params params;
        int status;
        std::string message;
    } cases[] = {
        {{{"from", "BadSaveStart"}}, 400, badName},
        {{{"name", "../Escape"}, {"from", "BadSaveStart"}}, 400, badName},
        {{{"name", "a/b"}, {"from", "BadSaveStart"}}, 400, badName},
        {{{"name", "9Lives"}, {"from", "BadSaveStart"}}, 400, badName},
        {{{"name", std::string(65, 'a')}, {"from", "BadSaveStart"}}, 400, badName},
        {{{"name", "BadSaveStart"}, {"from", "BadSaveStart"}},
         409,
         "a catalog BadSaveStart exists already; choose another name"},
        {{{"name", "BadSaveFamily"}, {"from", "BadSaveStart"}},
         409,
         "a catalog BadSaveFamily exists already; choose another name"},
        {{{"name", "Fresh"}}, 400, "from=PRESET: the preset the new one inherits from"},
        {{{"name", "Fresh"}, {"from", "../BadSaveStart"}},
         400,
         "bad preset name '../BadSaveStart' (a letter, then letters, digits, '_' or '-', at most "
         "64)"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"ramp", "x"}},
         400,
         "unknown parameter ramp for rock"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"gain", "1\nTexture = marble"}},
         400,
         "gain: '1\nTexture = marble' is not a number"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"description", "two\nlines"}},
         400,
         "description: one line of at most 200 characters, without '\\'"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"description", "a\\nb"}},
         400,
         "description: one line of at most 200 characters, without '\\'"},
        // Bytes that are not UTF-8 (%FF%FE%C0%AF), and a C1 control (CSI).
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"description", "\xff\xfe\xc0\xaf"}},
         400,
         "description: not valid UTF-8"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"description", "\xed\xa0\x80"}},
         400,
         "description: not valid UTF-8"}, // a surrogate
        {{{"name", "Fresh"},
          {"from", "BadSaveStart"},
          {"description", "a\xc2\x9b"
                          "2J"}},
         400,
         "description: one line of at most 200 characters, without '\\'"},
        {{{"name", "Fresh"}, {"from", "BadSaveStart"}, {"gain", "0.5\xff"}},
         400,
         "gain: not valid UTF-8"},
        // Windows' device names, in any case, on every platform.
        {{{"name", "CON"}, {"from", "BadSaveStart"}}, 400, deviceName("CON")},
        {{{"name", "nul"}, {"from", "BadSaveStart"}}, 400, deviceName("nul")},
        {{{"name", "Aux"}, {"from", "BadSaveStart"}}, 400, deviceName("Aux")},
        {{{"name", "com1"}, {"from", "BadSaveStart"}}, 400, deviceName("com1")},
        {{{"name", "LPT9"}, {"from", "BadSaveStart"}}, 400, deviceName("LPT9")},
        {{{"name", "badsavestart"}, {"from", "BadSaveStart"}},
         409,
         "badsavestart differs only in case from BadSaveStart.rsc in the presets folder; choose "
         "another name"},
        {{{"name", "BADSAVEFAMILY"}, {"from", "BadSaveStart"}},
         409,
         "BADSAVEFAMILY differs only in case from BadSaveFamily.rsc in the presets folder; "
         "choose another name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.params));
        const EditorReply reply = editor.Respond(Post("/api/presets", c.params));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.message + "\n");
    }
    // One editor and one folder serve all the rows, so a single check at the end shows that no
    // refused save left a file behind, not even a partial one.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"BadSaveFamily.rsc", "BadSaveStart.rsc"}));
}

TEST(Editor, RefusesWhatAForeignPageCouldSend)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const std::string own = std::string("http://") + kHost;
    const Params noise{{"texture", "noise"}, {"size", "4"}};
    // Builds the same request for a preset that is shipped and for a name that need not exist.
    // Both rows expect 403, so the status tells the sender nothing about which presets there are.
    const auto preset = [](const char* name) {
        return Params{{"texture", "marble"}, {"preset", name}, {"size", "4"}};
    };
    // The page and its script are served to a browser that marks nothing, since that is how a
    // first visit can look. The /api paths ask for more: a same-origin mark, the editor's own
    // Origin or the page header, one of which is enough. A cross-site mark is refused even with
    // the page header, and the mark is compared with case, so SAME-ORIGIN does not count.
    const struct {
        const char* path;
        Params params;
        std::string origin;
        const char* fetchSite;
        bool pageHeader;
        int status;
    } cases[] = {
        {"/", {}, "", "", false, 200},     // a browser that marks nothing
        {"/", {}, "", "none", false, 200}, // typed into the address bar
        {"/editor.js", {}, "", "same-origin", false, 200},
        {"/", {}, "", "cross-site", false, 403}, // a link on another site
        {"/", {}, "", "same-site", false, 403},  // another port of this machine
        {"/", {}, "", "SAME-ORIGIN", false, 403},
        // An <img> of another page sends neither Origin nor a mark where the
        // browser marks nothing; the answer is the same for every preset.
        {"/api/render", noise, "", "", false, 403},
        {"/api/render", noise, "", "none", false, 403},
        {"/api/render", noise, "", "cross-site", false, 403},
        {"/api/render", noise, "", "cross-site", true, 403},
        {"/api/render", noise, "", "same-origin", false, 200},
        {"/api/render", noise, own, "", false, 200},
        {"/api/render", noise, "", "", true, 200},
        {"/api/render", preset("WhiteMarble"), "", "", false, 403},
        {"/api/render", preset("SecretProject"), "", "", false, 403},
        {"/api/presets", {}, "", "", false, 403},
        {"/api/presets", {}, "", "same-origin", false, 200},
        {"/api/textures", {}, "", "", false, 403},
        {"/api/textures", {}, "", "", true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + testing::PrintToString(c.params) + " Origin=" +
                     c.origin + " Sec-Fetch-Site=" + c.fetchSite + (c.pageHeader ? " page" : ""));
        // Get marks the request same-origin, so origin, fetchSite and pageHeader are all replaced
        // by the row's values; leaving one out would hide what the row is about.
        EditorRequest request = Get(c.path, c.params);
        request.origin = c.origin;
        request.fetchSite = c.fetchSite;
        request.pageHeader = c.pageHeader;
        EXPECT_EQ(editor.Respond(request).status, c.status);
    }
}

TEST(Editor, RefusesRepeatedHeadersAndNulBytes)
{
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // Made by count, because a NUL inside a plain literal would end the text when it is converted
    // to a std::string.
    const std::string nul(1, '\0');
    // The three characters %00 are refused like a real NUL byte, in the path and in Host alike.
    // The repeated row has an otherwise valid Host and path, so the flag alone causes its refusal.
    const struct {
        std::string path;
        std::string host;
        std::string origin;
        bool repeated;
        std::string message;
    } cases[] = {
        {"/", kHost, "", true, "a request names one Host, one Origin and one Sec-Fetch-Site"},
        {"/editor.js" + nul + ".png", kHost, "", false, "a NUL in the path, Host or Origin"},
        {"/editor.js%00.png", kHost, "", false, "a NUL in the path, Host or Origin"},
        {"/", kHost + nul + "evil.example", "", false, "a NUL in the path, Host or Origin"},
        {"/", kHost + std::string("%00"), "", false, "a NUL in the path, Host or Origin"},
        {"/", kHost, "http://" + std::string(kHost) + nul, false,
         "a NUL in the path, Host or Origin"},
    };
    for (const auto& c : cases) {
        // PrintToString writes a NUL as an escape, so the trace of a failing row shows where the
        // byte was.
        SCOPED_TRACE(testing::PrintToString(c.path + " " + c.host + " " + c.origin));
        EditorRequest request = Get(c.path);
        request.host = c.host;
        request.origin = c.origin;
        request.repeatedHeader = c.repeated;
        const EditorReply reply = editor.Respond(request);
        // The expected status is 400, not the 403 of a foreign host. A Host followed by a NUL and
        // more text is not one of the editor's own names either, so the check for NUL has to come
        // before the comparison of hosts.
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, c.message + "\n");
    }
}

TEST(Editor, RenderPastItsTimeBudgetIsAbandonedBetweenRows)
{
    const PresetCatalogs catalogs(ShippedPresets());
    // The last argument is the most time one render may take. The other tests leave it out and get
    // the default.
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080), std::chrono::milliseconds(100));
    // About six seconds of work on one thread, were it not abandoned.
    const auto start = std::chrono::steady_clock::now();
    // The size is well within the pixel bound; it is the 1000 octaves at each pixel that make the
    // render long, so the refusal has to come from the clock and not from the check on size.
    const EditorReply reply = editor.Respond(
        Get("/api/render", {{"texture", "marble"}, {"octaves", "1000"}, {"size", "512"}}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, "the render took longer than 100 ms, the most one may take; ask for "
                          "fewer pixels or less detail\n");
    // Far more than the 100 ms budget, to leave room for a slow machine and for the rows in
    // progress, yet about half of what the full render would take.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    // A quick render of the same editor is whole.
    EXPECT_EQ(editor.Respond(Get("/api/render", {{"texture", "noise"}, {"size", "8"}})).status,
              200);
}

std::string PresetsList(Editor& editor) { return editor.Respond(Get("/api/presets")).body; }

// Renders at a fixed small size and returns the PNG, so two calls can be compared as strings.
std::string RenderedPng(Editor& editor, Params params)
{
    // params is a copy, so the caller's map stays as it was. emplace on a multimap adds and does
    // not replace: a caller that passed its own size would send two, and a parameter given twice
    // is refused.
    params.emplace("size", "24");
    const EditorReply reply = editor.Respond(Get("/api/render", params));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
}

TEST(Editor, PresetsAreReadAsTheirFilesAreNow)
{
    TempFolder folder;
    folder.Write("FreshFamily.rsc", "Texture = marble\n");
    folder.Write("FreshPreset.rsc", "InheritsFrom = FreshFamily\nOctaves = 3\n");
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const Params preset{{"texture", "marble"}, {"preset", "FreshPreset"}};
    // Gives the octaves as a parameter and names no preset, so the reference image does not depend
    // on the files this test keeps changing.
    const auto withOctaves = [&](const char* octaves) {
        return RenderedPng(editor, {{"texture", "marble"}, {"octaves", octaves}});
    };
    EXPECT_NE(PresetsList(editor).find("\"octaves\":\"3\""), std::string::npos);
    // The family sets nothing but the texture, so the preset and the explicit octaves describe the
    // same image.
    EXPECT_EQ(RenderedPng(editor, preset), withOctaves("3"));

    // Edited in place, to another size.
    folder.Write("FreshPreset.rsc", "InheritsFrom = FreshFamily\nOctaves = 12\n");
    EXPECT_NE(PresetsList(editor).find("\"octaves\":\"12\""), std::string::npos);
    EXPECT_EQ(RenderedPng(editor, preset), withOctaves("12"));

    // Replaced by another file of the same size, as editors save.
    folder.Write("Replacement.tmp", "InheritsFrom = FreshFamily\nOctaves = 5\n\n");
    // The replacement is as long as the file it takes over from: "12" and a newline against "5"
    // and two newlines. The size alone cannot show the change. Renaming puts a different file at
    // the name instead of rewriting the old one.
    std::filesystem::rename(folder / "Replacement.tmp", folder / "FreshPreset.rsc");
    EXPECT_NE(PresetsList(editor).find("\"octaves\":\"5\""), std::string::npos);
    EXPECT_EQ(RenderedPng(editor, preset), withOctaves("5"));

    // The family changes under the preset.
    folder.Write("FreshFamily.rsc", "Texture = marble\nGain = 0.25\n");
    // FreshPreset.rsc itself has not changed since the last render. The gain of 0.25 reaches the
    // image only if the family is read again as well.
    EXPECT_EQ(RenderedPng(editor, preset),
              RenderedPng(editor, {{"texture", "marble"}, {"octaves", "5"}, {"gain", "0.25"}}));

    // Removed: neither listed nor rendered.
    std::filesystem::remove(folder / "FreshPreset.rsc");
    EXPECT_EQ(PresetsList(editor).find("FreshPreset"), std::string::npos);
    // Adds the size by hand, because RenderedPng expects a 200 and this render has to fail with
    // 400.
    Params again = preset;
    again.emplace("size", "24");
    EXPECT_EQ(editor.Respond(Get("/api/render", again)).status, 400);
}

TEST(Editor, APresetSavedRemovedAndSavedAgainReadsBackTheSecondTime)
{
    TempFolder folder;
    folder.Write("ResaveFamily.rsc", "Texture = rock\n");
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    // The description holds an accented letter of two bytes and a symbol of three, to see that
    // valid UTF-8 is accepted.
    const auto save = [&](const char* octaves) {
        return editor.Respond(Post("/api/presets", {{"name", "Resaved"},
                                                    {"from", "ResaveFamily"},
                                                    {"description", "caf\xc3\xa9 \xe2\x98\x95"},
                                                    {"octaves", octaves}}));
    };
    const EditorReply first = save("4");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_NE(PresetsList(editor).find("\"octaves\":\"4\""), std::string::npos);
    // Removed directly on disk, without telling the editor. The next save succeeds only if the
    // name is checked against the folder as it is now; a remembered name would give 409.
    std::filesystem::remove(folder / "Resaved.rsc");
    const EditorReply second = save("9");
    ASSERT_EQ(second.status, 200) << second.body;
    // The two files differ in one digit and have the same length, so a reader that went by name
    // and size alone would still list 4.
    EXPECT_NE(PresetsList(editor).find("\"octaves\":\"9\""), std::string::npos);
    // The description must reach the file byte for byte, neither escaped nor converted.
    EXPECT_NE(ReadFile(folder / "Resaved.rsc").find("Description = caf\xc3\xa9 \xe2\x98\x95\n"),
              std::string::npos);
}

TEST(Editor, ConcurrentLinkFlipsNeverLetASaveWriteOutsideTheFolder)
{
    TempFolder folder;
    // The two folders are siblings and the editor is given the first alone, so a changed file in
    // the second can come only from following a link.
    const std::filesystem::path presets = folder.Path() / "presets";
    const std::filesystem::path outside = folder.Path() / "outside";
    std::filesystem::create_directories(presets);
    std::filesystem::create_directories(outside);
    folder.Write("presets/RaceFamily.rsc", "Texture = marble\n");
    constexpr int kSaves = 150;
    for (int i = 0; i < kSaves; ++i)
        folder.Write("outside/victim" + std::to_string(i) + ".rsc", "victim\n");
    const PresetCatalogs catalogs(presets.string());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));

    // A link to a victim appears and goes at the name being saved, over and
    // over, while the save runs.
    std::atomic<int> current{0};
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        while (!done) {
            // Read once per turn, so the link's name and its victim carry the same number even if
            // the save moves on in between.
            const int i = current.load();
            const auto link = presets / ("Race" + std::to_string(i) + ".rsc");
            std::error_code code;
            // The error code is there to be ignored: creation fails whenever the save has already
            // put a file at the name, and an exception leaving the thread would end the program.
            std::filesystem::create_symlink(outside / ("victim" + std::to_string(i) + ".rsc"), link,
                                            code);
            std::this_thread::yield();
            // symlink_status looks at the entry itself and not at what it points to. Just links
            // are removed, so a preset that was really saved stays in place.
            if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, code)))
                std::filesystem::remove(link, code);
        }
    });
    for (int i = 0; i < kSaves; ++i) {
        current = i;
        const EditorReply reply = editor.Respond(
            Post("/api/presets",
                 {{"name", "Race" + std::to_string(i)}, {"from", "RaceFamily"}, {"gain", "0.6"}}));
        // Both answers are right, depending on who came first: 200 when the name was free and 409
        // when the link was there. Any other status means the race led to an error the editor did
        // not expect.
        EXPECT_TRUE(reply.status == 200 || reply.status == 409)
            << reply.status << " " << reply.body;
    }
    // Has to be set before the join, or the flipper's loop would not end and the join would wait
    // for ever.
    done = true;
    flipper.join();
    for (int i = 0; i < kSaves; ++i) {
        const auto victim = outside / ("victim" + std::to_string(i) + ".rsc");
        // Checked after the flipper has stopped, so nothing is still changing. A save through a
        // link would have replaced the text with the preset's lines.
        EXPECT_EQ(ReadFile(victim.string()), "victim\n") << victim;
        EXPECT_FALSE(std::filesystem::is_symlink(victim)) << victim;
    }
    // The contents show that the victims are unchanged; the count shows that nothing was added
    // beside them, such as a temporary file written next to a link's target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside),
                            std::filesystem::directory_iterator()),
              kSaves);
}

} // namespace
