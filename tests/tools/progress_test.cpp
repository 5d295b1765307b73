// The progress bar, and the list command.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/Progress.h"

namespace {

using moxpreview::ProgressBar;

TEST(ProgressBar, RedrawsItsLineWhenThePercentMovesAndEndsIt)
{
    std::ostringstream out;
    {
        ProgressBar bar(out, "marble", true);
        const auto progress = bar.Function();
        ASSERT_TRUE(progress);
        progress(0, 4);
        progress(0, 4); // no change, no redraw
        progress(2, 4);
        progress(4, 4);
    }
    const std::string empty(40, ' '), half = std::string(20, '#') + std::string(20, ' ');
    EXPECT_EQ(out.str(), "\rmarble [" + empty + "] 0%" + "\rmarble [" + half + "] 50%" +
                             "\rmarble [" + std::string(40, '#') + "] 100%\n");
}

TEST(ProgressBar, DisabledDrawsNothing)
{
    std::ostringstream out;
    {
        ProgressBar bar(out, "marble", false);
        EXPECT_FALSE(bar.Function());
    }
    EXPECT_EQ(out.str(), "");
}

TEST(List, NamesEveryTextureAndShippedPreset)
{
    const auto r = tool_testing::RunTool({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& t : moxpreview::Textures())
        EXPECT_NE(r.out.find("\n  " + t.name + "\n"), std::string::npos) << t.name;
    EXPECT_NE(r.out.find("\n  WhiteMarble (marble)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  BrickWall (chessboard)\n"), std::string::npos) << r.out;
}

} // namespace
