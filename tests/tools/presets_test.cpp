// Presets: the order in which the command line, a preset chain and the
// built-in defaults decide a value, and the shipped catalogs themselves.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "host/QORCatalog.h"
#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/Serve.h"
#include "moxpreview/render/Render.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;

// Catalog names are process-wide in the host, so each test's catalogs have
// names of their own.
TEST(Presets, CommandLineThenChainThenBuiltIn)
{
    TempFolder folder;
    folder.Write(
        {{"OrderFamily.rsc", "Texture = rock\nOctaves = 3\nGain = 0.4\nLacunarity = 2.5\n"},
         {"OrderParent.rsc", "InheritsFrom = OrderFamily\nOctaves = 5\nGain = 0.45\n"},
         {"OrderChild.rsc", "InheritsFrom = OrderParent\nOctaves = 7\n"}});
    const PresetCatalogs catalogs(folder.Path().string());

    std::string error;
    const auto v =
        ResolveValues(*FindTexture("rock"), {{"gain", "0.9"}}, &catalogs, "OrderChild", error);
    ASSERT_TRUE(v) << error;
    const struct {
        const char* option;
        const char* text;
        Origin origin;
    } expected[] = {
        {"gain", "0.9", Origin::CommandLine},  // over the parent's 0.45 and the family's 0.4
        {"octaves", "7", Origin::Preset},      // the child's, over the parent's and the family's
        {"lacunarity", "2.5", Origin::Preset}, // from the family, two levels up
        {"fade-size", "10", Origin::BuiltIn},  // set nowhere
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.option);
        EXPECT_EQ(v->Get(e.option).text, e.text);
        EXPECT_EQ(v->Get(e.option).origin, e.origin);
    }
    const auto parent = ResolveValues(*FindTexture("rock"), {}, &catalogs, "OrderParent", error);
    ASSERT_TRUE(parent) << error;
    EXPECT_EQ(parent->Get("octaves").text, "5");
    EXPECT_EQ(parent->Get("gain").text, "0.45");

    // The whole way through the program: the preset and an override give the
    // same floats as the same values spelt out on the command line.
    const auto a = RunTool({"render", "rock", "--preset", "OrderChild", "--gain", "0.9", "--size",
                            "24", "-o", folder / "a.pfm"},
                           folder.Path().string());
    const auto b = RunTool({"render", "rock", "--octaves", "7", "--gain", "0.9", "--lacunarity",
                            "2.5", "--size", "24", "-o", folder / "b.pfm"},
                           folder.Path().string());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadFile(folder / "a.pfm"), ReadFile(folder / "b.pfm"));
    const auto c = RunTool(
        {"render", "rock", "--preset", "OrderChild", "--size", "24", "-o", folder / "c.pfm"},
        folder.Path().string());
    EXPECT_NE(ReadFile(folder / "a.pfm"), ReadFile(folder / "c.pfm"));
}

// A value that does not read is an error at the line the lookup takes it
// from: the nearest catalog of the chain that sets the key, its last line.
TEST(Presets, BadValueInACatalogIsStatus2AndWritesNothing)
{
    const struct {
        const char* family;
        const char* child;
        std::string message; // after "<folder>/"
    } cases[] = {
        {"Texture = marble\n", "InheritsFrom = BadValueFamily\nColor2 = 1,2\n",
         "BadValueChild.rsc:2: Color2 = '1,2' is not a colour r,g,b"},
        {"Texture = marble\n", "InheritsFrom = BadValueFamily\n# c\nOctaves = 3,5\n",
         "BadValueChild.rsc:3: Octaves = '3,5' is not a number"},
        {"Texture = marble\nColor0 = 0.5,0.5\n", "InheritsFrom = BadValueFamily\n",
         "BadValueFamily.rsc:2: Color0 = '0.5,0.5' is not a colour r,g,b"},
        // The host keeps the later of two entries of a key.
        {"Texture = marble\n", "InheritsFrom = BadValueFamily\nGain = 0.5\n\nGain = x\n",
         "BadValueChild.rsc:4: Gain = 'x' is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder folder;
        folder.Write("BadValueFamily.rsc", c.family);
        folder.Write("BadValueChild.rsc", c.child);
        const auto r =
            RunTool({"render", "marble", "--preset", "BadValueChild", "-o", folder / "m.png"},
                    folder.Path().string());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "moxpreview: error: " + (folder / "") + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "m.png"));
        QORRscCatalog::UnloadRscCatalog("BadValueFamily");
        QORRscCatalog::UnloadRscCatalog("BadValueChild");
    }
}

