// The offscreen run with the painted parts: frames start at exact virtual times across part
// boundaries, load steps take no time, and the music (a tone made here) is pulled in step with
// the clock, so that the levels and the clock's restart at the track's end follow the virtual time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "music/music.h"
#include "platform/platform.h"
#include "runtime/offscreen_run.h"
#include "runtime/runtime.h"
#include "sound/level.h"
#include "tests/capture/painted_parts.h"
#include "tests/support/fatal.h"
#include "tests/support/music_files.h"
#include "tests/support/scratch.h"
#include "tools/levels/levels.h"

using tidemoss::DecodedAudio;
using tidemoss::decodeMp3;

namespace {

class OffscreenRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPaintedParts();
        // A quarter second of tone, a quarter of silence: the track wraps every half second.
        ASSERT_TRUE(makeToneMp3(scratch.file("tidemoss.mp3"), {0.25, 0.25, 0.5, 0.25, 44100, 2}));
        ASSERT_EQ(decodeMp3(scratch.file("tidemoss.mp3"), decoded), "");
    }
    void TearDown() override { resetPaintedParts(); }

    // Runs the timeline until `frames` frames have been drawn.
    void run(FrameRate rate, size_t frames) {
        EnterDir here(scratch.path);
        OffscreenRun settings;
        settings.rate = rate;
        settings.width = 64;
        settings.height = 48;
        ASSERT_TRUE(beginOffscreenRun(settings));
        while (paintedFrames.size() < frames) timelineStep();
        endOffscreenRun();
    }

    // The packed level of the 20 ms before sample `position` of the music played looped.
    uint32_t loopedLevelBefore(int64_t position) const {
        int64_t length = int64_t(decoded.frames());
        int64_t begin = std::max<int64_t>(0, position - levelWindowFrames);
        uint32_t left = 0;
        uint32_t right = 0;
        for (int64_t i = begin; i < position; ++i) {
            int64_t at = i % length;
            left = std::max(left, levelOfSample(decoded.samples[2 * at]));
            right = std::max(right, levelOfSample(decoded.samples[2 * at + 1]));
        }
        return packLevels(left, right);
    }

    ScratchDir scratch;
    DecodedAudio decoded;
};

TEST_F(OffscreenRunTest, FramesStartAtExactTimesAndLoadsTakeNone) {
    // The demo's own music: the tone would restart the clock before the first part ends.
    std::remove(scratch.file("tidemoss.mp3").c_str());
    ASSERT_EQ(symlink(QUARZEL_BUILD_DIR "/tidemoss.mp3", scratch.file("tidemoss.mp3").c_str()), 0);
    FrameRate ntsc{60000, 1001};
    // Past the ends of parts 1 and 2 (21 and 33.5 s), where one call draws two frames.
    run(ntsc, 2100);
    for (size_t n = 0; n < paintedFrames.size(); ++n)
        ASSERT_EQ(paintedFrames[n].ms, frameStartMs(ntsc, int64_t(n))) << "frame " << n;
    ASSERT_GE(paintedLoads.size(), 3u);
    for (const PaintedLoad& load : paintedLoads) {
        // A load sees the time of the frame after it: loading takes no time.
        ASSERT_LT(load.framesBefore, paintedFrames.size());
        EXPECT_EQ(load.ms, frameStartMs(ntsc, int64_t(load.framesBefore))) << "part " << load.part;
        EXPECT_EQ(paintedFrames[load.framesBefore].part, load.part);
    }
    // Part 2's first frame is the first one past part 1's end at 21 s, part 3's past 33.5 s.
    EXPECT_EQ(paintedLoads[1].framesBefore, size_t(firstFrameFrom(ntsc, 21001) + 1));
    EXPECT_EQ(paintedLoads[2].framesBefore, size_t(firstFrameFrom(ntsc, 33501) + 1));
}

TEST_F(OffscreenRunTest, LevelsAndTheMusicClockFollowTheVirtualTime) {
    ASSERT_EQ(decoded.frames(), 22050u) << "the tone is not half a second long once decoded";
    // At an odd rate the wraps at 0.5 and 1.5 s fall inside frames, not on their starts.
    FrameRate rate{99, 1};
    run(rate, 230);  // 2.3 s: four wraps of the music
    int64_t length = int64_t(decoded.frames());
    for (size_t n = 0; n < paintedFrames.size(); ++n) {
        const PaintedFrame& frame = paintedFrames[n];
        int64_t position = frameStartSample(rate, int64_t(n));
        uint32_t expected = loopedLevelBefore(position);
        ASSERT_EQ(frame.levelLeft, int32_t(expected & 0xFFFF)) << "frame " << n;
        ASSERT_EQ(frame.levelRight, int32_t(expected >> 16)) << "frame " << n;
        // The clock restarted when the track ended: at the last wrap before this frame's start.
        int64_t wraps = (position - 1) / length;
        uint32_t restartMs = position > 0 ? uint32_t(msOfSample(wraps * length)) : 0;
        float expectedTime = float(int32_t(frame.ms - restartMs) * 0.01);
        ASSERT_EQ(frame.demoTime, expectedTime) << "frame " << n;
    }
    // The signal itself: tone at half and quarter scale, then silence, every half second.
    EXPECT_NEAR(paintedFrames[120].levelLeft, 64, 2);    // 1.212 s: 0.21 s into the third pass
    EXPECT_NEAR(paintedFrames[120].levelRight, 32, 2);
    EXPECT_LE(paintedFrames[145].levelLeft, 1);          // 1.465 s: in the silence
    EXPECT_FLOAT_EQ(paintedFrames[160].demoTime, 1.16f); // 1.616 s: 116 ms after the wrap at 1.5 s
}

TEST_F(OffscreenRunTest, AMusicFileNoDecoderTakesEndsAsInPlay) {
    EnterDir here(scratch.path);
    OffscreenRun settings;
    settings.width = 64;
    settings.height = 48;
    settings.musicFile = "missing.mp3";
    FatalExit report = expectFatal([&] { beginOffscreenRun(settings); });
    endOffscreenRun();
    EXPECT_EQ(report.code, 3);
    EXPECT_EQ(report.caption, "BASS ERROR");
    EXPECT_EQ(report.text, "Can't play the file: missing.mp3: No such file or directory");
}

}  // namespace
