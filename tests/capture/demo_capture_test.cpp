// The real program with the real demo: the library and music the build generates, captured as a
// user runs it. The whole demo at a low rate, a span captured twice, the data error, Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "capture/frame_folder.h"
#include "tests/capture/probe.h"
#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/png/png_file.h"

namespace {

const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

class DemoCapture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"3d", "tidemoss.mp3"}) {
            std::string built = std::string(QUARZEL_BUILD_DIR) + "/" + name;
            ASSERT_TRUE(std::ifstream(built).good()) << built << " is not built";
            if (std::string(name) != "3d" || withLibrary) {
                ASSERT_EQ(symlink(built.c_str(), dir.file(name).c_str()), 0);
            }
        }
    }

    ProcessResult quarzel(std::vector<std::string> arguments, double seconds = 120.0) {
        arguments.insert(arguments.begin(), builtProgram("quarzel"));
        return runProcess(arguments, dir.path, {noLeakCheck}, seconds);
    }

    bool withLibrary = true;
    ScratchDir dir;
};

// A hash of each frame's pixels, in order.
std::vector<size_t> frameHashes(const std::string& folder) {
    std::vector<size_t> hashes;
    for (int64_t k = 0;; ++k) {
        PngImage image;
        std::string error;
        if (!readPng(folder + "/" + frameFileName(k), image, error)) break;
        hashes.push_back(std::hash<std::string>{}(std::string(image.rgba.begin(), image.rgba.end())));
    }
    return hashes;
}

// "capture: parts 1 at 0.00 s, 2 at 21.40 s, ..." as (part, seconds) pairs.
std::vector<std::pair<int, double>> partStarts(const std::string& err) {
    std::vector<std::pair<int, double>> starts;
    size_t at = err.find("capture: parts ");
    if (at == std::string::npos) return starts;
    std::string line = err.substr(at + 15, err.find('\n', at) - at - 15);
    int part = 0;
    double seconds = 0;
    int used = 0;
    const char* next = line.c_str();
    while (std::sscanf(next, "%d at %lf s%n", &part, &seconds, &used) == 2) {
        starts.emplace_back(part, seconds);
        next += used;
        if (*next == ',') next += 2;
    }
    return starts;
}

TEST_F(DemoCapture, TheWholeDemoAtFiveFramesASecondHasEveryPart) {
    ProcessResult result = quarzel({"--capture", "demo.mp4", "--fps", "5", "--size", "320x240"}, 300.0);
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each part starts one frame after the previous one's end (the first frame past it).
    const double ends[13] = {0, 21.0, 33.5, 39.5, 53.4, 65.8, 77.0, 96.0, 112.7, 130.7, 149.8, 175.8, 192.5};
    std::vector<std::pair<int, double>> starts = partStarts(result.err);
    ASSERT_EQ(starts.size(), 13u) << result.err;
    for (int part = 1; part <= 13; ++part) {
        EXPECT_EQ(starts[part - 1].first, part);
        EXPECT_GE(starts[part - 1].second, ends[part - 1]) << "part " << part;
        EXPECT_LE(starts[part - 1].second, ends[part - 1] + 0.41) << "part " << part;
    }
    std::vector<ProbedStream> streams = probeStreams(dir.file("demo.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video && findStream(streams, "audio"));
    EXPECT_EQ(video->frames, 1136);
    EXPECT_NEAR(probeDuration(dir.file("demo.mp4")), 227.2, 0.05);
    EXPECT_GT(fpsOf(result.out.substr(0, result.out.find('\n') + 1)), 0.0) << result.out;
    EXPECT_NE(result.out.find("demo.mp4: "), std::string::npos) << result.out;
}

TEST_F(DemoCapture, ASpanCapturedTwiceGivesTheSameFrames) {
    // Part 1, whose objects appear on the beats of the music.
    for (const char* folder : {"first", "second"}) {
        ProcessResult result = quarzel({"--capture", folder, "--from", "4", "--to", "6", "--size", "320x240"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    std::vector<size_t> first = frameHashes(dir.file("first"));
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(frameHashes(dir.file("second")), first);
    EXPECT_GT(std::set<size_t>(first.begin(), first.end()).size(), 100u) << "the frames hardly change";
}

TEST_F(DemoCapture, CtrlCEndsWithAPlayableVideo) {
    ChildProcess demo;
    startProcess(demo, {builtProgram("quarzel"), "--capture", "cut.mp4"}, dir.path, {noLeakCheck});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(isRunning(demo)) << "the capture ended by itself";
    signalProcess(demo, SIGINT);
    ProcessResult result = waitProcess(demo, 60.0);
    ASSERT_FALSE(result.timedOut);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, SIGINT);
    std::vector<ProbedStream> streams = probeStreams(dir.file("cut.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video) << "no playable video: " << result.err;
    EXPECT_GT(video->frames, 10);
    EXPECT_TRUE(findStream(streams, "audio"));
    EXPECT_EQ(result.out.rfind("fps: ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("cut.mp4: "), std::string::npos) << result.out;
}

class WithoutLibrary : public DemoCapture {
protected:
    void SetUp() override {
        withLibrary = false;
        DemoCapture::SetUp();
    }
};

TEST_F(WithoutLibrary, TheDataErrorEndsAsInPlayWithNothingLeftBehind) {
    ProcessResult result = quarzel({"--capture", "demo.mp4"});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.err.rfind("TORVEL LIBRARY ERROR: ", 0), 0u) << result.err;
    EXPECT_FALSE(std::ifstream(dir.file("demo.mp4")).good());
}

}  // namespace