// A catalog line the reader would skip, or a key no option reads, would leave
// a default silently in force: each is an error naming the file and line, for
// render and gallery alike, and nothing is written.
TEST(Presets, EveryLineOfTheChainIsChecked)
{
    const struct {
        const char* family;
        std::string child;
        std::string message; // after "<folder>/"
    } cases[] = {
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nFooBar = 3\n",
         "CheckChild.rsc:2: unknown key 'FooBar' (a marble catalog)"},
        {"Texture = marble\n", "InheritsFrom = CheckFamily\r\n\r\nOctave = 7\n",
         "CheckChild.rsc:3: unknown key 'Octave' (did you mean 'Octaves'?) (a marble catalog)"},
        {"Texture = marble\n", "# a comment\nInheritsFrom = CheckFamily\n  Octaves 7\n",
         "CheckChild.rsc:3: not a 'Key = Value' line: Octaves 7 (a marble catalog)"},
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nDescription = a \\q\n",
         "CheckChild.rsc:2: Description: an escape other than \\\\, \\n, \\t or \\s "
         "(a marble catalog)"},
        {"Texture = marble\nGa in = 1\n", "InheritsFrom = CheckFamily\n",
         "CheckFamily.rsc:2: bad key 'Ga in' (a key is a word without blanks or backslashes) "
         "(a marble catalog)"},
        {"Texture = marble\n\xEF\xBB\xBFOctaves = 2\n", "InheritsFrom = CheckFamily\n",
         "CheckFamily.rsc:2: unknown key '\xEF\xBB\xBFOctaves' (did you mean 'Octaves'?) (a "
         "marble catalog)"},
        // Lines the host drops as not UTF-8 or holding a NUL.
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nOctaves = 1\377\n",
         "CheckChild.rsc:2: not valid UTF-8 (a marble catalog)"},
        {"Texture = marble\n", "InheritsFrom = CheckFamily\nDescription = \xC0\xAF\n",
         "CheckChild.rsc:2: not valid UTF-8 (a marble catalog)"},
        {"Texture = marble\n",
         std::string("InheritsFrom = CheckFamily\nOctaves = 1") + '\0' + "2\n",
         "CheckChild.rsc:2: a NUL byte (a marble catalog)"},
        // Where the line that names the texture is dropped, that line is the
        // problem, not the missing texture.
        {"Texture = marble\xFF\n", "InheritsFrom = CheckFamily\n",
         "CheckFamily.rsc:1: not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder folder;
        folder.Write("CheckFamily.rsc", c.family);
        folder.Write("CheckChild.rsc", c.child);
        const std::string expected = "moxpreview: error: " + (folder / "") + c.message + "\n";
        const auto r =
            RunTool({"render", "marble", "--preset", "CheckChild", "-o", folder / "m.png"},
                    folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err, expected);
        const auto g = RunTool({"gallery", folder / "g"}, folder.Path().string());
        EXPECT_EQ(g.status, kExitUsage);
        EXPECT_EQ(g.err, expected);
        EXPECT_EQ(folder.Files(), (std::vector<std::string>{"CheckChild.rsc", "CheckFamily.rsc"}));
        QORRscCatalog::UnloadRscCatalog("CheckFamily");
        QORRscCatalog::UnloadRscCatalog("CheckChild");
    }
}

