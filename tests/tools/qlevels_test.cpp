// qlevels as a program: what it accepts of a command line, the music it reads, and the plot and
// standard output it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/music_files.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

ProcessResult qlevels(const ScratchDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), builtProgram("qlevels"));
    return runProcess(arguments, dir.path, {}, 30.0);
}

class Qlevels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(makeToneMp3(dir.file("tone.mp3"), {})); }
    ScratchDir dir;
};

TEST_F(Qlevels, StepsAreBoundedNumbers) {
    for (const char* every : {"nan", "inf", "1e-9", "0", "-1", "0.001", "1e3", "7200", " 0.5"}) {
        ProcessResult run = qlevels(dir, {"tone.mp3", "--every", every});
        EXPECT_EQ(run.exitCode, 2) << every;
        EXPECT_EQ(run.err, std::string("qlevels: --every ") + every + ": not a number of seconds from 0.01 to 3600\n");
    }
    ProcessResult valueless = qlevels(dir, {"--every", "--plot", "p.png", "tone.mp3"});
    EXPECT_EQ(valueless.exitCode, 2);
    EXPECT_TRUE(contains(valueless.err, "--every needs a value, not the option --plot")) << valueless.err;

    ProcessResult fine = qlevels(dir, {"tone.mp3", "--every", "0.1"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_TRUE(contains(fine.out, "level sum every 0.1 s")) << fine.out;
}

// What the demo plays, qlevels reads: the player's decoder turns any rate and channel count into
// 44100 Hz stereo.
TEST_F(Qlevels, ReadsMusicAtAnyRateAndChannelCount) {
    struct Form {
        int rate, channels;
    };
    for (Form form : {Form{8000, 1}, Form{22050, 1}, Form{48000, 2}}) {
        SCOPED_TRACE(std::to_string(form.rate) + " Hz, " + std::to_string(form.channels) + " channels");
        ToneMp3 tone;
        tone.sampleRate = form.rate;
        tone.channels = form.channels;
        ASSERT_TRUE(makeToneMp3(dir.file("form.mp3"), tone));
        ProcessResult run = qlevels(dir, {"form.mp3"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(contains(run.out, "at 44100 Hz, gapless")) << run.out;
    }
}

// The plot is ours only when we made it: anything but a regular file is refused before the music
// is decoded, and left as it was; a replaced plot keeps its mode.
TEST_F(Qlevels, ThePlotReplacesOnlyRegularFiles) {
    for (const SpecialKind& special : makeableSpecialKinds()) {
        std::string node = dir.file(std::string("node-") + special.kind);
        ASSERT_TRUE(makeSpecialFile(node, special.kind));
        struct stat before, after;
        ASSERT_EQ(stat(node.c_str(), &before), 0);
        ProcessResult run = qlevels(dir, {"--plot", node, "tone.mp3"});
        EXPECT_EQ(run.exitCode, 1) << special.phrase;
        EXPECT_EQ(run.err, "qlevels: " + node + ": is " + special.phrase + ", not a regular file; refusing to replace it\n");
        EXPECT_EQ(run.out, "") << "the music was decoded before the plot was refused";
        ASSERT_EQ(stat(node.c_str(), &after), 0) << "the node is gone";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);

        // The same kinds as the music are refused without being read.
        ProcessResult input = qlevels(dir, {node});
        EXPECT_FALSE(input.timedOut);
        EXPECT_EQ(input.exitCode, 1);
        EXPECT_EQ(input.err, "qlevels: " + node + ": cannot read: is " + special.phrase + ", not a regular file\n");
    }

    std::string plot = dir.write("levels.png", {'o', 'l', 'd'});
    ASSERT_EQ(chmod(plot.c_str(), 0640), 0);
    ProcessResult unreadable = qlevels(dir, {"--plot", plot, "missing.mp3"});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(readFileBytes(plot) == std::vector<uint8_t>({'o', 'l', 'd'}));
    ProcessResult run = qlevels(dir, {"--plot", plot, "tone.mp3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(plot).size() > 8 && readFileBytes(plot)[1] == 'P', true);
    struct stat info;
    ASSERT_EQ(stat(plot.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing but what the test made: no temporary is left beside the plot.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) entries += entry.path().filename() != "";
    EXPECT_EQ(entries, makeableSpecialKinds().size() + 2);  // the nodes, tone.mp3, levels.png
}

TEST_F(Qlevels, AFullStandardOutputIsAnError) {
    for (const char* arguments : {"tone.mp3", "--help"}) {
        ProcessResult run = runProcess(
            {"sh", "-c", std::string("exec \"$0\" ") + arguments + " >/dev/full", builtProgram("qlevels")}, dir.path);
        EXPECT_EQ(run.exitCode, 1) << arguments;
        EXPECT_TRUE(contains(run.err, "qlevels: cannot write standard output")) << run.err;
    }
}

}  // namespace
