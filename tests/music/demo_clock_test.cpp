#include <gtest/gtest.h>

#include <algorithm>

#include "music/demo_clock.h"

namespace {

struct StepCase {
    const char* name;
    uint32_t nowMs;  // the step before was at 5000 ms with the clock at 1000 in pass 0
    MusicPosition position;
    double clockMs;
};

class DemoClockSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(DemoClockSteps, FollowsSlewsWaitsOrJumps) {
    DemoClock clock{true, 1000.0, 5000, 0};
    stepDemoClock(clock, GetParam().position, GetParam().nowMs);
    EXPECT_DOUBLE_EQ(clock.ms, GetParam().clockMs);
    EXPECT_EQ(clock.timerMs, GetParam().nowMs);
}

INSTANTIATE_TEST_SUITE_P(
    Music, DemoClockSteps,
    ::testing::Values(StepCase{"MovingWithTheTimer", 5100, {1100, 0}, 1100},
                      // 50 ms ahead: a tenth of the 100 ms passed is gained, not the whole gap.
                      StepCase{"AheadSlews", 5100, {1150, 0}, 1110},
                      StepCase{"FarAheadJumps", 5100, {1300.5, 0}, 1300.5},
                      // Behind what the timer predicts, yet past the clock: the clock goes only that far.
                      StepCase{"BehindFollows", 5100, {1050, 0}, 1050},
                      // Behind the clock itself (a stall, a latency that grew): it waits.
                      StepCase{"BehindTheClockWaits", 5100, {900, 0}, 1000},
                      StepCase{"ANewPassFallsBack", 5100, {20, 1}, 20},
                      StepCase{"ATimerReadEarlierCountsNoTime", 4990, {1100, 0}, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DemoClock, AClockNotStartedTakesThePositionAsItIs) {
    DemoClock clock;
    stepDemoClock(clock, {0.0, 3}, 7000);
    EXPECT_TRUE(clock.started);
    EXPECT_EQ(clock.ms, 0.0);
    EXPECT_EQ(clock.pass, 3u);
    stepDemoClock(clock, {0.0, 3}, 7100);
    EXPECT_EQ(clock.ms, 0.0) << "nothing heard yet: the clock waits at 0";
}

// A waking sink's last report of its count-down leaves the heard position 20 ms behind for a few
// answers: in the first half second heard the clock follows the position's leap at once, later it
// slews as anywhere else.
TEST(DemoClock, AFreshClockTakesALeapAheadAtOnceAndSlewsOnceSettled) {
    DemoClock clock;
    stepDemoClock(clock, {0.0, 0}, 1000);
    stepDemoClock(clock, {16.0, 0}, 1016);
    stepDemoClock(clock, {52.0, 0}, 1032);
    EXPECT_DOUBLE_EQ(clock.ms, 52.0);
    startDemoClock(clock, 4000.0, 2000, 0);  // a seek: the output starts afresh there too
    stepDemoClock(clock, {4036.0, 0}, 2016);
    EXPECT_DOUBLE_EQ(clock.ms, 4036.0);
    stepDemoClock(clock, {4600.0, 0}, 2580);
    stepDemoClock(clock, {4636.0, 0}, 2596);
    EXPECT_DOUBLE_EQ(clock.ms, 4600.0 + 16.0 * 1.1) << "settled: a tenth of the time passed is gained";
}

TEST(DemoClock, CountsAcrossTheTimerWrap) {
    DemoClock clock{true, 1000.0, 0xFFFFFFF0u, 0};
    stepDemoClock(clock, {1100, 0}, 0x54u);  // 100 ms later
    EXPECT_DOUBLE_EQ(clock.ms, 1100);
}

// A frame every 16 ms against a position that stalls for half a second, falls back by 60 ms once
// (the server reports more latency) and then moves on: the clock never runs backwards, moves on
// only while behind the position, and takes up each time without a jump.
TEST(DemoClock, StallsAndSetbacksHoldTheClockAndNeverStepItBack) {
    DemoClock clock;
    double position = 0.0;
    double previous = 0.0;
    for (uint32_t now = 10000; now < 14000; now += 16) {
        bool stalled = now >= 11000 && now < 11500;
        if (!stalled) position += 16;
        if (now == 12000) position -= 60;
        stepDemoClock(clock, {position, 0}, now);
        EXPECT_GE(clock.ms, previous) << now;
        EXPECT_LE(clock.ms, std::max(previous, position)) << "ahead of the position at " << now;
        EXPECT_LE(clock.ms - previous, 16 * 1.1 + 1e-9) << "a jump at " << now;
        previous = clock.ms;
    }
    EXPECT_DOUBLE_EQ(clock.ms, position) << "caught up by the end";
}

}  // namespace
