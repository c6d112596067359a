/*
 * Checks that a fatal report hands its code, caption and text unchanged to the replaceable exit
 * step.
 */
#include "platform/platform.h"
#include "tests/support/fatal.h"

TEST(FatalReport, EndsThroughTheReplaceableExitStepWithCaptionTextAndCode) {
    FatalExit report = expectFatal([] { fatalReport("SOME CAPTION", "what went wrong", 7); });
    EXPECT_EQ(report.code, 7);
    EXPECT_EQ(report.caption, "SOME CAPTION");
    EXPECT_EQ(report.text, "what went wrong");
}
