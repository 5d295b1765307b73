// The moxpreview program itself, run as a process: main() passes the exit
// status through, and a bad argument prints one line and writes nothing.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

using tool_testing::ReadFile;
using tool_testing::TempFolder;

#if !defined(_WIN32)

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the program with `arguments` (already quoted for the shell), with its
// output and errors in files of `folder`, and its standard error not a
// terminal.
ProcessResult RunProgram(const TempFolder& folder, const std::string& arguments)
{
    const std::string out = folder / "stdout.txt", err = folder / "stderr.txt";
    const std::string command = std::string("'") + MOXPREVIEW_PROGRAM + "' " + arguments + " >'" +
                                out + "' 2>'" + err + "' </dev/null";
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
