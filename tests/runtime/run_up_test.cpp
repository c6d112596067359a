// The run-up with the real demo, the library and music the build generates: the frames after a
// run-up are, byte for byte, those of a run that drew every frame from the start, on a span
// across a part boundary (where one step draws two frames) and on one late in the demo.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <fstream>
#include <string>
#include <vector>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "runtime/offscreen_run.h"
#include "runtime/run_up.h"
#include "runtime/runtime.h"
#include "tests/support/scratch.h"

namespace {

struct Recorded {
    std::vector<int64_t> frames;  // the frames the hook saw
    std::vector<size_t> hashes;   // and their pictures
    std::vector<int64_t> audioFrames;
    std::vector<float> demoTimes;
};

Recorded recorded;
int64_t keepFrom = 0;  // frames before this are not recorded (the full run draws them all)
constexpr int width = 64;
constexpr int height = 48;

void recordFrame(void*, int64_t frame) {
    if (frame < keepFrom) return;
    std::string rgb(size_t(width) * height * 3, '\0');
    readFrameRgb(width, height, reinterpret_cast<uint8_t*>(&rgb[0]));
    recorded.frames.push_back(frame);
    recorded.hashes.push_back(std::hash<std::string>{}(rgb));
    recorded.demoTimes.push_back(demoTime);
}

void recordAudio(void*, int64_t frame, const int16_t*, size_t) {
    if (frame >= keepFrom) recorded.audioFrames.push_back(frame);
}

// What the parts keep between frames starts as at program start, so that two runs in one process
// begin alike.
void resetDemoState() {
    partStart = partTime = eventStart1 = eventStart2 = 0.0f;
    revealIndex = 3;
    beatArmed = 1;
    demoTime = 0.0f;
    levelLeft = levelRight = 0;
}

struct Span {
    const char* what;
    FrameRate rate;
    int64_t fromMs;
    int64_t frames;  // recorded from the first frame that starts at or after fromMs
};

class RunUp : public ::testing::TestWithParam<Span> {
protected:
    void SetUp() override {
        for (const char* name : {"3d", "tidemoss.mp3"})
            ASSERT_TRUE(std::ifstream(std::string(QUARZEL_BUILD_DIR) + "/" + name).good()) << name << " is not built";
    }

    // Plays from the start until `endFrame` frames have been shown; with `runUp` the frames before
    // the span go through the run-up.
    Recorded play(const Span& span, bool runUp) {
        EnterDir here(QUARZEL_BUILD_DIR);
        installParts(demoPartTable);
        resetDemoState();
        recorded = Recorded{};
        keepFrom = firstFrameFrom(span.rate, span.fromMs);
        OffscreenRun run;
        run.rate = span.rate;
        run.width = width;
        run.height = height;
        run.onFrame = recordFrame;
        run.onAudio = recordAudio;
        EXPECT_TRUE(beginOffscreenRun(run));
        if (runUp) {
            runUpTo(span.fromMs);
            // One frame more when the run-up's last step drew the first frame after it as well.
            EXPECT_GE(offscreenFramesShown(), keepFrom);
            EXPECT_LE(offscreenFramesShown(), keepFrom + 1);
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[2], width);
            EXPECT_EQ(viewport[3], height);
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            EXPECT_TRUE(recorded.frames.empty() || recorded.frames.front() == keepFrom)
                << "the hook saw a run-up frame";
        }
        while (offscreenFramesShown() < keepFrom + span.frames) timelineStep();
        endOffscreenRun();
        return recorded;
    }
};

TEST_P(RunUp, FramesAfterItAreThoseOfAFullRun) {
    const Span& span = GetParam();
    Recorded full = play(span, false);
    Recorded after = play(span, true);
    ASSERT_EQ(full.frames.size(), size_t(span.frames));
    ASSERT_EQ(after.frames, full.frames);
    EXPECT_EQ(after.audioFrames, full.audioFrames);
    EXPECT_EQ(after.demoTimes, full.demoTimes);
    for (size_t k = 0; k < full.hashes.size(); ++k)
        EXPECT_EQ(after.hashes[k], full.hashes[k]) << "frame " << full.frames[k];
    // The span shows the demo, not a cleared screen: its pictures differ from one another.
    EXPECT_NE(full.hashes.front(), full.hashes.back());
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RunUp,
    ::testing::Values(
        // Part 1 ends at 21 s, with frame 421 (21.05 s) at 20 fps; the step that draws it draws
        // part 2's first frame as well, the first after this run-up.
        Span{"PartBoundary", {20, 1}, 21100, 20},
        // Deep into the demo at a low rate: the state of nine parts carried to part 10.
        Span{"PartTen", {10, 1}, 140000, 10}),
    [](const ::testing::TestParamInfo<Span>& info) { return std::string(info.param.what); });

}  // namespace
