// The progress bar, and the list command.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/cli/Progress.h"

namespace {

using moxpreview::ProgressBar;

// A clock the test moves by hand.
struct FakeClock {
    // The clock starts away from zero, so the first redraw reads 0.0 s only if the bar subtracts
    // the time at which it was made.
    double now = 100.0;
    // The returned function holds a pointer to this object, so the clock must outlive the bar and
    // stay in place.
    moxpreview::Clock Function()
    {
        return [this] { return now; };
    }
};

TEST(ProgressBar, ShowsPercentElapsedAndRemainingTimeThenThePhases)
{
    std::ostringstream out;
    FakeClock clock;
    {
        ProgressBar bar(out, "marble", true, clock.Function());
        const auto progress = bar.Function();
        ASSERT_TRUE(progress);
        progress(0, 4);
        progress(0, 4); // nothing changed, no redraw
        clock.now += 1.0;
        progress(1, 4); // a quarter in 1 s: 3 s left
        clock.now += 1.0;
        progress(4, 4);
        bar.Phase("encoding png");
        clock.now += 0.5;
        bar.Phase("writing");
        // No call follows this step: the end of the block destroys the bar, which draws the last
        // line. 2.5 s + 70 s is 72.5 s, shown as 1 min 13 s.
        clock.now += 70.0;
    }
    const auto bar = [](std::size_t filled) {
        return "[" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] ";
    };
    // A redraw starts with a carriage return and is padded to the length of the text before it:
    // "100% 2.0 s" has 10 characters, so 11 blanks cover the 21 of "25% 1.0 s, 3.0 s left".
    EXPECT_EQ(out.str(), "\rmarble " + bar(0) + "0% 0.0 s" +                      //
                             "\rmarble " + bar(10) + "25% 1.0 s, 3.0 s left" +    //
                             "\rmarble " + bar(40) + "100% 2.0 s           " +    // blanks cover
                             "\rmarble " + bar(40) + "100% 2.0 s, encoding png" + //
                             "\rmarble " + bar(40) + "100% 2.5 s, writing     " + //
                             "\rmarble " + bar(40) + "100% 1 min 13 s    \n");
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
    // The newlines on both sides demand a whole line, so "vein" cannot be satisfied by the line of
    // "vein-alternate".
    for (const auto& t : moxpreview::Textures())
        EXPECT_NE(r.out.find("\n  " + t.name + "\n"), std::string::npos) << t.name;
    EXPECT_NE(r.out.find("\n  WhiteMarble (marble)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  BrickWall (chessboard)\n"), std::string::npos) << r.out;
}

} // namespace
