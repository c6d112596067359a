// The display-mode switch on an Xvfb of the test's own, which is taught a 640 x 480 mode, so the
// screen the other window tests share never changes.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/fatal.h"
#include "tests/support/x11.h"

namespace {

class DisplayMode : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    }
    void TearDown() override { restoreDisplayMode(); }

    std::string screen() const {
        int width = 0;
        int height = 0;
        server.screenSize(width, height);
        return std::to_string(width) + "x" + std::to_string(height);
    }

    PrivateXServer server;
};

TEST_F(DisplayMode, SwitchesTo640x480AndPutsTheOldModeBack) {
    ASSERT_TRUE(server.offer640x480());
    DisplayVariable display(server.name);
    setDisplayMode(32);
    EXPECT_EQ(screen(), "640x480");
    restoreDisplayMode();
    EXPECT_EQ(screen(), "1024x768");
    restoreDisplayMode();  // once more: nothing left to restore
    EXPECT_EQ(screen(), "1024x768");
}

TEST_F(DisplayMode, StaysAsItIsWhenTheServerOffersNo640x480) {
    DisplayVariable display(server.name);
    setDisplayMode(32);
    EXPECT_EQ(screen(), "1024x768");
    restoreDisplayMode();
    EXPECT_EQ(screen(), "1024x768");
}

TEST_F(DisplayMode, AFatalReportPutsTheOldModeBack) {
    ASSERT_TRUE(server.offer640x480());
    DisplayVariable display(server.name);
    setDisplayMode(32);
    ASSERT_EQ(screen(), "640x480");
    FatalExit report = expectFatal([] { fatalReport("TORVEL LIBRARY ERROR", "no entry", 255); });
    EXPECT_EQ(report.code, 255);
    EXPECT_EQ(screen(), "1024x768");
}

// Without a display the switch neither ends the demo nor keeps anything it would later "restore":
// the next switch, once a display is there, is a switch of its own and is put back.
TEST(DisplayModeWithoutX, DoesNothingAndLeavesTheNextSwitchFree) {
    PrivateXServer server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    ASSERT_TRUE(server.offer640x480());
    CatchFatal catching;
    {
        DisplayVariable none("");
        EXPECT_NO_THROW(setDisplayMode(32));
        EXPECT_NO_THROW(restoreDisplayMode());
    }
    int width = 0;
    int height = 0;
    DisplayVariable display(server.name);
    setDisplayMode(32);
    server.screenSize(width, height);
    EXPECT_EQ(width, 640) << "a switch without X left the next one thinking it was done";
    restoreDisplayMode();
    server.screenSize(width, height);
    EXPECT_EQ(width, 1024);
}

}  // namespace
