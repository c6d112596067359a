// The thirteen parts on the real timeline: the part-time chain that each load step continues, the
// two frames of a part boundary, a load so late that its part shows a single frame, and the demo's
// end right after the last part's last frame.
#include <string>

#include "parts/common.h"
#include "runtime/runtime.h"
#include "tests/parts/part_fixture.h"
#include "tests/support/fatal.h"

namespace {

using Timeline = PartTest;

// demoTime thresholds of parts 1 to 13, and the part starts of parts 2 to 13 when every last frame
// lies exactly on its threshold.
const float thresholds[13] = {210, 335, 395, 534, 658, 770, 960, 1127, 1307, 1498, 1758, 1925, 2269};
const float nominalStarts[13] = {0, 210, 125, 270, 264, 394, 376, 584, 543, 764, 734, 1024, 901};

TEST_F(Timeline, EachPartStartsFromThePartTimeOfThePreviousPartsLastFrame) {
    writeLibrary(playableScene(8, 2));
    CatchFatal catching;
    setDemoTime(0);
    timelineStep();
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(framesPresented(), 1);

    // Every last frame 1 ms (0.01) past its threshold: the overshoot enters every second part start.
    const float overshoot = 0.01f;
    for (int part = 1; part <= 12; ++part) {
        float threshold = thresholds[part - 1];
        setDemoTime(threshold);
        timelineStep();
        EXPECT_EQ(stepIndex, 2 * part - 1) << "a frame on the threshold does not end part " << part;

        int before = framesPresented();
        setDemoTime(threshold + overshoot);
        timelineStep();
        // The old part's last frame and the new part's first, in one call.
        EXPECT_EQ(framesPresented() - before, 2) << part;
        EXPECT_EQ(stepIndex, 2 * part + 1);
        float expectedStart = nominalStarts[part] + (part % 2 == 1 ? overshoot : 0.0f);
        EXPECT_NEAR(partStart, expectedStart, 2e-3) << "part " << part + 1;
        EXPECT_NEAR(partTime, threshold + overshoot - expectedStart, 2e-3) << "part " << part + 1;
        EXPECT_EQ(eventStart1, 0.0f);
        EXPECT_EQ(eventStart2, 0.0f);
    }

    setDemoTime(2269);
    timelineStep();
    EXPECT_EQ(stepIndex, 25);
    int before = framesPresented();
    setDemoTime(2269.01);
    testing::internal::CaptureStdout();
    FatalExit end = expectFatal([] { timelineStep(); });
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(framesPresented() - before, 1) << "the last frame is presented before the demo ends";
    EXPECT_EQ(printed.rfind("fps: ", 0), 0u) << printed;
    EXPECT_EQ(frameCount, framesPresented());
    EXPECT_TRUE(plasmaGrid == nullptr) << "the exit step frees the plasma buffer";
}

TEST_F(Timeline, APartLoadedAfterItsEndShowsExactlyOneFrame) {
    writeLibrary(playableScene(8, 2));
    setDemoTime(0);
    timelineStep();
    setDemoTime(210.01);
    timelineStep();
    ASSERT_EQ(stepIndex, 3);

    // Part 2 ends at 40 s; part 3 (due to end at 39.5 s) is loaded and drawn once, and part 4
    // follows in the same call.
    int before = framesPresented();
    setDemoTime(400);
    timelineStep();
    EXPECT_EQ(framesPresented() - before, 3);
    EXPECT_EQ(stepIndex, 7);
}

}  // namespace
