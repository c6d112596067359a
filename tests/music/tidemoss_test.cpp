// The generated music, build/tidemoss.mp3, read back as the demo reads it: its length, the
// beats of the opening part, the meter bands of part 7, and the tools that make and read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/tidemoss/levels.h"

namespace {

const std::string buildDir = QUARZEL_BUILD_DIR;

// The build's MP3, decoded once for the whole suite.
class TidemossMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        audio = new DecodedAudio;
        error = new std::string(decodeMp3(buildDir + "/tidemoss.mp3", *audio));
        windows = new std::vector<uint32_t>(windowLevels(*audio));
    }
    static void TearDownTestSuite() {
        delete audio;
        delete error;
        delete windows;
    }
    void SetUp() override { ASSERT_EQ(*error, "") << "the build makes tidemoss.mp3 (target tidemoss_mp3)"; }

    static DecodedAudio* audio;
    static std::string* error;
    static std::vector<uint32_t>* windows;
};

DecodedAudio* TidemossMusic::audio = nullptr;
std::string* TidemossMusic::error = nullptr;
std::vector<uint32_t>* TidemossMusic::windows = nullptr;

struct CommandResult {
    int status;
    std::string output;
};

// The program's exit code (-1 when it did not exit) and all it said, standard output first.
CommandResult runCommand(const std::vector<std::string>& argv) {
    ProgramResult run = runProgram(argv);
    return {run.exitCode, run.out + run.err};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(TidemossMusic, LastsPastTheDemoAndFadesOut) {
    // The gapless tag gives back exactly the 235 s that were rendered: no encoder delay or
    // padding shifts the demo's clock against the music.
    EXPECT_EQ(audio->frames(), size_t(235 * 44100));
    EXPECT_GE(audio->seconds(), 230.0);
    EXPECT_LE(audio->seconds(), 240.0);
    // Still sounding when the last part ends, silent at the very end.
    HitShape beforeEnd = hitShape(*windows, 220.0, demoPartEnds[demoParts - 1]);
    EXPECT_GE(beforeEnd.hits, 1);
    int last = 0;
    for (size_t w = windows->size() - 25; w < windows->size(); ++w) last = std::max(last, levelSum((*windows)[w]));
    EXPECT_LE(last, 2);
}

TEST_F(TidemossMusic, OpeningHasTwentyBeatsAtAnyFrameRateAndPhase) {
    for (double fps : {60.0, 30.0}) {
        BeatRange range = beatRange(*audio, fps, 16, demoPartEnds[0]);
        EXPECT_EQ(range.fewest, 20) << fps << " fps";
        EXPECT_EQ(range.most, 20) << fps << " fps";
    }
    // One a second, over the whole part.
    std::vector<double> beats = countBeats(*audio, 60.0, 0.0, demoPartEnds[0]);
    ASSERT_EQ(beats.size(), 20u);
    for (size_t k = 0; k < beats.size(); ++k) EXPECT_NEAR(beats[k], 1.0 + double(k), 0.05) << "beat " << k;
    // Distinct hits: long enough that every frame rate sees them, with quiet gaps between.
    HitShape shape = hitShape(*windows, 0.0, demoPartEnds[0]);
    EXPECT_EQ(shape.hits, 20);
    EXPECT_GE(shape.shortestHit, 0.06);
    EXPECT_GE(shape.shortestGap, 0.2);
}

TEST_F(TidemossMusic, MeterSweepsThroughEveryBandSeveralTimes) {
    BandCoverage c = bandCoverage(*audio, *windows, demoPartStart(7), demoPartEnds[6], 3);
    for (int b = 0; b < meterBands; ++b) {
        EXPECT_GE(c.visits[b], 3) << "band " << meterBandWidth * (b + 1) << "-" << meterBandWidth * (b + 2);
        EXPECT_GE(c.longest[b], 5) << "band " << b;
        EXPECT_GE(c.frames60[b], 30) << "band " << b;
    }
}

TEST(TidemossTools, QlevelsReportsAndPlots) {
    std::string plot = std::string(::testing::TempDir()) + "tidemoss-levels.png";
    std::remove(plot.c_str());
    CommandResult r = runCommand({buildDir + "/qlevels", "--plot", plot, buildDir + "/tidemoss.mp3"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("60 fps: 20 beats"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("30 fps: 20 beats"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(plot).substr(1, 3), "PNG");

    std::string missing = std::string(::testing::TempDir()) + "missing.mp3";
    r = runCommand({buildDir + "/qlevels", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(missing), std::string::npos) << r.output;
    EXPECT_EQ(runCommand({buildDir + "/qlevels", "--every"}).status, 2);
    EXPECT_EQ(runCommand({buildDir + "/qlevels"}).status, 2);
}

TEST(TidemossTools, SameScoreGivesSameSamplesOnAnyThreadCount) {
    // The first seconds, rendered on one thread and on many, must agree to the last bit: the
    // mix is summed in a fixed order whatever thread renders which slice.
    std::string dir = ::testing::TempDir();
    CommandResult one =
        runCommand({buildDir + "/tidemoss", "--until", "9", "--threads", "1", "--wav", dir + "one.wav", dir + "one.mp3"});
    CommandResult many =
        runCommand({buildDir + "/tidemoss", "--until", "9", "--threads", "7", "--wav", dir + "many.wav", dir + "many.mp3"});
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(many.status, 0) << many.output;
    std::string a = readFile(dir + "one.wav"), b = readFile(dir + "many.wav");
    EXPECT_EQ(a.size(), 44u + 9u * 44100u * 4u);
    EXPECT_TRUE(a == b) << "the renders differ";
    EXPECT_TRUE(readFile(dir + "one.mp3") == readFile(dir + "many.mp3"));

    CommandResult bad = runCommand({buildDir + "/tidemoss", "--solo", "nosuchtrack", dir + "x.mp3"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("nosuchtrack"), std::string::npos) << bad.output;
}
