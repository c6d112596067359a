#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "music/music.h"
#include "platform/platform.h"
#include "tests/support/fatal.h"
#include "tests/support/music_files.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

class MusicClock : public ::testing::Test {
protected:
    void SetUp() override { setMillisecondClock(fakeClock); }
    void TearDown() override {
        setMillisecondClock(nullptr);
        freeMusic();
    }
};

struct ClockCase {
    const char* name;
    uint32_t startMs;
    uint32_t nowMs;
    float demoTime;
};

class ClockCases : public MusicClock, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCases, DemoTimeCountsTenthsOfASecondSincePlaybackStarted) {
    fakeNow = GetParam().startMs;
    startMusic();
    fakeNow = GetParam().nowMs;
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, GetParam().demoTime);
}

INSTANTIATE_TEST_SUITE_P(
    Music, ClockCases,
    ::testing::Values(ClockCase{"AtTheStart", 5000, 5000, 0.0f}, ClockCase{"OneMillisecond", 5000, 5001, 0.01f},
                      ClockCase{"OneSecond", 5000, 6000, 10.0f},
                      ClockCase{"LastPartEnds", 5000, 5000 + 226900, 2269.0f},
                      // The timer wraps after 49.7 days; the difference stays right across it.
                      ClockCase{"AcrossTheTimerWrap", 0xFFFFFF38u, 800, 10.0f},
                      // The audio thread may restart the clock between the reading of the timer and
                      // that of the start: a start just ahead reads as 0, not 49 days.
                      ClockCase{"StartJustAhead", 5000, 4990, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicClock, DemoTimeMovesOnlyAtSampleSync) {
    demoTime = 0.0f;
    fakeNow = 1000;
    startMusic();
    fakeNow = 4000;
    EXPECT_EQ(demoTime, 0.0f) << "playback has begun, but nothing has sampled the clock yet";
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 30.0f);
}

TEST_F(MusicClock, RestartsWhenTheMusicWraps) {
    fakeNow = 1000;
    startMusic();
    fakeNow = 51000;
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 500.0f);
    onMusicEnd(0, 0, 0);
    fakeNow = 51500;
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 5.0f);
}

TEST_F(MusicClock, AHoldKeepsTheClockAndTheReleaseGoesOnWithoutAJump) {
    fakeNow = 1000;
    startMusic();
    fakeNow = 3000;
    holdMusic(true);
    holdMusic(true);  // a second hold must not take the clock again
    fakeNow = 9000;
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 20.0f);
    holdMusic(false);
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 20.0f) << "the held time is where the clock goes on from";
    fakeNow = 9500;
    sampleSync();
    EXPECT_FLOAT_EQ(demoTime, 25.0f);
}

// ---- Sound errors ---------------------------------------------------------------------------------

TEST(MusicErrors, AFileNeitherDecoderTakesEndsWithCode3) {
    ScratchDir dir;
    std::ofstream(dir.file("notes.txt")) << "plain text, neither MPEG audio nor a tracker module\n";
    const std::pair<std::string, std::string> cases[] = {
        {"missing.mp3", "No such file or directory"},
        {"notes.txt", "neither the MP3 nor the tracker-module decoder takes it"}};
    for (const auto& [name, cause] : cases) {
        std::string path = dir.file(name);
        FatalExit report = expectFatal([&] { initMusic(path.c_str()); });
        EXPECT_EQ(report.code, 3) << name;
        EXPECT_EQ(report.caption, "BASS ERROR") << name;
        // The demo's own words, then which file and why.
        EXPECT_EQ(report.text, "Can't play the file: " + path + ": " + cause) << name;
        EXPECT_EQ(musicStream, 0u);
        EXPECT_EQ(musicModule, 0u);
    }
}

TEST(MusicErrors, NoOutputDeviceEndsWithCode3) {
    std::string saved = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    FatalExit report = expectFatal([] { initMusic("tidemoss.mp3"); });
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_EQ(report.code, 3);
    EXPECT_EQ(report.caption, "BASS ERROR");
    // The demo's own words, then SDL's reason.
    EXPECT_EQ(report.text.rfind("Can't initialize device (SDL: ", 0), 0u) << report.text;
    EXPECT_NE(report.text.find("no-such-driver"), std::string::npos) << report.text;
}

// ---- Real playback on SDL's dummy device -------------------------------------------------------

struct Sample {
    double atMs;  // since startMusic
    float demoTime;
    int32_t left;
    int32_t right;
    uint32_t startMs;
};

