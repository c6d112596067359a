// The timeline's dispatch, with demo parts that keep a log and a clock the test sets. The parts
// behave as the sequencer expects of real ones: a draw step samples the clock, ends its part past
// the part's threshold, counts and presents its frame; a load step samples the clock at its end.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "demo/demo.h"
#include "music/music.h"
#include "parts/numbered_parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "tests/support/fatal.h"
#include "tests/support/output.h"

extern const PartTable fakePartTable;

namespace {

uint32_t nowMs = 0;
uint32_t testClock() { return nowMs; }

std::string steps;  // "L2 D1 ..." in the order they ran
int framesShown = 0;
std::function<void(int part)> duringLoad;
bool plasmaFreed = false;

void showFrame() { ++framesShown; }

void note(char kind, int part) { steps += (steps.empty() ? "" : " ") + std::string(1, kind) + std::to_string(part); }

void fakeLoad(int part) {
    note('L', part);
    if (duringLoad) duringLoad(part);
    sampleSync();
}

void fakeDraw(int part) {
    note('D', part);
    sampleSync();
    if (demoTime > demoPartEndTenths[part - 1]) ++stepIndex;
    ++frameCount;
    presentFrame();
}

// demoTime (tenths of a second) as the clock is set here: the music started at 0 ms.
void setDemoTime(float tenths) { nowMs = uint32_t(tenths * 100.0f + 0.5f); }

class Timeline : public ::testing::Test {
protected:
    void SetUp() override {
        installParts(fakePartTable);
        setMillisecondClock(testClock);
        setFramePresenter(showFrame);
        nowMs = 0;
        startMusic();  // the clock starts at 0
        stepIndex = 0;
        frameCount = 0;
        frameRateStart = 0;
        fullScreen = 0;
        steps.clear();
        framesShown = 0;
        duringLoad = nullptr;
        plasmaFreed = false;
    }
    void TearDown() override {
        setMillisecondClock(nullptr);
        setFramePresenter(nullptr);
        freeMusic();
    }

    // One call of the timeline; returns the steps it ran.
    std::string call() {
        steps.clear();
        framesShown = 0;
        timelineStep();
        return steps;
    }

    // One call that must end in the exit step: its exit code, standard output and steps.
    struct Ending {
        int code;
        std::string out;
        std::string steps;
    };
    Ending callToTheEnd() {
        steps.clear();
        framesShown = 0;
        testing::internal::CaptureStdout();
        FatalExit exit = expectFatal([] { timelineStep(); });
        return {exit.code, testing::internal::GetCapturedStdout(), steps};
    }

    // Runs part 1 up to the given step index, as the real run would get there.
    void playUpTo(int32_t step) {
        call();
        while (stepIndex < step) {
            setDemoTime(demoPartEndTenths[stepIndex / 2] + 0.1f);
            call();
        }
        ASSERT_EQ(stepIndex, step);
    }
};

TEST_F(Timeline, FirstCallLoadsPartOneAndShowsItsFirstFrame) {
    EXPECT_EQ(call(), "L1 D1");
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(framesShown, 1);
    EXPECT_EQ(call(), "D1");
}

TEST_F(Timeline, EveryBoundaryShowsTheLastFrameOfOnePartAndTheFirstOfTheNext) {
    call();
    for (int part = 1; part < 13; ++part) {
        SCOPED_TRACE("part " + std::to_string(part));
        setDemoTime(demoPartEndTenths[part - 1]);  // equal is not past
        EXPECT_EQ(call(), "D" + std::to_string(part));
        setDemoTime(demoPartEndTenths[part - 1] + 0.01f);
        std::string next = std::to_string(part + 1);
        EXPECT_EQ(call(), "D" + std::to_string(part) + " L" + next + " D" + next);
        EXPECT_EQ(framesShown, 2);
        EXPECT_EQ(stepIndex, 2 * part + 1);
    }
}

TEST_F(Timeline, APartWhoseLoadEndsPastItsThresholdStillShowsOneFrame) {
    playUpTo(3);  // part 2 is being drawn
    duringLoad = [](int part) {
        if (part == 3) setDemoTime(400.0f);  // part 3 ends at 395
    };
    setDemoTime(336.0f);
    EXPECT_EQ(call(), "D2 L3 D3 L4 D4");
    EXPECT_EQ(framesShown, 3);
    EXPECT_EQ(stepIndex, 7);
}

TEST_F(Timeline, MusicRestartDuringAPartKeepsItGoingUntilItsThresholdComesAgain) {
    playUpTo(5);  // part 3, which ends at 395
    setDemoTime(390.0f);
    call();
    onMusicEnd(0, 0, 0);  // the music starts over: demoTime falls back to 0
    nowMs += 1000;
    EXPECT_EQ(call(), "D3");
    EXPECT_FLOAT_EQ(demoTime, 10.0f);
    EXPECT_EQ(stepIndex, 5);
}

TEST_F(Timeline, EscapeDuringALoadTakesEffectAfterThatCallsFirstFrame) {
    call();
    bool escapePending = false;
    // GLUT delivers the key between calls; the load only sees it arrive.
    duringLoad = [&](int) { escapePending = true; };
    setDemoTime(211.0f);
    EXPECT_EQ(call(), "D1 L2 D2");
    ASSERT_TRUE(escapePending);
    onKey(27, 0, 0);
    Ending ending = callToTheEnd();
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.steps, "") << "no part runs once the end was asked for";
}