TEST(Presets, ABrokenChainIsAnErrorNamingIt)
{
    TempFolder folder;
    folder.Write({{"LoopA.rsc", "InheritsFrom = LoopB\n"},
                  {"LoopB.rsc", "InheritsFrom = LoopC\n"},
                  {"LoopC.rsc", "InheritsFrom = LoopA\n"},
                  {"Orphan.rsc", "InheritsFrom = NoSuchFamily\n"},
                  {"ChainMarble.rsc", "Texture = marble\n"},
                  {"Misspelt.rsc", "# a typo\nInheritsFrom = ChainMarbel\n"},
                  {"NoTexture.rsc", "InheritsFrom = NoTextureRoot\n"},
                  {"NoTextureRoot.rsc", "Description = a root without a texture\n"},
                  {"BadTexture.rsc", "InheritsFrom = BadTextureRoot\n"},
                  {"BadTextureRoot.rsc", "\nTexture = marbel\n"}});
    const std::string in = folder.Path().string();
    const struct {
        const char* preset;
        std::string message; // after "<folder>/"
    } cases[] = {
        // The line that closes the loop.
        {"LoopA", "LoopC.rsc:1: InheritsFrom goes round: LoopA -> LoopB -> LoopC -> LoopA"},
        {"LoopB", "LoopA.rsc:1: InheritsFrom goes round: LoopB -> LoopC -> LoopA -> LoopB"},
        {"Orphan", "Orphan.rsc:1: inherits from 'NoSuchFamily', which is not a catalog in " + in},
        {"Misspelt", "Misspelt.rsc:2: inherits from 'ChainMarbel', which is not a catalog in " +
                         in + " (did you mean 'ChainMarble'?)"},
        {"NoTexture", "NoTextureRoot.rsc: no catalog of the chain NoTexture -> NoTextureRoot "
                      "names a Texture"},
        {"BadTexture", "BadTextureRoot.rsc:2: Texture = 'marbel' is not a texture (did you mean "
                       "'marble'?)"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool({"render", "marble", "--preset", c.preset, "-o", folder / "m.png"},
                               folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage) << c.preset;
        EXPECT_EQ(r.err, "moxpreview: error: " + (folder / "") + c.message + "\n");
    }
    EXPECT_EQ(folder.Files().size(), 10u);
}

// `list` shows every preset, a broken one with its first problem; `gallery`
// reports every broken preset, each problem once, and writes nothing.
TEST(Presets, ListMarksAndGalleryReportsEveryBrokenPreset)
{
    TempFolder folder;
    folder.Write({{"ReportFamily.rsc", "Texture = noise\n"},
                  {"ReportGood.rsc", "InheritsFrom = ReportFamily\n"},
                  {"ReportKey.rsc", "InheritsFrom = ReportFamily\nDimesion = 2\n"},
                  {"ReportParent.rsc", "InheritsFrom = ReportFamly\n"},
                  {"ReportBroken.rsc", "Texture = noise\nZ = x\n"},
                  {"ReportSameA.rsc", "InheritsFrom = ReportBroken\n"},
                  {"ReportSameB.rsc", "InheritsFrom = ReportBroken\n"}});
    const std::string at = folder / "";
    const std::string key = at + "ReportKey.rsc:2: unknown key 'Dimesion' (did you mean "
                                 "'Dimension'?) (a noise catalog)";
    const std::string parent = at +
                               "ReportParent.rsc:1: inherits from 'ReportFamly', which is "
                               "not a catalog in " +
                               folder.Path().string() + " (did you mean 'ReportFamily'?)";
    const std::string value = at + "ReportBroken.rsc:2: Z = 'x' is not a number";

    const auto list = RunTool({"list"}, folder.Path().string());
    EXPECT_EQ(list.status, 0) << list.err;
    const std::string presets = list.out.substr(list.out.find("Presets in "));
    EXPECT_EQ(presets, "Presets in " + folder.Path().string() + ":\n  ReportGood (noise)\n" +
                           "  ReportKey (broken: " + key + ")\n" + "  ReportParent (broken: " +
                           parent + ")\n" + "  ReportSameA (broken: " + value + ")\n" +
                           "  ReportSameB (broken: " + value + ")\n");

    const auto gallery = RunTool({"gallery", folder / "out"}, folder.Path().string());
    EXPECT_EQ(gallery.status, kExitUsage);
    EXPECT_EQ(gallery.err, "moxpreview: error: " + key + "\nmoxpreview: error: " + parent +
                               "\nmoxpreview: error: " + value + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

// Every problem of a chain in one run: file by file from the preset up, in
// line order within each, whatever kind each problem is.
TEST(Presets, EveryProblemOfAChainIsReportedAtOnceInLineOrder)
{
    TempFolder folder;
    folder.Write("AllFamily.rsc", "Texture = marble\nOctaves = x\n");
    folder.Write("AllChild.rsc",
                 "InheritsFrom = AllFamily\nDimesion = 2\nGain = y\nbogus line\nLacunarity = 2\n");
    const std::string at = "moxpreview: error: " + (folder / "");
    const std::string expected =
        at + "AllChild.rsc:2: unknown key 'Dimesion' (did you mean 'Dimension'?) (a marble " +
        "catalog)\n" + at + "AllChild.rsc:3: Gain = 'y' is not a number\n" + at +
        "AllChild.rsc:4: not a 'Key = Value' line: bogus line (a marble catalog)\n" + at +
        "AllFamily.rsc:2: Octaves = 'x' is not a number\n";
    for (int run = 0; run < 2; ++run) {
        const auto r = RunTool({"render", "marble", "--preset", "AllChild", "-o", folder / "m.png"},
                               folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err, expected);
    }
    const auto g = RunTool({"gallery", folder / "g"}, folder.Path().string());
    EXPECT_EQ(g.err, expected);
    EXPECT_FALSE(std::filesystem::exists(folder / "g"));
}

// A preset whose InheritsFrom line the host would skip, or whose file it
// cannot read, has no parent to the host, yet is no family: it is listed as
// broken with its first problem, and the gallery reports it and writes nothing.
TEST(Presets, APresetTheHostCannotReadIsShownBrokenNeverHidden)
{
    TempFolder folder;
    folder.Write("ShownFamily.rsc", "Texture = noise\n");
    folder.Write("ShownGood.rsc", "InheritsFrom = ShownFamily\n");
    std::string big = "InheritsFrom = ShownFamily\n";
    big.resize(16u * 1024u * 1024u + 1u, '#');
    enum class Made { File, Folder, Unreadable };
    struct Case {
        const char* name;
        std::string text;
        std::string problem; // after "<folder>/<name>.rsc"
        Made made = Made::File;
    };
    std::vector<Case> cases{
        {"ShownUtf8", "InheritsFrom = ShownFamily\xFF\n", ":1: not valid UTF-8"},
        {"ShownNoEquals", "InheritsFrom ShownFamily\n",
         ":1: not a 'Key = Value' line: InheritsFrom ShownFamily"},
        {"ShownTypo", "InheritFrom = ShownFamily\n",
         ":1: unknown key 'InheritFrom' (did you mean 'InheritsFrom'?)"},
        {"ShownLarge", big, " is larger than 16 MiB"},
        {"ShownFolder", "", " is not a regular file", Made::Folder},
    };
    // Root reads any file: the unreadable one can be made only by others.
    if (geteuid() != 0)
        cases.push_back(
            {"ShownLocked", "InheritsFrom = ShownFamily\n", " cannot be opened", Made::Unreadable});
    std::string listed = "  ShownGood (noise)\n", reported;
    for (const auto& c : cases) {
        const std::string file = std::string(c.name) + ".rsc";
        if (c.made == Made::Folder)
            std::filesystem::create_directory(folder / file);
        else
            folder.Write(file, c.text);
        if (c.made == Made::Unreadable)
            std::filesystem::permissions(folder / file, std::filesystem::perms::none);
        const std::string problem = (folder / c.name) + ".rsc" + c.problem;
        listed += std::string("  ") + c.name + " (broken: " + problem + ")\n";
        reported += "moxpreview: error: " + problem + "\n";
    }
    const auto list = RunTool({"list"}, folder.Path().string());
    EXPECT_EQ(list.status, 0) << list.err;
    std::string shown;
    std::istringstream lines(list.out.substr(list.out.find("Presets in ")));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  ", 0) == 0) shown += line + "\n";
    // In name order, as listed.
    std::vector<std::string> expected, got;
    std::istringstream e(listed), g(shown);
    for (std::string line; std::getline(e, line);)
        expected.push_back(line);
    for (std::string line; std::getline(g, line);)
        got.push_back(line);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    const auto gallery = RunTool({"gallery", folder / "out"}, folder.Path().string());
    EXPECT_EQ(gallery.status, kExitUsage);
    std::vector<std::string> errors;
    std::istringstream r(gallery.err);
    for (std::string line; std::getline(r, line);)
        errors.push_back(line);
    EXPECT_EQ(errors.size(), cases.size()) << gallery.err;
    for (const auto& c : cases)
        EXPECT_NE(gallery.err.find((folder / c.name) + ".rsc" + c.problem + "\n"),
                  std::string::npos)
            << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    // The editor's list holds each with its problem.
    const PresetCatalogs catalogs(folder.Path().string());
    Editor editor(catalogs, 1, OwnHosts("127.0.0.1", 8080));
    const EditorReply presets = editor.Respond(
        {"GET", "/api/presets", "127.0.0.1:8080", "", {}, "same-origin", false, false});
    ASSERT_EQ(presets.status, 200);
    for (const auto& c : cases)
        EXPECT_NE(presets.body.find(std::string("{\"name\":\"") + c.name + "\",\"error\":"),
                  std::string::npos)
            << c.name;
}

// A message quotes at most 80 characters of a line.
TEST(Presets, MessagesQuoteAtMostEightyCharactersOfALine)
{
    TempFolder folder;
    folder.Write("LongFamily.rsc", "Texture = noise\n");
    const std::string word(200, 'w');
    folder.Write("LongChild.rsc", "InheritsFrom = LongFamily\n" + word + "\nZ = " + word + "\n");
    const auto r = RunTool({"render", "noise", "--preset", "LongChild", "-o", folder / "n.png"},
                           folder.Path().string());
    const std::string at = "moxpreview: error: " + (folder / "LongChild.rsc");
    EXPECT_EQ(r.err, at + ":2: not a 'Key = Value' line: " + word.substr(0, 80) +
                         "... (a noise catalog)\n" + at + ":3: Z = '" + word.substr(0, 80) +
                         "...' is not a number\n");
}

// Catalog text reaches the terminal only escaped: C0 and C1 controls, and
// bytes that are not UTF-8.
TEST(Presets, MessagesEscapeControlsAndBytesThatAreNotUtf8)
{
    TempFolder folder;
    folder.Write("EscapeFamily.rsc", "Texture = noise\n");
    folder.Write("EscapeChild.rsc", "InheritsFrom = EscapeFamily\nZ\xC2\x9B"
                                    "2J = 1\n");
    folder.Write("EscapeValue.rsc", "InheritsFrom = EscapeFamily\nZ = \x1b]0;t\x07\xC2\x9D\n");
    const struct {
        const char* preset;
        std::string message; // after "<folder>/"
    } cases[] = {
        {"EscapeChild", "EscapeChild.rsc:2: unknown key 'Z\\u009b2J' (a noise catalog)"},
        {"EscapeValue", "EscapeValue.rsc:2: Z = '\\x1b]0;t\\x07\\u009d' is not a number"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool({"render", "noise", "--preset", c.preset, "-o", folder / "n.png"},
                               folder.Path().string());
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err, "moxpreview: error: " + (folder / "") + c.message + "\n");
    }
    // A command-line name that is not UTF-8 is shown with its bytes escaped.
    const auto r = RunTool({"render", "noise", "--preset",
                            "Bad\x9B"
                            "2J",
                            "-o", folder / "n.png"},
                           folder.Path().string());
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, "moxpreview: error: --preset: 'Bad\\x9b2J' is not a preset name (a letter, "
                     "then letters, digits, '_' or '-')\n");
}

// The tool reads a catalog file with the host's cap and says so as the host
// does.
TEST(Presets, ACatalogAboveTheHostsCapIsRefused)
{
    TempFolder folder;
    folder.Write("CapFamily.rsc", "Texture = noise\n");
    std::string big = "InheritsFrom = CapFamily\n";
    big.resize(16u * 1024u * 1024u + 1u, '#');
    folder.Write("CapChild.rsc", big);
    const auto r = RunTool({"render", "noise", "--preset", "CapChild", "-o", folder / "n.png"},
                           folder.Path().string());
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err,
              "moxpreview: error: " + (folder / "CapChild.rsc") + " is larger than 16 MiB\n");
    big.resize(16u * 1024u * 1024u);
    folder.Write("CapChild.rsc", big);
    QORRscCatalog::UnloadRscCatalog("CapChild");
    const auto at =
        RunTool({"render", "noise", "--preset", "CapChild", "--size", "2", "-o", folder / "n.png"},
                folder.Path().string());
    EXPECT_EQ(at.status, 0) << at.err;
}

// Sets an environment variable for one scope, and restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        const char* before = std::getenv(name);
        if (before != nullptr) before_ = before;
        Set(value);
    }
    ~ScopedEnvironment() { Set(before_ ? before_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const char* value)
    {
#if defined(_WIN32)
        _putenv_s(name_, value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
#endif
    }
    const char* name_;
    std::optional<std::string> before_;
};

// The lines the host skips, by the records of its catalog trace on standard
// error ("FILE:N: line ...; skipped").
std::set<std::size_t> SkippedLines(const std::string& records, const std::string& file)
{
    std::set<std::size_t> lines;
    std::istringstream in(records);
    for (std::string record; std::getline(in, record);) {
        const std::size_t at = record.find(file + ":");
        if (at == std::string::npos || record.find("; skipped") == std::string::npos) continue;
        const std::size_t number = at + file.size() + 1;
        const std::size_t end = record.find(": line ", number);
        if (end != std::string::npos) lines.insert(std::stoul(record.substr(number, end - number)));
    }
    return lines;
}

// One grammar: every form of catalog line is read by the tool's checker as
// the host's reader reads it. The host is asked through its lookup (the value
// a key gives) and the skip records of its trace (the lines it drops); the
// tool through ReadCatalogLines. A difference would let a line through the
// check that the host drops, or refuse one that it reads.
TEST(CatalogLines, AreReadAsTheHostReadsThem)
{
    const std::string nul("Octaves = 3\0"
                          "4\n",
                          14);
    const struct {
        std::string text;                 // the whole file
        std::string key;                  // looked up
        std::optional<std::string> value; // what the lookup gives
        std::set<std::size_t> refused;    // the lines dropped
    } cases[] = {
        // Blanks and comments.
        {"\n", "Octaves", {}, {}},
        {"  \t \n", "Octaves", {}, {}},
        {"# Octaves = 3\n", "# Octaves", {}, {}},
        {"  \t# Octaves = 3\n", "# Octaves", {}, {}},
        {"#\xFF not UTF-8, but a comment\n", "#\xFF not UTF-8, but a comment", {}, {}},
        // Entries, trimmed; '=' inside the value; escapes.
        {"Octaves = 3", "Octaves", "3", {}},
        {"Octaves=3\n", "Octaves", "3", {}},
        {" \tOctaves \t=\t 3 \t\n", "Octaves", "3", {}},
        {"Description = a = b == c\n", "Description", "a = b == c", {}},
        {"Key==3\n", "Key", "=3", {}},
        {"Description =\n", "Description", "", {}},
        {"Description = \\s kept \\s\n", "Description", "  kept  ", {}},
        {"Description = a\\\\b\\nc\\td\n", "Description", "a\\b\nc\td", {}},
        {"Description = caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\x9B\n",
         "Description",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\x9B",
         {}},
        {"Oct\xC2\x9B"
         "aves = 3\n",
         "Oct\xC2\x9B"
         "aves",
         "3",
         {}},
        // Bad escapes, no '=', bad keys.
        {"Description = a \\q\n", "Description", {}, {1}},
        {"Description = ends \\\n", "Description", {}, {1}},
        {"Octaves 3\n", "Octaves", {}, {1}},
        {" = 3\n", "Octaves", {}, {1}},
        {"=\n", "Octaves", {}, {1}},
        {"Oct aves = 3\n", "Oct aves", {}, {1}},
        {"Oct\taves = 3\n", "Oct\taves", {}, {1}},
        {"Oct\\aves = 3\n", "Oct\\aves", {}, {1}},
        // Bytes that are not UTF-8, and a NUL.
        {"Octaves = 3\xFF\n", "Octaves", {}, {1}},
        {"Octaves = \xC0\xAF\n", "Octaves", {}, {1}},
        {"Octaves = \xED\xA0\x80\n", "Octaves", {}, {1}},
        {"Octaves = \xF4\x90\x80\x80\n", "Octaves", {}, {1}},
        {"Octaves = 3\xE2\x82\n", "Octaves", {}, {1}},
        {"Octa\x80ves = 3\n", "Octa\x80ves", {}, {1}},
        {nul, "Octaves", {}, {1}},
        // A byte-order mark at the start only; CR before LF only.
        {"\xEF\xBB\xBFOctaves = 3\n", "Octaves", "3", {}},
        {"# c\n\xEF\xBB\xBFOctaves = 3\n", "\xEF\xBB\xBFOctaves", "3", {}},
        {"Octaves = 3\r\n", "Octaves", "3", {}},
        {"Octaves = 3\r\r\n", "Octaves", "3\r", {}},
        {"Octaves = 3\r4\n", "Octaves", "3\r4", {}},
        {"Octaves = 3\rGain = 2\r", "Octaves", "3\rGain = 2", {}},
        // Repeats: the later entry; a dropped line leaves the earlier one.
        {"Octaves = 3\nOctaves = 4\n", "Octaves", "4", {}},
        {"Octaves = 3\nOctaves = \\q\nGain 2\n", "Octaves", "3", {2, 3}},
    };
    TempFolder folder;
    const PresetCatalogs catalogs(folder.Path().string());
    const ScopedEnvironment trace("ZNV_TRACE", "QORHostCatalog");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const std::string name = "LineForm" + std::to_string(index++);
        folder.Write(name + ".rsc", c.text);

        std::optional<std::string> toolValue;
        std::set<std::size_t> toolRefused;
        for (const CatalogLine& line : ReadCatalogLines(c.text)) {
            if (line.kind == CatalogLine::Kind::Entry && line.key == c.key) toolValue = line.value;
            if (line.kind == CatalogLine::Kind::Refused) toolRefused.insert(line.number);
        }
        ::testing::internal::CaptureStderr();
        QORString found;
        const bool hostFound = QORRscCatalog::BuildResource(name.c_str(), c.key.c_str(), found,
                                                            nullptr, 0, QORString()) != 0;
        const std::string records = ::testing::internal::GetCapturedStderr();
        QORRscCatalog::UnloadRscCatalog(name.c_str());
        const std::optional<std::string> hostValue =
            hostFound ? std::optional<std::string>(found.ConvertToChar()) : std::nullopt;

        EXPECT_EQ(toolValue, hostValue) << records;
        EXPECT_EQ(toolRefused, SkippedLines(records, name + ".rsc")) << records;
        EXPECT_EQ(toolValue, c.value);
        EXPECT_EQ(toolRefused, c.refused);
    }
}

