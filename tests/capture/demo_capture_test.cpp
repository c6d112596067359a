// The real program with the real demo: the library and music the build generates, captured as a
// user runs it. The whole demo at a low rate, a span captured twice, the data error, Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "capture/frame_folder.h"
#include "tests/capture/probe.h"
#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/png/png_image.h"

namespace {

// For builds with AddressSanitizer: a leak report at the end would change the exit code and
// standard error, which these tests check. Other builds ignore the variable.
const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

// Each test has its own folder with links to the built library and music, and the program runs
// with that folder as its current one. The relative output names on the command lines therefore
// end up in dir, away from the build.
class DemoCapture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"3d", "tidemoss.mp3"}) {
            // Leaves the library out for the tests of the data error. The music is linked all the
            // same, so the library is the only thing the program can miss.
            if (std::string(name) == "3d" && !withLibrary) continue;
            std::string error;
            ASSERT_TRUE(linkBuiltFile(dir, name, error)) << error;
        }
    }

    // Takes the arguments by value, because the program's own path is put in front of them. The
    // call waits for the end of the process, or for the time limit; tests that send signals start
    // theirs with startProcess instead.
    ProcessResult quarzel(std::vector<std::string> arguments, double seconds = 120.0) {
        arguments.insert(arguments.begin(), builtProgram("quarzel"));
        return runProcess(arguments, dir.path, {noLeakCheck}, seconds);
    }

    bool withLibrary = true;
    ScratchDir dir;
};

