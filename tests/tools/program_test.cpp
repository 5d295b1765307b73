// The moxpreview program itself, run as a process: main() passes the exit
// status through, and a bad argument prints one line and writes nothing.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace {

using namespace tool_testing;

#if !defined(_WIN32)

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the program with `arguments` (already quoted for the shell), with its
// output and errors in files of `folder`, and its standard error not a
// terminal. Without `builtProgram`, `arguments` start with the program.
ProcessResult RunProgram(const TempFolder& folder, const std::string& arguments,
                         bool builtProgram = true)
{
    const std::string out = folder / "stdout.txt", err = folder / "stderr.txt";
    const std::string program = builtProgram ? std::string("'") + MOXPREVIEW_PROGRAM + "' " : "";
    const std::string command = program + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, ReadFile(out), ReadFile(err)};
}

TEST(Program, BadValueExitsWithStatus2AndOneLine)
{
    TempFolder folder;
    const auto r = RunProgram(folder, "render marble --gain 0.5.5 -o '" + (folder / "m.png") + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "moxpreview: error: --gain: '0.5.5' is not a number\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "m.png"));
}

TEST(Program, RenderWritesAPngWithoutProgressOnAPipe)
{
    TempFolder folder;
    const auto r = RunProgram(folder, "render chessboard --size 32 -o '" + (folder / "c.png") +
                                          "' --threads 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    EXPECT_EQ(ReadFile(folder / "c.png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

TEST(Program, AReaderThatClosesEarlyFailsTheRenderWithAMessage)
{
    TempFolder folder;
    const std::string fifo = folder / "early.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader takes the first bytes and goes; the render has megabytes more.
    const auto r =
        RunProgram(folder,
                   "sh -c \"head -c 100 '" + fifo + "' >/dev/null & '" + MOXPREVIEW_PROGRAM +
                       "' render marble --size 2048 -o '" + fifo + "'\"",
                   false);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("moxpreview: error: ", 0), 0u) << r.err;
}

// The default presets folder lies at a fixed path from the program's own
// folder, wherever the program is: a copy in a prefix of its own lists that
// prefix's presets.
TEST(Program, FindsThePresetsBesideItsOwnFolder)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const fs::path prefix = folder.Path() / "prefix";
    fs::create_directories(prefix / "bin");
    const fs::path presets = prefix / "bin" / MOXPREVIEW_PRESETS_RELATIVE;
    fs::create_directories(presets);
    fs::copy_file(MOXPREVIEW_PROGRAM, prefix / "bin" / "moxpreview");
    std::ofstream(presets / "OnlyFamily.rsc") << "Texture = noise\n";
    std::ofstream(presets / "OnlyPreset.rsc") << "InheritsFrom = OnlyFamily\n";

    const auto r =
        RunProgram(folder, "'" + (prefix / "bin" / "moxpreview").string() + "' list", false);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string listed =
        "Presets in " + presets.lexically_normal().string() + ":\n  OnlyPreset (noise)\n";
    EXPECT_NE(r.out.find(listed), std::string::npos) << r.out;

    // In the build tree, the program finds the shipped presets the same way.
    const auto built = RunProgram(folder, "list");
    EXPECT_NE(built.out.find("  WhiteMarble (marble)\n"), std::string::npos) << built.out;
}

TEST(Program, ConventionsOfTheCommandLine)
{
    TempFolder folder;
    const auto none = RunProgram(folder, "");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind("Usage:\n", 0), 0u) << "no arguments: the usage on errors";
    EXPECT_EQ(none.out, "");

    const auto version = RunProgram(folder, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "moxpreview " MOXPREVIEW_VERSION "\n");

    // -o - writes the image to standard output, and no file named "-".
    const auto piped = RunProgram(folder, "render noise --size 4 -o -");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    const auto pfm = RunProgram(folder, "render noise --size 4 --format pfm -o -");
    EXPECT_EQ(pfm.out.compare(0, 8, "PF\n4 4\n-"), 0);
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
}

// With standard output on a terminal (script(1) gives the program one), -o -
// is refused with status 2 and the image never reaches the terminal.
TEST(Program, StandardOutputOnATerminalIsRefused)
{
    if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to run the program on a terminal";
    TempFolder folder;
    const std::string program = std::string("'") + MOXPREVIEW_PROGRAM + "'";
    const auto r = RunProgram(
        folder, "script -qec \"" + program + " render noise --size 4 -o -\" /dev/null", false);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("moxpreview: error: not writing binary image data to a terminal; use -o "
                         "FILE or redirect"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("PNG"), std::string::npos);
}

// A reader of standard output's pipe that closes early makes the write fail
// too: status 1 and a message, not death by SIGPIPE.
TEST(Program, AClosedStandardOutputPipeGivesStatus1AndAMessage)
{
    TempFolder folder;
    {
        std::ofstream script(folder / "run.sh");
        script << "{ \"$2\" render fbm --octaves 1 --size 1024 --format pfm -o -; "
                  "echo $? >\"$1/s\"; } | head -c 1 >/dev/null; exit $(cat \"$1/s\")\n";
    }
    const auto r = RunProgram(folder,
                              "sh '" + (folder / "run.sh") + "' '" + folder.Path().string() +
                                  "' '" + MOXPREVIEW_PROGRAM + "'",
                              false);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos) << r.err;
}

TEST(Program, HelpGoesToStandardOutput)
{
    TempFolder folder;
    const auto r = RunProgram(folder, "help vein");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--noise-weight NUMBER"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

#endif

} // namespace