// What the editor's save may write as one catalog value.
TEST(CatalogValueProblem, RefusesWhatWouldNotReadBackAsWritten)
{
    const struct {
        std::string value;
        const char* problem;
    } cases[] = {
        {"0.5,0.25,1", ""},
        {"", ""},
        {"caf\xC3\xA9 a = b # c", ""},
        {"in\tside", "a control character"},
        {"a\nb", "a control character"},
        {std::string("a\0b", 3), "a control character"},
        {"\x7f", "a control character"},
        {"\xC2\x9B"
         "2J",
         "a control character"},
        {"\xFF\xFE", "not valid UTF-8"},
        {"%\xC0\xAF", "not valid UTF-8"},
        {"a\\nb", "a backslash (the catalog reader takes it as an escape)"},
        {" lead", "a blank at either end (the catalog reader trims them)"},
        {"trail ", "a blank at either end (the catalog reader trims them)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.value));
        EXPECT_EQ(CatalogValueProblem(c.value), c.problem);
        if (*c.problem != '\0') continue;
        // A value without a problem reads back as written.
        const auto lines = ReadCatalogLines("Key = " + c.value + "\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].kind, CatalogLine::Kind::Entry);
        EXPECT_EQ(lines[0].value, c.value);
    }
}

TEST(Presets, PresetNamesAreTheCatalogsThatInherit)
{
    TempFolder folder;
    folder.Write({{"NamesFamily.rsc", "Texture = noise\n"},
                  {"NamesB.rsc", "InheritsFrom = NamesFamily\n"},
                  {"NamesA.rsc", "InheritsFrom = NamesFamily\n"},
                  {"NamesMessages.msg", "InheritsFrom = NamesFamily\n"},
                  {"Names.Dotted.rsc", "InheritsFrom = NamesFamily\n"}});
    const PresetCatalogs catalogs(folder.Path().string());
    EXPECT_EQ(catalogs.PresetNames(), (std::vector<std::string>{"NamesA", "NamesB"}));
    EXPECT_EQ(catalogs.Parent("NamesA"), "NamesFamily");
    EXPECT_FALSE(catalogs.Parent("NamesFamily"));
}

#if !defined(_WIN32)

// Changes the working folder for one scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

// The host's search path splits at ':'. A presets folder whose absolute path
// holds one is still read as that folder alone, never as the pieces; where
// no path without ':' names it, it is refused.
TEST(PresetsFolder, IsExactlyOneFolderWhateverItsPathHolds)
{
    TempFolder folder;
    const std::filesystem::path working = folder.Path() / "a:b";
    std::filesystem::create_directories(working / "p");
    std::filesystem::create_directories(working / "b" / "p");
    folder.Write("a:b/p/ColonFamily.rsc", "Texture = noise\n");
    folder.Write("a:b/p/ColonChild.rsc", "InheritsFrom = ColonFamily\n");
    // What splitting ".../a:b/p" would find: "b/p" under the working folder.
    folder.Write("a:b/b/p/ColonFamily.rsc", "Texture = chessboard\n");
    folder.Write("a:b/b/p/ColonChild.rsc", "InheritsFrom = ColonFamily\n");
    {
        WorkingFolder cd(working);
        const auto r = RunTool(
            {"render", "noise", "--preset", "ColonChild", "--size", "4", "-o", folder / "n.pfm"},
            "p");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    const auto refused = RunTool({"list"}, (working / "p").string());
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_EQ(refused.err, "moxpreview: error: presets folder " + (working / "p").string() +
                               ": its path holds ':', which the host's catalog search path "
                               "takes as a separator; give it by a path without ':'\n");
}

#endif

TEST(PresetsFolder, AMissingFolderIsAnError)
{
    TempFolder folder;
    folder.Write("file", "");
    for (const auto& [name, reason] :
         {std::pair{"none", "No such file or directory"}, {"file", "not a folder"}}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list"},
              {"gallery", folder / "g"},
              {"render", "noise", "--preset", "Noise", "-o", folder / "n.png"}}) {
            const auto r = RunTool(args, folder / name);
            EXPECT_EQ(r.status, kExitUsage) << args[0];
            EXPECT_EQ(r.err, "moxpreview: error: presets folder " + (folder / name) + ": " +
                                 reason + "\n");
        }
    }
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"file"});
}

