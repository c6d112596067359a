// Reading a music file's output level the way the demo's level-driven parts read it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/levels/levels.h"
#include "tools/levels/onsets.h"
#include "tools/levels/plot.h"

using namespace tidemoss;

namespace {

// Audio whose level sum is sums[k] for the k-th stretch of `secondsEach`: a square wave of the
// matching amplitude, the sum split between left and right.
DecodedAudio audioOfSums(const std::vector<int>& sums, double secondsEach) {
    DecodedAudio audio;
    const size_t frames = size_t(secondsEach * 44100.0 + 0.5);
    for (int sum : sums) {
        int left = sum - sum / 2, right = sum / 2;
        for (size_t i = 0; i < frames; ++i) {
            int sign = (i / 50) % 2 ? -1 : 1;  // a 441 Hz square: the sign does not change the level
            audio.samples.push_back(int16_t(sign * left * 256));
            audio.samples.push_back(int16_t(sign * right * 256));
        }
    }
    return audio;
}

std::vector<uint32_t> windowsOfSums(const std::vector<int>& sums) {
    std::vector<uint32_t> windows;
    for (int sum : sums) windows.push_back(uint32_t(sum - sum / 2) | uint32_t(sum / 2) << 16);
    return windows;
}

std::string temporaryPath(const char* name) { return std::string(::testing::TempDir()) + name; }

}  // namespace

// The opening part's latch, sampled once per frame: frames land at the ends of 50 ms stretches,
// so each frame reads exactly one stretch.
TEST(LevelBeats, LatchCountsRisesAboveThirtyAfterFallingBelowIt) {
    struct Case {
        std::vector<int> sums;
        size_t beats;
    };
    const Case cases[] = {
        {{35, 35, 20, 35}, 2},       // held high counts once; a dip below 30 re-arms
        {{35, 30, 35}, 1},           // exactly 30 neither counts nor re-arms
        {{31, 0, 31, 0, 31}, 3},
        {{30, 30, 30}, 0},           // never above 30
        {{20, 29, 40, 29, 40}, 2},
    };
    for (const Case& c : cases) {
        DecodedAudio audio = audioOfSums(c.sums, 0.05);
        std::vector<double> beats = countBeats(audio, 20.0, 0.05, audio.seconds() - 0.01);
        EXPECT_EQ(beats.size(), c.beats) << "sums starting " << c.sums[0] << ", " << c.sums.size() << " frames";
    }
}

TEST(LevelBeats, FrameRateDecidesWhetherShortHitsAreSeen) {
    // Each frame reads the 20 ms before it. A 5 ms hit every 200 ms is seen only by frames that
    // fall within 25 ms after it, so at 30 fps whether it counts depends on the frame phase; a
    // 100 ms hit with 100 ms gaps counts at any rate and phase.
    std::vector<int> shortHits, longHits;
    for (int k = 0; k < 10; ++k) {
        shortHits.push_back(100);
        shortHits.insert(shortHits.end(), 39, 0);
        longHits.insert(longHits.end(), 20, 100);
        longHits.insert(longHits.end(), 20, 0);
    }
    DecodedAudio shortAudio = audioOfSums(shortHits, 0.005), longAudio = audioOfSums(longHits, 0.005);
    BeatRange range = beatRange(shortAudio, 30.0, 8, 1.9);
    EXPECT_LT(range.fewest, 10);
    EXPECT_EQ(range.most, 10);
    for (double fps : {30.0, 60.0}) {
        BeatRange r = beatRange(longAudio, fps, 8, 1.95);
        EXPECT_EQ(r.fewest, 10) << fps << " fps";
        EXPECT_EQ(r.most, 10) << fps << " fps";
    }
}

TEST(LevelBeats, PartsLastFrameStillCounts) {
    // The part's last frame runs the beat logic before its end test, so a hit just after the
    // end is seen by the first frame past it, and one two frames later is not.
    DecodedAudio audio = audioOfSums({0, 0, 0, 100, 0, 100}, 0.05);
    EXPECT_EQ(countBeats(audio, 20.0, 0.05, 0.16).size(), 1u);  // frames 0.05 .. 0.15, then 0.20 reads the hit
    EXPECT_EQ(countBeats(audio, 20.0, 0.05, 0.21).size(), 1u);
    EXPECT_EQ(countBeats(audio, 20.0, 0.05, 0.26).size(), 2u);
    EXPECT_EQ(countBeats(audio, 20.0, 0.05, 0.06).size(), 0u);
}

TEST(LevelBeats, HitShapeMeasuresHitsAndTheGapsBetween) {
    std::vector<int> sums;
    for (int hit = 0; hit < 3; ++hit) {
        sums.insert(sums.end(), 5, 120);                    // 100 ms hit
        sums.insert(sums.end(), 20 + hit * 5, hit ? 8 : 12);  // gaps of 400, 500, 600 ms
    }
    HitShape shape = hitShape(windowsOfSums(sums), 0.0, 10.0);
    EXPECT_EQ(shape.hits, 3);
    EXPECT_NEAR(shape.shortestHit, 0.10, 1e-9);
    EXPECT_NEAR(shape.shortestGap, 0.40, 1e-9);
    EXPECT_EQ(shape.loudestGapSum, 12);
}