// Samples the clock and the levels every 2 ms for `seconds`, as a fast frame loop would.
std::vector<Sample> playAndSample(double seconds) {
    std::vector<Sample> samples;
    auto begin = std::chrono::steady_clock::now();
    startMusic();
    for (;;) {
        double atMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (atMs > seconds * 1000) break;
        sampleSync();
        samples.push_back({atMs, demoTime, levelLeft, levelRight, musicStartMs.load()});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return samples;
}

// Samples taken while demoTime (tenths of a second) was within [from, to).
std::vector<Sample> within(const std::vector<Sample>& samples, float from, float to) {
    std::vector<Sample> picked;
    for (const Sample& sample : samples)
        if (sample.demoTime >= from && sample.demoTime < to) picked.push_back(sample);
    return picked;
}

int32_t maxLeft(const std::vector<Sample>& samples) {
    int32_t peak = 0;
    for (const Sample& sample : samples) peak = std::max(peak, sample.left);
    return peak;
}

int32_t maxRight(const std::vector<Sample>& samples) {
    int32_t peak = 0;
    for (const Sample& sample : samples) peak = std::max(peak, sample.right);
    return peak;
}

// The first sample after the first restart of the clock, or null. The restart is noted when the
// wrap is mixed, and the clock falls back when it is heard, an output latency later.
const Sample* firstAfterWrap(const std::vector<Sample>& samples) {
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].startMs != samples.front().startMs && samples[i].demoTime < samples[i - 1].demoTime)
            return &samples[i];
    return nullptr;
}

class MusicPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { freeMusic(); }
    ScratchDir dir;
};

TEST_F(MusicPlayback, StreamPlaysLoopedWithTheClockRestartingAtEachWrap) {
    // 0.25 s of tone (left at half of full scale, right at a quarter), then 0.25 s of silence.
    std::string path = dir.file("tidemoss.mp3");
    ASSERT_TRUE(makeToneMp3(path, {0.25, 0.25, 0.5, 0.25, 44100, 2}));
    initMusic(path.c_str());
    ASSERT_NE(musicStream, 0u);
    EXPECT_EQ(musicModule, 0u);

    std::vector<Sample> samples = playAndSample(1.2);
    const Sample* wrap = firstAfterWrap(samples);
    ASSERT_NE(wrap, nullptr) << "the clock never restarted";
    // The wrap is seen when the decoder reaches the end, up to a couple of output buffers before it
    // is heard; a busy machine may run the audio thread late.
    double wrapMs = double(wrap->startMs - samples.front().startMs);
    EXPECT_GT(wrapMs, 420.0);
    EXPECT_LT(wrapMs, 800.0);
    EXPECT_LT(wrap->demoTime, 1.5f) << "demoTime falls back to about 0 with the music";

    // Levels lead what is heard by at most two 23 ms buffers; the windows leave room for that.
    std::vector<Sample> tone = within(samples, 0.05f, 2.0f);
    std::vector<Sample> silence = within(samples, 3.2f, 4.2f);
    ASSERT_FALSE(tone.empty());
    ASSERT_FALSE(silence.empty());
    EXPECT_NEAR(maxLeft(tone), 64, 3);
    EXPECT_NEAR(maxRight(tone), 32, 2);
    EXPECT_LE(maxLeft(silence), 1);
    EXPECT_LE(maxRight(silence), 1);
}

TEST_F(MusicPlayback, AModulePlaysWhenTheStreamAttemptFails) {
    std::string path = dir.file("tidemoss.mp3");  // a module under the demo's own file name
    writeTinyModule(path);
    initMusic(path.c_str());
    EXPECT_EQ(musicStream, 0u);
    ASSERT_NE(musicModule, 0u);

    std::vector<Sample> samples = playAndSample(0.8);
    const Sample* wrap = firstAfterWrap(samples);
    ASSERT_NE(wrap, nullptr) << "the clock never restarted";
    double wrapMs = double(wrap->startMs - samples.front().startMs);
    EXPECT_GT(wrapMs, tinyModuleSeconds * 1000 - 80.0);
    EXPECT_LT(wrapMs, tinyModuleSeconds * 1000 + 300.0);
    EXPECT_LT(wrap->demoTime, 1.5f);

    std::vector<Sample> tone = within(samples, 0.05f, 1.2f);
    std::vector<Sample> silence = within(samples, 2.1f, 2.6f);
    ASSERT_FALSE(tone.empty());
    ASSERT_FALSE(silence.empty());
    EXPECT_GT(maxLeft(tone), 16);
    EXPECT_GT(maxLeft(tone), 2 * maxRight(tone)) << "the note is on a left channel";
    EXPECT_EQ(maxLeft(silence), 0);
}

}  // namespace