TEST(IsPresetName, LettersDigitsUnderscoreAndHyphenAfterALetter)
{
    for (const char* good : {"WhiteMarble", "a", "Oak_2", "brick-wall"})
        EXPECT_TRUE(IsPresetName(good)) << good;
    for (const char* bad :
         {"", "2Oak", "../x", "a/b", "a\\b", "C:x", "a.b", "a b", "-a", "_a", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(IsPresetName(bad)) << bad;
    EXPECT_TRUE(IsPresetName(std::string(64, 'a')));
    EXPECT_FALSE(IsPresetName(std::string(65, 'a')));
}

// ---- The shipped catalogs -----------------------------------------------

// The entries of one catalog file, read directly: key = value lines, '#'
// comments and blank lines skipped.
std::map<std::string, std::string> Entries(const std::string& path)
{
    std::map<std::string, std::string> entries;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const auto equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << path << ": " << line;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
            return s;
        };
        EXPECT_TRUE(
            entries.emplace(trim(line.substr(0, equals)), trim(line.substr(equals + 1))).second)
            << path << " repeats " << line;
    }
    return entries;
}

std::vector<std::string> ShippedCatalogs()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedPresets()))
        if (entry.path().extension() == ".rsc") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A misspelt key would be silently ignored by the lookup, so every key must