TEST(LevelMeter, BandsAreOpenIntervalsOf35) {
    const std::pair<int, int> cases[] = {{0, -1},  {35, -1}, {36, 0},  {69, 0},   {70, -1},  {71, 1},
                                         {140, -1}, {141, 3}, {210, -1}, {211, 5}, {244, 5}, {245, -1}, {256, -1}};
    for (auto [sum, band] : cases) EXPECT_EQ(meterBand(sum), band) << "sum " << sum;
}

TEST(LevelMeter, CoverageCountsWindowsVisitsAndFrames) {
    // Band 0 for 3 windows, band 1 for 2, band 0 for 4, then outside every band.
    std::vector<int> sums = {50, 50, 50, 100, 100, 50, 50, 50, 50, 250, 250};
    DecodedAudio audio = audioOfSums(sums, 0.02);
    std::vector<uint32_t> windows = windowLevels(audio);
    ASSERT_EQ(windows.size(), sums.size());
    BandCoverage c = bandCoverage(audio, windows, 0.0, audio.seconds(), 3);
    EXPECT_EQ(c.windows[0], 7);
    EXPECT_EQ(c.windows[1], 2);
    EXPECT_EQ(c.visits[0], 2);
    EXPECT_EQ(c.visits[1], 0);  // two windows are not a visit
    EXPECT_EQ(c.longest[0], 4);
    EXPECT_EQ(c.longest[1], 2);
    for (int b = 2; b < meterBands; ++b) EXPECT_EQ(c.windows[b], 0) << "band " << b;
    EXPECT_GT(c.frames60[0], c.frames60[1]);
    EXPECT_GT(c.frames60[1], 0);
}

TEST(LevelDecode, NamesTheFileAndWhatIsWrong) {
    DecodedAudio audio;
    std::string missing = temporaryPath("no-such-music.mp3");
    std::string error = decodeMp3(missing, audio);
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    std::string garbage = temporaryPath("not-music.mp3");
    FILE* f = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is a text file, not an MPEG audio stream\n", f);
    std::fclose(f);
    error = decodeMp3(garbage, audio);
    EXPECT_NE(error.find(garbage), std::string::npos) << error;
    EXPECT_TRUE(audio.samples.empty());
}

TEST(LevelPlot, WritesAPictureOfBothChannels) {
    // Two minutes of a quiet left channel and a loud right one.
    std::vector<uint32_t> windows(6000, uint32_t(10) | uint32_t(120) << 16);
    std::string path = temporaryPath("levels-plot.png");
    ASSERT_EQ(writeLevelPlot(windows, "test", findPlotFont(), path), "");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    const int width = int(image.width);
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(int(image.height), 560);
    // The channel panel is centred on its zero line: the right channel, drawn below it, reaches
    // far further than the left one above it.
    auto coloured = [&](int x, int y) {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return !(p[0] == 255 && p[1] == 255 && p[2] == 255);
    };
    int x = 600, mid = 44 + 104;
    EXPECT_TRUE(coloured(x, mid - 4));   // left, level 10
    EXPECT_FALSE(coloured(x, mid - 30));
    EXPECT_TRUE(coloured(x, mid + 90));  // right, level 120
}

TEST(LevelPlot, ReportsAPathItCannotWrite) {
    std::vector<uint32_t> windows(100, 0);
    std::string path = temporaryPath("no-such-folder/levels.png");
    std::string error = writeLevelPlot(windows, "test", "", path);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(Onsets, FindsHitsWhereTheyStartAndNothingInSteadySound) {
    // Two seconds of a steady hum (a 110 Hz sine and quiet noise) whose noise, in some cases,
    // grows eightfold from 1.0 s: at once, a hit found where it starts, to the hop; over half a
    // second, a swell and no hit; the steady hum alone has none.
    struct Case {
        const char* name;
        double burstAt;    // < 0: the noise never grows
        double fadeIn;     // seconds
        bool found;
    };
    const Case cases[] = {{"hit", 1.0, 0.0, true}, {"steady hum", -1, 0, false}, {"swell", 1.0, 0.5, false}};
    for (const Case& c : cases) {
        DecodedAudio audio;
        uint32_t noise = 12345;
        for (size_t i = 0; i < 2 * 44100; ++i) {
            double t = double(i) / 44100.0;
            double v = 2000 * std::sin(2 * 3.14159265 * 110 * t);
            double ramp = 0;
            if (c.burstAt >= 0 && t >= c.burstAt) ramp = c.fadeIn > 0 ? std::min(1.0, (t - c.burstAt) / c.fadeIn) : 1.0;
            noise = noise * 1664525u + 1013904223u;
            v += (1000 + ramp * 7000) * (double(noise >> 8) / double(1u << 23) - 1.0);
            audio.samples.push_back(int16_t(v));
            audio.samples.push_back(int16_t(v));
        }
        std::vector<Onset> onsets = findOnsets(audio);
        const Onset* hit = onsetNear(onsets, 1.0, onsetTolerance);
        EXPECT_EQ(hit != nullptr, c.found) << c.name;
        if (hit) {
            EXPECT_NEAR(hit->seconds, 1.0, 0.0051) << c.name;
        }
        if (!c.found) {
            EXPECT_TRUE(onsets.empty()) << c.name << ": " << (onsets.empty() ? 0.0 : onsets.front().seconds) << " s";
        }
    }
}
