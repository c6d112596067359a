// The channels and decoders driven straight through audioRender, with no output device: every
// frame is accounted for, so loops and levels can be checked to the sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "sound/audio.h"
#include "sound/level.h"
#include "tests/support/music_files.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

int wraps = 0;
void countWrap(uint32_t, uint32_t, uint32_t) { ++wraps; }

uint32_t leftOf(uint32_t level) { return level & 0xFFFF; }
uint32_t rightOf(uint32_t level) { return level >> 16; }

class AudioChannels : public ::testing::Test {
protected:
    void SetUp() override { wraps = 0; }
    void TearDown() override { audioFree(); }

    // Renders `frames` frames in pieces of `piece`, as an output device of that buffer size would.
    std::vector<int16_t> render(size_t frames, size_t piece = 441) {
        std::vector<int16_t> out(frames * 2);
        for (size_t done = 0; done < frames; done += piece)
            audioRender(out.data() + 2 * done, std::min(piece, frames - done));
        return out;
    }

    // Frames rendered until the first wrap, one small piece at a time.
    size_t framesToFirstWrap(size_t limit) {
        size_t frames = 0;
        int16_t piece[2 * 64];
        while (wraps == 0 && frames < limit) {
            audioRender(piece, 64);
            frames += 64;
        }
        return frames;
    }

    ScratchDir dir;
};

TEST_F(AudioChannels, StreamLoopsGaplesslyFromItsLastSampleToItsFirst) {
    std::string path = dir.file("tone.mp3");
    ASSERT_TRUE(makeToneMp3(path, {0.25, 0.05, 0.5, 0.25, 44100, 2}));
    AudioChannel channel = audioOpenStream(path.c_str());
    ASSERT_NE(channel, 0u);
    audioSetEndSync(channel, countWrap);
    audioPlay(channel);

    const size_t fileFrames = 13230;  // 0.3 s at 44100 Hz, encoder delay and padding removed
    std::vector<int16_t> firstPass = render(fileFrames, 1000);
    EXPECT_EQ(wraps, 0);
    std::vector<int16_t> secondStart = render(1000, 1000);
    EXPECT_EQ(wraps, 1);
    EXPECT_TRUE(std::equal(secondStart.begin(), secondStart.end(), firstPass.begin()))
        << "the second pass does not start with the file's first samples";

    render(2 * fileFrames - 1000);
    EXPECT_EQ(wraps, 2);
    render(1);
    EXPECT_EQ(wraps, 3);
}

struct StreamFormat {
    int sampleRate;
    int channels;
};

class StreamFormats : public AudioChannels, public ::testing::WithParamInterface<StreamFormat> {};

TEST_P(StreamFormats, AreDecodedTo44100HzStereo) {
    std::string path = dir.file("tone.mp3");
    StreamFormat format = GetParam();
    ASSERT_TRUE(makeToneMp3(path, {0.3, 0.0, 0.5, 0.5, format.sampleRate, format.channels}));
    AudioChannel channel = audioOpenStream(path.c_str());
    ASSERT_NE(channel, 0u);
    audioSetEndSync(channel, countWrap);
    audioPlay(channel);

    std::vector<int16_t> tone = render(4410);
    if (format.channels == 1) {
        for (size_t i = 0; i < 4410; ++i) ASSERT_EQ(tone[2 * i], tone[2 * i + 1]) << "frame " << i;
    }
    // Played at the right speed: 0.3 s of file is 0.3 s of output, give or take a resampler's frame.
    EXPECT_NEAR(double(4410 + framesToFirstWrap(44100)), 13230.0, 13230.0 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Mp3, StreamFormats,
                         ::testing::Values(StreamFormat{44100, 2}, StreamFormat{48000, 1}, StreamFormat{22050, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.sampleRate) + (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST_F(AudioChannels, LevelIsThePeakOfTheLast20MillisecondsPerChannel) {
    std::string path = dir.file("tone.mp3");
    ASSERT_TRUE(makeToneMp3(path, {0.25, 0.25, 0.5, 0.25, 44100, 2}));
    AudioChannel channel = audioOpenStream(path.c_str());
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(audioLevel(channel), 0u) << "a channel that has not played yet";
    audioPlay(channel);

    const size_t toneFrames = 11025;
    render(4410, 300);
    EXPECT_NEAR(leftOf(audioLevel(channel)), 64, 3);  // half of full scale
    EXPECT_NEAR(rightOf(audioLevel(channel)), 32, 2);
    // 10 ms into the silence the tone is still within the window...
    render(toneFrames - 4410 + levelWindowFrames / 2, 300);
    EXPECT_NEAR(leftOf(audioLevel(channel)), 64, 3);
    // ...and once the window holds nothing but silence (with a margin for the encoder's ringing),
    // the level is down to nothing.
    render(levelWindowFrames, 300);
    EXPECT_LE(leftOf(audioLevel(channel)), 1u);
    EXPECT_LE(rightOf(audioLevel(channel)), 1u);
}

TEST_F(AudioChannels, ModuleLoopsByItselfAndReportsEveryWrap) {
    std::string path = dir.file("tiny.mod");
    writeTinyModule(path);
    ASSERT_EQ(audioOpenStream(path.c_str()), 0u) << "the MP3 decoder took a tracker module";
    AudioChannel channel = audioOpenModule(path.c_str());
    ASSERT_NE(channel, 0u);
    audioSetEndSync(channel, countWrap);
    audioPlay(channel);

    render(4410);  // 0.1 s: the square wave, panned to the left
    EXPECT_GT(leftOf(audioLevel(channel)), 16u);
    EXPECT_GT(leftOf(audioLevel(channel)), 2 * rightOf(audioLevel(channel)));
    render(size_t(0.28 * 44100) - 4410);  // 0.12 s after the note's volume went to 0
    EXPECT_EQ(leftOf(audioLevel(channel)), 0u);
    EXPECT_EQ(wraps, 0);

    const double songFrames = tinyModuleSeconds * 44100;
    size_t firstWrap = size_t(0.28 * 44100) + framesToFirstWrap(44100);
    EXPECT_NEAR(double(firstWrap), songFrames, 64.0);
    render(size_t(2 * songFrames));
    EXPECT_EQ(wraps, 3);
    EXPECT_GT(leftOf(audioLevel(channel)), 0u) << "the second pass plays the note again";
}

TEST_F(AudioChannels, DecodersRefuseFilesTheyDoNotPlay) {
    std::ofstream(dir.file("notes.txt")) << "not music at all, just a line of text\n";
    std::string mp3 = dir.file("tone.mp3");
    ASSERT_TRUE(makeToneMp3(mp3, {}));
    EXPECT_EQ(audioOpenStream(dir.file("missing.mp3").c_str()), 0u);
    EXPECT_EQ(audioOpenModule(dir.file("missing.mp3").c_str()), 0u);
    EXPECT_EQ(audioOpenStream(dir.file("notes.txt").c_str()), 0u);
    EXPECT_EQ(audioOpenModule(dir.file("notes.txt").c_str()), 0u);
    EXPECT_EQ(audioOpenModule(mp3.c_str()), 0u);
}

TEST_F(AudioChannels, NothingPlayingRendersSilence) {
    std::vector<int16_t> out(2 * 512, 1234);
    audioRender(out.data(), 512);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), long(out.size()));
    EXPECT_EQ(audioLevel(1), 0u);
}

}  // namespace