// be an option of the catalog's texture. Only families name a texture, and
// every catalog that is not a family inherits.
TEST(ShippedPresets, EveryKeyIsAnOptionOfItsTexture)
{
    const PresetCatalogs catalogs(ShippedPresets());
    const auto names = ShippedCatalogs();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsPresetName(name));
        const auto entries = Entries(ShippedPresets() + "/" + name + ".rsc");
        EXPECT_NE(entries.count(kTextureKey), entries.count(kInheritsFromKey))
            << "a family names its texture, a preset its parent; never both";
        EXPECT_EQ(entries.count(kDescriptionKey), 1u);
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        std::set<std::string> keys{kTextureKey, kDescriptionKey, kInheritsFromKey};
        for (const OptionSpec& o : texture->options)
            keys.insert(CatalogKey(o.name));
        for (const auto& [key, value] : entries)
            EXPECT_EQ(keys.count(key), 1u) << key << " is no option of " << texture->name;
    }
}

TEST(ShippedPresets, EveryTextureHasAFamilyAndAPresetThatResolves)
{
    const PresetCatalogs catalogs(ShippedPresets());
    std::map<std::string, int> presets;
    for (const std::string& name : catalogs.PresetNames()) {
        SCOPED_TRACE(name);
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        EXPECT_TRUE(ResolveValues(*texture, {}, &catalogs, name, error)) << error;
        ++presets[texture->name];
    }
    for (const TextureSpec& t : Textures())
        EXPECT_GE(presets[t.name], 1) << t.name << " has no preset";
}

