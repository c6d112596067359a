#include <gtest/gtest.h>

#include "platform/auto_size.h"

namespace {

// Presents `frames` frames `intervalMs` apart and applies each step asked for, as the window
// does; `smallest` is the lowest step whose drawing is still smaller than the one above it.
struct Player {
    AutoSize size;
    uint32_t nowMs = 1000;
    int smallest = 20;

    void play(int frames, uint32_t intervalMs) {
        for (int i = 0; i < frames; ++i) {
            nowMs += intervalMs;
            size.step = autoStepAfterFrame(size, nowMs, size.step < smallest);
        }
    }
};

constexpr int halfSecond = 31;  // the run's first frame only starts the count

}  // namespace

TEST(AutoRenderSize, StepsDownWhileFramesAreLateAndHoldsWhereTheyKeepTime) {
    Player player;
    player.play(halfSecond, 16);
    EXPECT_EQ(player.size.step, 0) << "frames on time keep the picture's own size";
    player.play(30, 25);
    EXPECT_EQ(player.size.step, 1);
    player.play(30, 22);
    EXPECT_EQ(player.size.step, 2) << "a step that helped, still late: one more";
    player.play(30, 16);
    EXPECT_EQ(player.size.step, 2) << "on time: the size holds until its wait is over";
}

TEST(AutoRenderSize, AStepDownThatBuysNothingIsTakenBackAndBecomesTheFloor) {
    // Late frames whatever the size (a large screen's presentation): one step is tried, then the
    // size goes back up and stays, instead of falling to the smallest drawing.
    Player player;
    player.play(halfSecond, 30);
    EXPECT_EQ(player.size.step, 1);
    player.play(30, 30);
    EXPECT_EQ(player.size.step, 0);
    player.play(90, 30);
    EXPECT_EQ(player.size.step, 0);
}

TEST(AutoRenderSize, TriesTheStepUpAfterItsWaitAndWaitsTwiceAsLongWhenItFails) {
    Player player;
    player.play(halfSecond, 25);
    player.play(30, 22);
    ASSERT_EQ(player.size.step, 2);
    // Decisions fall at the end of each 30 frames, here every 480 ms: the ninth after the step
    // down is the first 4 s after it.
    player.play(240, 16);
    EXPECT_EQ(player.size.step, 2);
    player.play(30, 16);
    EXPECT_EQ(player.size.step, 1) << "a try of the step up";
    player.play(30, 25);
    EXPECT_EQ(player.size.step, 2) << "the try failed";
    EXPECT_EQ(player.size.waitMs, 8000u);
    player.play(480, 16);
    EXPECT_EQ(player.size.step, 2) << "7.7 s is no longer enough";
    player.play(30, 16);
    EXPECT_EQ(player.size.step, 1);
    player.play(30, 16);
    EXPECT_EQ(player.size.step, 1) << "a try that holds is kept";
    player.play(510, 16);
    EXPECT_EQ(player.size.step, 0) << "and the next one follows after the longer wait";
}

TEST(AutoRenderSize, StopsAtTheSmallestDrawingAndANewRunStartsItsCountAfresh) {
    Player player;
    player.smallest = 1;
    player.play(halfSecond, 40);
    player.play(30, 30);
    player.play(30, 20);
    EXPECT_EQ(player.size.step, 1) << "no smaller drawing below step 1";
    // After a seek the gap before the next frame tells nothing: it is not counted.
    player.size.lastPresentMs = 0;
    player.nowMs += 5000;
    player.play(1, 16);
    EXPECT_EQ(player.size.frames, 0);
}