std::string readText(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so two missing files look equal.
    // Where that matters, a test also checks a size or a known content.
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A hash of each frame's pixels, in order.
std::vector<size_t> frameHashes(const std::string& folder) {
    std::vector<size_t> hashes;
    for (int64_t k = 0;; ++k) {
        PngImage image;
        std::string error;
        // The first number without a readable PNG ends the list, so a gap or a damaged frame makes
        // it shorter. That is why callers check the length as well as the hashes. Hashes also keep
        // a failure's message short, where a 320 x 240 frame has 307200 bytes.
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
    // The 15 characters of "capture: parts " are skipped and the text is cut at the line's end. If
    // no line break follows, the length is huge and substr stops at the end of the text.
    std::string line = err.substr(at + 15, err.find('\n', at) - at - 15);
    int part = 0;
    double seconds = 0;
    int used = 0;
    const char* next = line.c_str();
    // %n stores how many characters were read but does not add to the result, so a full match
    // returns 2. For "1 at 0.00 s" it stores 11, which puts next on the comma; the comma and its
    // space are then skipped. At the end of the line sscanf no longer returns 2.
    while (std::sscanf(next, "%d at %lf s%n", &part, &seconds, &used) == 2) {
        starts.emplace_back(part, seconds);
        next += used;
        if (*next == ',') next += 2;
    }
    return starts;
}

TEST_F(DemoCapture, TheWholeDemoAtFiveFramesASecondHasEveryPart) {
    // The time limit is raised to 300 s, since this runs through the whole demo and not just a
    // span.
    ProcessResult result = quarzel({"--capture", "demo.mp4", "--fps", "5", "--size", "320x240"}, 300.0);
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each part starts one frame after the previous one's end (the first frame past it).
    const double ends[13] = {0, 21.0, 33.5, 39.5, 53.4, 65.8, 77.0, 96.0, 112.7, 130.7, 149.8, 175.8, 192.5};
    std::vector<std::pair<int, double>> starts = partStarts(result.err);
    ASSERT_EQ(starts.size(), 13u) << result.err;
    // Here ends[part - 1] is the end of the part before. A start may be up to two frames of 0.2 s
    // later, one that passes the end and one for the change, plus 0.01 s for the rounding of the
    // printed time. Part 2 may thus start from 21.0 s to 21.41 s, and part 1 is measured against
    // 0.
    for (int part = 1; part <= 13; ++part) {
        EXPECT_EQ(starts[part - 1].first, part);
        EXPECT_GE(starts[part - 1].second, ends[part - 1]) << "part " << part;
        EXPECT_LE(starts[part - 1].second, ends[part - 1] + 0.41) << "part " << part;
    }
    std::vector<ProbedStream> streams = probeStreams(dir.file("demo.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video && findStream(streams, "audio"));
    EXPECT_EQ(video->frames, 1136);
    // 1136 frames at 5 a second last 227.2 s.
    EXPECT_NEAR(probeDuration(dir.file("demo.mp4")), 227.2, 0.05);
    // Passes on the first line with its line break. If there is no line break, npos + 1 is 0 and
    // fpsOf gets an empty string.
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
    // Two seconds without --fps, so at the default of 60 frames a second.
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(frameHashes(dir.file("second")), first);
    // Two captures of a picture that never changes would also be equal. More than 100 different
    // frames out of 120 show that the comparison above has something to compare.
    EXPECT_GT(std::set<size_t>(first.begin(), first.end()).size(), 100u) << "the frames hardly change";
}

TEST_F(DemoCapture, JobsSideBySideGiveExactlyTheFramesAndMusicOfOneJob) {
    // Across part 1's end, where part 2 loads and shows its first frame in one step.
    for (const char* jobs : {"1", "3"}) {
        ProcessResult result = quarzel({"--capture", std::string("jobs") + jobs, "--from", "20.2", "--to", "22",
                                        "--size", "320x240", "--jobs", jobs});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    std::vector<size_t> one = frameHashes(dir.file("jobs1"));
    // From 20.2 s, which is frame 1212, up to but not including frame 1320 at 22 s.
    ASSERT_EQ(one.size(), 108u);
    EXPECT_EQ(frameHashes(dir.file("jobs3")), one);
    EXPECT_EQ(readText(dir.file("jobs3/music.wav")), readText(dir.file("jobs1/music.wav")));
    // 20.2 * 44100 = 890820 and 22 * 44100 = 970200, so 79380 samples of 4 bytes follow the 44
    // byte header. The check also rules out that both files were missing and so read as empty.
    EXPECT_EQ(readText(dir.file("jobs1/music.wav")).size(), 44u + 4u * (970200u - 890820u));  // 20.2 s to 22 s
}

// In a progress line ("capture: part 1, frame 180/1800, demo 3.00 s, 10 %, ..."), which comes once
// a tenth of the frames is written: the capture is under way, with most of it still to do.
const char* const aTenthDone = " %, ";

TEST_F(DemoCapture, CtrlCEndsWithAPlayableVideo) {
    ChildProcess demo;
    startProcess(demo, {builtProgram("quarzel"), "--capture", "cut.mp4", "--to", "30"}, dir.path, {noLeakCheck});
    // A signal sent on a guess of the time could come before the first frame or after the last.
    // The progress line shows that about 180 of the 1800 frames are written.
    ASSERT_TRUE(waitForText(demo, aTenthDone, 600.0)) << "no progress; the capture ended or hangs";
    signalProcess(demo, SIGINT);
    ProcessResult result = waitProcess(demo, 600.0);
    ASSERT_FALSE(result.timedOut);
    // The process finishes the video and then ends by the signal itself, not with an exit code, so
    // a shell or script that started it can tell that it was interrupted.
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

TEST_F(DemoCapture, CtrlCDuringJobsSideBySideKeepsWhatIsCompleteFromTheStart) {
    ChildProcess demo;
    // Lossless, so that the frames in the cut video can be compared bit for bit with those of a
    // second capture.
    startProcess(demo, {builtProgram("quarzel"), "--capture", "cut.mkv", "--lossless", "--size", "160x120", "--jobs", "3",
                        "--to", "60"},
                 dir.path, {noLeakCheck});
    ASSERT_TRUE(waitForText(demo, aTenthDone, 600.0)) << "no progress; the capture ended or hangs";
    signalProcess(demo, SIGINT);
    ProcessResult result = waitProcess(demo, 600.0);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, SIGINT) << result.err;
    long told = 0;
    size_t at = result.err.find("capture: ");
    // Progress lines begin with "capture: " too, but go on with a word where %ld wants a number,
    // so the search moves on to the next one until a line with a count turns up. If there is none,
    // told stays 0 and the check below fails.
    while (at != std::string::npos && std::sscanf(result.err.c_str() + at, "capture: %ld frames", &told) != 1)
        at = result.err.find("capture: ", at + 1);
    ASSERT_GT(told, 10) << result.err;
    std::vector<ProbedStream> streams = probeStreams(dir.file("cut.mkv"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video && findStream(streams, "audio")) << "no playable video: " << result.err;
    // Jobs work on different stretches at the same time, so at the signal a later stretch may have
    // frames while an earlier one is unfinished. The video can only hold what is complete from the
    // first frame on, and its length has to be the count that was told.
    EXPECT_EQ(video->frames, told);
    // Those frames are the demo's first ones, as a capture of them alone gives them.
    ProcessResult alone = quarzel({"--capture", "alone", "--size", "160x120", "--to", std::to_string(double(told) / 60.0 - 0.001), "--jobs", "1"});
    // The end given to this capture is 1 ms before frame number told would start, so exactly told
    // frames fit. For 200 frames it is 3.332 s: frame 199 at 3.317 s is in, frame 200 at 3.333 s
    // is out.
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    std::string frames;
    for (int64_t k = 0; k < told; ++k) {
        PngImage image;
        std::string error;
        ASSERT_TRUE(readPng(dir.file("alone/" + frameFileName(k)), image, error)) << k << ": " << error;
        for (size_t i = 0; i < image.rgba.size(); i += 4) frames.append(reinterpret_cast<const char*>(&image.rgba[i]), 3);
    }
    EXPECT_TRUE(decodeToRgb(dir.file("cut.mkv")) == frames);
}

TEST_F(DemoCapture, ASecondCtrlCEndsAtOnceWithTheOutputAsItWas) {
    // The same file serves both rounds: as no capture may change it, the second starts with what
    // the first did.
    std::ofstream(dir.file("mine.mkv")) << "mine";
    for (const char* jobs : {"1", "3"}) {
        ChildProcess demo;
        startProcess(demo, {builtProgram("quarzel"), "--capture", "mine.mkv", "--size", "1280x960", "--jobs", jobs,
                            "--to", "10"},
                     dir.path, {noLeakCheck});
        // Frames are rendered, so the first Ctrl+C alone would finish a video of them.
        ASSERT_TRUE(waitForText(demo, aTenthDone, 600.0)) << "no progress; the capture ended or hangs";
        signalProcess(demo, SIGINT);
        // The second once the first is taken (two pending at once are one), while the capture is
        // still finishing what the first asked for.
        ASSERT_TRUE(waitForSignalTaken(demo, SIGINT, 600.0));
        signalProcess(demo, SIGINT);
        ProcessResult result = waitProcess(demo, 600.0);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, SIGINT) << result.err;
        // At once: what the first asked for is dropped, never joined into a video.
        EXPECT_EQ(result.err.find("joining"), std::string::npos) << jobs << " jobs: " << result.err;
        EXPECT_EQ(readText(dir.file("mine.mkv")), "mine") << jobs << " jobs";
    }
    // Cleaning up must stop at the capture's own temporaries: the links to the library and the
    // music, and the user's file, are still there.
    for (const char* name : {"3d", "tidemoss.mp3", "mine.mkv"}) EXPECT_EQ(access(dir.file(name).c_str(), F_OK), 0);
    std::vector<std::string> left;
    if (DIR* folder = opendir(dir.path.c_str())) {
        // Temporaries would have names that begin with a dot, so those are collected, without the
        // folder's own two entries. Having the names in the list makes a failure show what was
        // left.
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] == '.' && std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) left.push_back(entry->d_name);
        closedir(folder);
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << "temporaries left behind";
}

TEST_F(DemoCapture, TwoCapturesOfOneFileLeaveOneWholeVideo) {
    ChildProcess first;
    ChildProcess second;
    // Both are started before either is waited for, so they overlap and write to the same name.
    // They capture the same span, so it does not matter which one's video stays, as long as it is
    // whole: 2 s at 60 frames a second, 120 frames.
    for (ChildProcess* demo : {&first, &second})
        startProcess(*demo, {builtProgram("quarzel"), "--capture", "same.mp4", "--to", "2"}, dir.path, {noLeakCheck});
    for (ChildProcess* demo : {&first, &second}) {
        ProcessResult result = waitProcess(*demo, 60.0);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    std::vector<ProbedStream> streams = probeStreams(dir.file("same.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video && findStream(streams, "audio"));
    EXPECT_EQ(video->frames, 120);
}

// The rate is kept as text because it goes to the command line as it is; the test turns it into a
// number only for the expected count.
struct FastRate {
    const char* output;
    const char* fps;
    bool lossless;
};

void PrintTo(const FastRate& c, std::ostream* out) { *out << c.output << " at " << c.fps << " fps"; }

class FastRates : public DemoCapture, public ::testing::WithParamInterface<FastRate> {};

// At 1000 frames a second one frame comes with only about 44 samples of music, while an AAC packet
// takes 1024, so some 23 frames go by for each packet. A capture that waits for one stream while
// ffmpeg waits for the other would stand still; the 60 s limit turns that into a failure.
TEST_P(FastRates, FeedTheEncoderWithoutWaitingForEver) {
    const FastRate& c = GetParam();
    std::vector<std::string> arguments = {"--capture", c.output, "--fps", c.fps, "--to", "0.1"};
    if (c.lossless) arguments.push_back("--lossless");
    ProcessResult result = quarzel(arguments, 60.0);
    ASSERT_FALSE(result.timedOut) << "the capture hangs";
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ProbedStream* video = nullptr;
    std::vector<ProbedStream> streams = probeStreams(dir.file(c.output));
    video = findStream(streams, "video");
    ASSERT_TRUE(video && findStream(streams, "audio"));
    // The span is 0.1 s, a tenth of the rate: 50 frames at 500 and 100 at 1000.
    EXPECT_EQ(video->frames, std::atol(c.fps) / 10);
}

INSTANTIATE_TEST_SUITE_P(Rates, FastRates,
                         ::testing::Values(FastRate{"fast.mp4", "500", false}, FastRate{"fast.mp4", "1000", false},
                                           FastRate{"fast.mkv", "1000", false}, FastRate{"fast.webm", "1000", false},
                                           FastRate{"fast.mkv", "1000", true}));

class WithoutLibrary : public DemoCapture {
protected:
    void SetUp() override {
        // Has to be set before the base class's SetUp, which reads it while it links the files.
        withLibrary = false;
        DemoCapture::SetUp();
    }
};

TEST_F(WithoutLibrary, TheDataErrorEndsAsInPlayWithNothingLeftBehind) {
    ProcessResult result = quarzel({"--capture", "demo.mp4"});
    EXPECT_EQ(result.exitCode, 255);
    // Position 0 makes the error the very first thing on standard error, with no progress or other
    // capture line before it.
    EXPECT_EQ(result.err.rfind("TORVEL LIBRARY ERROR: ", 0), 0u) << result.err;
    EXPECT_FALSE(std::ifstream(dir.file("demo.mp4")).good());
}

TEST_F(WithoutLibrary, TheDataErrorLeavesTheUsersOutputAsItWas) {
    std::ofstream(dir.file("mine.mp4")) << "mine";
    ASSERT_EQ(mkdir(dir.file("frames").c_str(), 0777), 0);
    std::ofstream(dir.file("frames/" + frameFileName(0))) << "mine";
    // With several jobs the error may arise in another process than the one that looks after the
    // output. The exit code, the message and the untouched files have to be the same as with one
    // job.
    for (const char* jobs : {"1", "3"}) {
        for (const char* output : {"mine.mp4", "frames"}) {
            ProcessResult result = quarzel({"--capture", output, "--jobs", jobs});
            EXPECT_EQ(result.exitCode, 255) << output;
            EXPECT_EQ(result.err.rfind("TORVEL LIBRARY ERROR: ", 0), 0u) << result.err;
        }
        EXPECT_EQ(readText(dir.file("mine.mp4")), "mine");
        // This is the name a capture gives its first frame, so a folder filled too early would
        // show here.
        EXPECT_EQ(readText(dir.file("frames/" + frameFileName(0))), "mine");
    }
}

}  // namespace