TEST_F(Timeline, LastFrameAndTheExitHappenInTheSameCall) {
    playUpTo(25);
    setDemoTime(2269.1f);
    Ending ending = callToTheEnd();
    EXPECT_EQ(ending.steps, "D13");
    EXPECT_EQ(framesShown, 1) << "the last frame is presented before the exit";
    EXPECT_EQ(ending.code, 0);
    EXPECT_GE(fpsOf(ending.out), 0.0) << ending.out;
}

TEST_F(Timeline, StepTwentySixOnlyRunsTheExitStep) {
    playUpTo(7);
    onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(stepIndex, 26);
    Ending ending = callToTheEnd();
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.steps, "");
    EXPECT_TRUE(plasmaFreed);
}

TEST_F(Timeline, FrameRateLineReportsFramesPerSecondSinceStartFrameRate) {
    call();  // loadPart1 starts the frame-rate clock
    frameRateStart -= 1000;  // as if part 1 had been loaded a second ago
    frameCount = 50;
    stepIndex = 26;
    Ending ending = callToTheEnd();
    EXPECT_NEAR(fpsOf(ending.out), 50.0, 1.0) << ending.out;
}

TEST_F(Timeline, TheFrameProductIsA32BitInteger) {
    startFrameRate();
    frameRateStart -= 1000;
    frameCount = 3000000;  // times 1000 wraps past 2^31
    EXPECT_NEAR(frameRate(), (3000000000.0 - 4294967296.0) / 1000.0, 13000.0);
}

TEST_F(Timeline, EndingBeforePartOneLoadedReportsZeroFramesPerSecond) {
    EXPECT_EQ(frameRate(), 0.0);
    stepIndex = 26;
    Ending ending = callToTheEnd();
    EXPECT_EQ(ending.out, "fps: 0.00\n");
    EXPECT_EQ(ending.steps, "");
}

struct KeyCase {
    unsigned char key;
    bool ends;
};

TEST_F(Timeline, OnlyEscapeAndAMousePressAskForTheEnd) {
    for (KeyCase key : {KeyCase{27, true}, KeyCase{'R', false}, KeyCase{'q', false}, KeyCase{' ', false}}) {
        stepIndex = 5;
        onKey(key.key, 0, 0);
        EXPECT_EQ(stepIndex, key.ends ? 26 : 5) << "key " << int(key.key);
    }
    for (int button : {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON}) {
        stepIndex = 5;
        onMouse(button, GLUT_UP, 0, 0);
        EXPECT_EQ(stepIndex, 5) << "a release of button " << button;
        onMouse(button, GLUT_DOWN, 0, 0);
        EXPECT_EQ(stepIndex, 26) << "a press of button " << button;
    }
}

TEST_F(Timeline, KeyRPrintsTheDemoTimeAndChangesNothing) {
    stepIndex = 5;
    setDemoTime(123.45f);
    sampleSync();
    testing::internal::CaptureStdout();
    onKey('r', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "123.449997\n");  // the float nearest 123.45
    EXPECT_EQ(stepIndex, 5);
}

}  // namespace

const PartTable fakePartTable = numberedPartTable<fakeLoad, fakeDraw>([] { plasmaFreed = true; });
