// The generated music, build/tidemoss.mp3, read back as the demo reads it: its length, the
// beats of the opening part, the meter bands of part 7, and the tools that make and read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/levels/levels.h"
#include "tools/levels/onsets.h"

using namespace tidemoss;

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

TEST_F(TidemossMusic, LastsPastTheDemoAndHasRungOutBeforeItEnds) {
    // The gapless tag gives back exactly the 230 s that were rendered: no encoder delay or
    // padding shifts the demo's clock against the music. Longer than the demo, so its clock never
    // restarts; silent from before the last frames on.
    EXPECT_EQ(audio->frames(), size_t(230 * 44100));
    const double end = demoPartEnds[demoParts - 1];
    // The last hit lands with the closing sunburst at 222.55 s, an attack out of the climb
    // before it...
    std::vector<Onset> onsets = findOnsets(*audio);
    EXPECT_TRUE(onsetNear(onsets, 222.55, onsetTolerance));
    // ...out of a beat of near-silence: the climb stops short of it, so the hit is not one more
    // loud window on top of a roll
    auto loudest = [&](double from, double to) {
        int most = 0;
        for (size_t w = size_t(from / 0.02); w < size_t(to / 0.02) && w < windows->size(); ++w)
            most = std::max(most, levelSum((*windows)[w]));
        return most;
    };
    EXPECT_LT(3 * loudest(222.3, 222.5), loudest(222.55, 222.75));
    // ...and nothing is left of it from 226.2 s: the demo's last 0.7 s are silent.
    int tail = 0;
    for (size_t w = size_t(226.2 / 0.02); w < windows->size(); ++w) tail = std::max(tail, levelSum((*windows)[w]));
    EXPECT_LE(tail, 1);
    EXPECT_GT(audio->seconds(), end + 0.6);
}

TEST_F(TidemossMusic, OpeningHasTwentyBeatsAtAnyFrameRateAndPhase) {
    // Twenty bells inside the part; the part's last frame, just past 21 s, may also catch the
    // hit that opens part 2, which finds every mesh already shown and changes nothing.
    const double end = demoPartEnds[0];
    for (double fps : {60.0, 30.0}) {
        for (int phase = 0; phase < 16; ++phase) {
            std::vector<double> beats = countBeats(*audio, fps, phase / (16.0 * fps), end);
            size_t inside = size_t(std::count_if(beats.begin(), beats.end(), [&](double t) { return t <= end; }));
            EXPECT_EQ(inside, 20u) << fps << " fps, phase " << phase << ", beats at " << ::testing::PrintToString(beats);
            EXPECT_LE(beats.size(), 21u) << fps << " fps, phase " << phase;
        }
    }
    // One a second, over the whole part.
    std::vector<double> beats = countBeats(*audio, 60.0, 0.0, end);
    ASSERT_GE(beats.size(), 20u);
    for (size_t k = 0; k < 20; ++k) EXPECT_NEAR(beats[k], 1.0 + double(k), 0.05) << "beat " << k;
    // Distinct hits: long enough that every frame rate sees them, with quiet gaps between.
    HitShape shape = hitShape(*windows, 0.0, end);
    EXPECT_EQ(shape.hits, 20);
    EXPECT_GE(shape.shortestHit, 0.06);
    EXPECT_GE(shape.shortestGap, 0.2);
}