// The fractal sum behind each pixel of a preset's render: every fractal
// texture shades the value of Fbm or Turbulence at the pixel's point, which
// the library clamps to 0..1.
std::vector<float> FractalSums(const TextureSpec& texture, const Values& v, int size)
{
    const bool turbulence =
        texture.name == "turbulence" ||
        (FindOption(texture, "turbulence") != nullptr && v.Integer("turbulence") == 1);
    const Region region = v.GetRegion(kRegionOption);
    std::vector<float> sums;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const float x = PixelX(region, size, column), y = PixelY(region, size, row);
            const auto sum = turbulence ? Turbulence : Fbm;
            sums.push_back(sum(v.Integer("dimension"), x, y, v.Scalar("z"), v.Scalar("octaves"),
                               v.Scalar("lacunarity"), v.Scalar("gain")));
        }
    }
    return sums;
}

// No preset loses more than 2% of its pixels to the clamp of the fractal sum
// (which flattens them to the end colours), unless its description says it
// means to; and no two fractal presets sample the same plane, so each shows a
// layout of its own.
TEST(ShippedPresets, FewPixelsClippedAndEachItsOwnLayout)
{
    const PresetCatalogs catalogs(ShippedPresets());
    std::map<std::string, std::string> planes; // "region z" -> preset
    for (const std::string& name : catalogs.PresetNames()) {
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs, name, error);
        ASSERT_NE(texture, nullptr) << error;
        if (FindOption(*texture, "octaves") == nullptr) continue;
        const auto v = ResolveValues(*texture, {}, &catalogs, name, error);
        ASSERT_TRUE(v) << error;
        const auto sums = FractalSums(*texture, *v, 96);
        const auto clipped =
            std::count_if(sums.begin(), sums.end(), [](float s) { return s == 0.0f || s == 1.0f; });
        const double fraction = static_cast<double>(clipped) / static_cast<double>(sums.size());
        const bool meant =
            catalogs.Lookup(name, kDescriptionKey)->find("clip") != std::string::npos;
        EXPECT_TRUE(fraction <= 0.02 || meant) << name << ": " << 100 * fraction << "% clipped";
        const std::string plane = v->Get(kRegionOption).text + " z " + v->Get("z").text;
        const auto [other, added] = planes.emplace(plane, name);
        EXPECT_TRUE(added) << name << " samples the same plane as " << other->second << ": "
                           << plane;
    }
}

TEST(ShippedPresets, WhiteMarbleInheritsFromMarble)
{
    const PresetCatalogs catalogs(ShippedPresets());
    EXPECT_EQ(catalogs.Parent("WhiteMarble"), "Marble");
    EXPECT_EQ(catalogs.Lookup("WhiteMarble", kTextureKey), "marble");
    std::string error;
    const auto v =
        ResolveValues(*FindTexture("marble"), {{"octaves", "2"}}, &catalogs, "WhiteMarble", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->Get("color0").text, "0.9,0.9,0.85");
    EXPECT_EQ(v->Get("color0").origin, Origin::Preset);
    EXPECT_EQ(v->Get("octaves").origin, Origin::CommandLine);
    EXPECT_EQ(v->Get("fade-size").origin, Origin::BuiltIn);
}

} // namespace