TEST_F(TidemossMusic, EveryPartChangeAndCameraCutIsHeard) {
    // A hit within 30 ms of each change of picture: the part changes (not the end, which is
    // silent) and part 4's two camera cuts.
    std::vector<Onset> onsets = findOnsets(*audio);
    std::vector<double> changes(demoPartEnds, demoPartEnds + demoParts - 1);
    changes.push_back(46.0);
    changes.push_back(52.0);
    for (double at : changes) EXPECT_TRUE(onsetNear(onsets, at, onsetTolerance)) << "no attack near " << at << " s";
    // The detector is not simply hearing attacks everywhere: a second after the start of the
    // calm flights (97 s, 150.8 s) there is none within 30 ms.
    for (double calm : {97.25, 150.55}) EXPECT_FALSE(onsetNear(onsets, calm, onsetTolerance)) << calm << " s";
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
    // twenty bells and, in the part's last frame, the hit that opens part 2
    EXPECT_NE(r.output.find("60 fps: 21 beats"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("30 fps: 21 beats"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("12 of 12 part changes have an attack"), std::string::npos) << r.output;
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

// Every value goes through the shared reader: its forms, its bounds, once each.
TEST(TidemossTools, RefusesBadValuesNamingTheOption) {
    ScratchDir scratch;
    struct Refusal {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Refusal cases[] = {
        {{"--until", "nan"}, "--until nan: not a time"},
        {{"--until", "1e9"}, "--until 1e9: not a time"},
        {{"--until", "0"}, "--until 0: nothing to render"},
        {{"--threads", "-1"}, "--threads -1: not a whole number from 1 to 256"},
        {{"--threads", "100000"}, "--threads 100000: not a whole number from 1 to 256"},
        {{"--until", "1", "--until", "2"}, "--until given twice (1, then 2)"},
        {{"--wav", "--until", "1"}, "--wav needs a value, not the option --until"},
    };
    for (const Refusal& c : cases) {
        std::vector<std::string> argv = {buildDir + "/tidemoss"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        argv.push_back(scratch.file("t.mp3"));
        CommandResult run = runCommand(argv);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_EQ(readFileBytes(scratch.file("t.mp3")).size(), 0u) << "a refused command line writes nothing";
    // The forms every tool takes: --name=VALUE and M:SS.
    CommandResult run = runCommand({buildDir + "/tidemoss", "--until=0:00.2", "--threads=2", scratch.file("t.mp3")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GT(readFileBytes(scratch.file("t.mp3")).size(), 0u);
}

// The MP3 and the WAV replace only regular files, write through symlinks, and never block on or
// replace a FIFO, a device or a folder.
TEST(TidemossTools, OutputsGoThroughTheSharedHelper) {
    ScratchDir scratch;
    auto tidemoss = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {buildDir + "/tidemoss", "--until", "0.2"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runCommand(argv);
    };
    for (const SpecialKind& special : makeableSpecialKinds()) {
        for (const char* role : {"mp3", "wav"}) {
            std::string path = scratch.file(std::string("special-") + special.kind + "-" + role);
            ASSERT_TRUE(makeSpecialFile(path, special.kind)) << path;
            bool wav = std::string(role) == "wav";
            CommandResult run = wav ? tidemoss({"--wav", path, scratch.file("w.mp3")}) : tidemoss({path});
            EXPECT_EQ(run.status, 1) << special.phrase << " as the " << role << ": " << run.output;
            EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
            EXPECT_NE(run.output.find(special.phrase), std::string::npos) << run.output;
            struct stat info;
            ASSERT_EQ(lstat(path.c_str(), &info), 0) << special.phrase << " is gone";
            EXPECT_FALSE(S_ISREG(info.st_mode)) << special.phrase << " was replaced by a file";
        }
    }
    // A symlink at the output is written through; one left at the old temporary name is not followed.
    std::string victim = scratch.write("victim", {'k', 'e', 'e', 'p'});
    std::string target = scratch.write("target.mp3", {'o', 'l', 'd'});
    ASSERT_EQ(symlink(target.c_str(), scratch.file("link.mp3").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), scratch.file("link.mp3.part").c_str()), 0);
    CommandResult run = tidemoss({scratch.file("link.mp3")});
    ASSERT_EQ(run.status, 0) << run.output;
    struct stat info;
    ASSERT_EQ(lstat(scratch.file("link.mp3").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the symlink at the output is kept";
    EXPECT_GT(readFileBytes(target).size(), 3u) << "the file it leads to holds the music";
    EXPECT_EQ(readFileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}
