// The capture and the stills at their edges: an ffmpeg that fails or stalls on its own, signals
// that come at awkward moments (SIGHUP, a stop during a long load, a stop before the first frame),
// a standard output that cannot be written, and stills that must replace all or nothing.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "capture/capture.h"
#include "tests/capture/in_process_capture.h"
#include "capture/video_encoder.h"
#include "tests/capture/painted_parts.h"
#include "tests/capture/probe.h"
#include "tests/support/music_files.h"
#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

// Names starting with a dot: the capture's and the stills' temporaries.
std::vector<std::string> hiddenNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name[0] == '.' && name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class CaptureEdges : public ::testing::Test {
protected:
    void SetUp() override {
        resetPaintedParts();
        ASSERT_TRUE(makeToneMp3(scratch.file("tidemoss.mp3"), {0.75, 0.5, 0.5, 0.25, 44100, 2}));
    }
    void TearDown() override {
        resetPaintedParts();
        if (!savedPath.empty()) setenv("PATH", savedPath.c_str(), 1);
    }

    CaptureOptions span(const std::string& output, int64_t fromMs, int64_t toMs, int jobs = 1) const {
        CaptureOptions options;
        options.output = scratch.file(output);
        options.rate = {30, 1};
        options.width = 64;
        options.height = 48;
        options.fromMs = fromMs;
        options.toMs = toMs;
        options.jobs = jobs;
        return options;
    }

    Outcome capture(const CaptureOptions& options, bool stills = false) {
        return captureInProcess(scratch.path, options, stills);
    }

    // An ffmpeg of the test's own first on PATH: `body` is a shell script that sees the arguments,
    // `$last` the output file, and may hand on to the real one with `exec "$real" "$@"`.
    void fakeFfmpeg(const std::string& body) {
        std::string real = findOnPath("ffmpeg");
        ASSERT_FALSE(real.empty()) << "ffmpeg is missing";
        ASSERT_EQ(mkdir(scratch.file("bin").c_str(), 0777), 0);
        std::string script = "#!/bin/sh\nreal='" + real + "'\nfor a; do last=$a; done\n" +
                             "if [ \"$2\" = -encoders ]; then exec \"$real\" \"$@\"; fi\n" + body + "\n";
        std::ofstream(scratch.file("bin/ffmpeg")) << script;
        ASSERT_EQ(chmod(scratch.file("bin/ffmpeg").c_str(), 0755), 0);
        savedPath = getenv("PATH");
        setenv("PATH", (scratch.file("bin") + ":" + savedPath).c_str(), 1);
    }

    ScratchDir scratch;
    std::string savedPath;
};

// An ffmpeg that fails or lies is reported in its own words, and no output is left.
struct FfmpegFault {
    const char* name;
    const char* script;
    const char* message;  // in the capture's standard error
};

class FfmpegFaults : public CaptureEdges, public ::testing::WithParamInterface<FfmpegFault> {};

TEST_P(FfmpegFaults, AreReportedAsTheyAreAndLeaveNoOutput) {
    fakeFfmpeg(GetParam().script);
    Outcome outcome = capture(span("out.mp4", 0, 1000));
    EXPECT_EQ(outcome.code, 2) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Broken pipe"), std::string::npos) << outcome.err;
    EXPECT_FALSE(exists(scratch.file("out.mp4")));
    EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Capture, FfmpegFaults,
    ::testing::Values(
        // A segment's encoder that cannot open its output and ends before reading a frame.
        FfmpegFault{"SegmentFailsOnItsOwn",
                    "case \"$last\" in *.nut) echo \"take:1/x.mp4: Protocol not found\" >&2; exit 1;; esac\n"
                    "exec \"$real\" \"$@\"",
                    "take:1/x.mp4: Protocol not found"},
        // Every step "succeeds" and writes nothing.
        FfmpegFault{"ExitsWellWithoutWriting", "cat >/dev/null; exit 0", "ffmpeg exited without writing"}),
    [](const ::testing::TestParamInfo<FfmpegFault>& info) { return std::string(info.param.name); });

TEST_F(CaptureEdges, AMusicEncoderThatStallsLeavesTheMusicToTheJoin) {
    // The music's own encoder never reads: more music than its pipe and queue hold, so that the
    // supervision of the jobs would wait on it. The jobs render on, and the join encodes the samples.
    fakeFfmpeg("case \"$last\" in *music.m4a) exec sleep 100000;; esac\nexec \"$real\" \"$@\"");
    Outcome outcome = capture(span("out.mp4", 0, 20000, 2));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    std::vector<ProbedStream> streams = probeStreams(scratch.file("out.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->frames, 600);
    EXPECT_TRUE(findStream(streams, "audio"));
    EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});
}

TEST_F(CaptureEdges, TheFirstCtrlCReachesTheJobsWhileTheMusicEncoderStalls) {
    fakeFfmpeg("case \"$last\" in *music.m4a) exec sleep 100000;; esac\nexec \"$real\" \"$@\"");
    // Two spans of 45 s: when the second job has written 1000 frames the first has completed far
    // more music than the stalled encoder can queue (about 19 s). The job itself sends the
    // capture its Ctrl+C.
    beforePaintedFrame = [](size_t frame) {
        if (frame == 1350 + 1000) kill(getppid(), SIGINT);
    };
    Outcome outcome = capture(span("out.mp4", 0, 90000, 2));
    EXPECT_EQ(outcome.code, 128 + SIGINT) << outcome.err;
    std::vector<ProbedStream> streams = probeStreams(scratch.file("out.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video) << outcome.err;
    // More music than the encoder could take had been completed when the stop came (20 s), and
    // the jobs stopped short of their ends.
    EXPECT_GT(video->frames, 600);
    EXPECT_LT(video->frames, 2700) << "the jobs were not stopped";
    EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});
}

// A file system of the test's own (tmpfs), for a disk that is really full; root only.
struct SmallDisk {
    explicit SmallDisk(const std::string& path, const char* size) : path(path) {
        mkdir(path.c_str(), 0777);
        mounted = mount("quarzel-test", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    std::string path;
    bool mounted = false;
};

TEST_F(CaptureEdges, AFullDiskIsNamedWhateverTheJobs) {
    // The music of 20 s (3.5 MB) cannot be written beside the frames; the jobs' own words, which
    // used to go into the full folder, say so.
    for (int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        SmallDisk disk(scratch.file("disk" + std::to_string(jobs)), "1m");
        if (!disk.mounted) GTEST_SKIP() << "no tmpfs of the test's own (needs root)";
        Outcome outcome = capture(span("disk" + std::to_string(jobs) + "/out.mp4", 0, 20000, jobs));
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
        EXPECT_EQ(hiddenNames(disk.path), std::vector<std::string>{});
    }
}

// SIGHUP (a closed terminal) is a stop like SIGINT and SIGTERM: what was captured is finished and
// nothing of the capture's own is left; the stills leave the folder as it was.
TEST_F(CaptureEdges, SigHupStopsLikeSigTerm) {
    beforePaintedFrame = [](size_t frame) {
        if (frame == 20) raise(SIGHUP);
    };
    Outcome outcome = capture(span("out.mp4", 0, -1));
    EXPECT_EQ(outcome.signal, SIGHUP);
    EXPECT_EQ(outcome.code, 128 + SIGHUP);
    std::vector<ProbedStream> streams = probeStreams(scratch.file("out.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video) << outcome.err;
    EXPECT_EQ(video->frames, 21);
    EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});

    resetPaintedParts();
    beforePaintedFrame = [](size_t frame) {
        if (frame == 300) raise(SIGHUP);
    };
    ASSERT_EQ(mkdir(scratch.file("stills").c_str(), 0777), 0);
    Outcome stills = capture(span("stills", 0, -1), true);
    EXPECT_EQ(stills.code, 128 + SIGHUP) << stills.err;
    EXPECT_EQ(hiddenNames(scratch.file("stills")), std::vector<std::string>{});
    EXPECT_FALSE(exists(scratch.file("stills/part01.png")));
}

TEST_F(CaptureEdges, TheFrameRateIsTheCapturesOwnAndNoneWithoutFrames) {
    // The last frames of the demo, after a run-up through all of it: the rate counts the frames
    // written, and agrees with the summary's.
    std::remove(scratch.file("tidemoss.mp3").c_str());
    ASSERT_EQ(symlink(QUARZEL_BUILD_DIR "/tidemoss.mp3", scratch.file("tidemoss.mp3").c_str()), 0);
    Outcome end = capture(span("end.mp4", 226850, -1));
    ASSERT_EQ(end.code, 0) << end.err;
    EXPECT_NE(end.err.find("capture: parts 13 at 0.00 s"), std::string::npos) << "not the demo's end: " << end.err;
    double fps = fpsOf(end.out.substr(0, end.out.find('\n') + 1));
    size_t at = end.err.find("frames a second");
    ASSERT_NE(at, std::string::npos) << end.err;
    double summary = std::atof(end.err.substr(end.err.rfind('(', at) + 1).c_str());
    EXPECT_NEAR(fps, summary, 0.06) << end.out << end.err;

    // Stopped during the run-up, before the span's first frame.
    resetPaintedParts();
    beforePaintedFrame = [](size_t frame) {
        if (frame == 10) raise(SIGINT);
    };
    Outcome early = capture(span("early.mp4", 2000, 3000));
    EXPECT_EQ(early.code, 128 + SIGINT);
    EXPECT_EQ(early.out.find("fps:"), std::string::npos) << early.out;
    EXPECT_NE(early.err.find("stopped before the first frame; " + scratch.file("early.mp4") + " is left as it was"),
              std::string::npos)
        << early.err;
}

// A device, FIFO or folder under a still's name is refused by name before anything is rendered; a
// set whose last renames fail is put back as it was, old files and all.
TEST_F(CaptureEdges, StillsReplaceAllOrNothing) {
    std::string folder = scratch.file("stills");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    for (SpecialKind kind : makeableSpecialKinds()) {
        SCOPED_TRACE(kind.phrase);
        ASSERT_TRUE(makeSpecialFile(folder + "/part01.png", kind.kind));
        Outcome outcome = capture(span("stills", 0, -1), true);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find(folder + "/part01.png: " + kind.phrase), std::string::npos) << outcome.err;
        EXPECT_TRUE(paintedFrames.empty()) << "rendering started";
        struct stat info;
        ASSERT_EQ(lstat((folder + "/part01.png").c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "replaced";
        if (kind.kind == 'd')
            rmdir((folder + "/part01.png").c_str());
        else
            unlink((folder + "/part01.png").c_str());
    }

    // Old stills of an earlier run; a folder appears under part 5's name while the demo renders.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    scratch.write("stills/part01.png", old);
    scratch.write("stills/part09.png", old);
    static std::string blocker;
    blocker = folder + "/part05.png";
    beforePaintedFrame = [](size_t frame) {
        if (frame == 50) mkdir(blocker.c_str(), 0777);
    };
    Outcome outcome = capture(span("stills", 0, -1), true);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find(blocker + ": a folder, not a regular file"), std::string::npos) << outcome.err;
    EXPECT_EQ(readFileBytes(folder + "/part01.png"), old);
    EXPECT_EQ(readFileBytes(folder + "/part09.png"), old);
    for (const char* name : {"part02.png", "part04.png", "part13.png", "contact-sheet.png"})
        EXPECT_FALSE(exists(folder + "/" + name)) << name;
    EXPECT_EQ(hiddenNames(folder), std::vector<std::string>{});
}

// The demo program itself, for what only a whole process shows.
class CaptureProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(linkBuiltFile(scratch, "tidemoss.mp3", error)) << error;
    }
    ScratchDir scratch;
};

TEST_F(CaptureProcess, AStopWhileTheLibraryIsReadEndsAtOnce) {
    // A library of 8 GB of zeros (sparse), which takes the reader many seconds to walk.
    int fd = open(scratch.file("3d").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(8) << 30), 0);
    close(fd);
    for (int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ChildProcess child;
        startProcess(child, {builtProgram("quarzel"), "--capture", "out.mp4", "--to", "1", "--jobs", "1"}, scratch.path);
        // Wait until it has the library open: then it is reading it.
        bool reading = false;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             !reading && isRunning(child) && std::chrono::steady_clock::now() < deadline;) {
            std::string fds = "/proc/" + std::to_string(child.pid) + "/fd";
            if (DIR* dir = opendir(fds.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    char target[4096];
                    ssize_t length = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
                    if (length > 0 && std::string(target, size_t(length)) == scratch.file("3d")) reading = true;
                }
                closedir(dir);
            }
            if (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(reading);
        signalProcess(child, signal);
        ProcessResult result = waitProcess(child, 600);
        EXPECT_FALSE(result.exited) << "it read on to the end: exit " << result.exitCode << "\n" << result.err;
        EXPECT_EQ(result.signal, signal) << result.err;
        EXPECT_FALSE(exists(scratch.file("out.mp4")));
        EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});
    }
}

TEST_F(CaptureProcess, AReportThatCannotBeWrittenEndsWithTwo) {
    std::string error;
    ASSERT_TRUE(linkBuiltFile(scratch, "3d", error)) << error;
    std::string program = builtProgram("quarzel");
    // Closed: refused before anything is made. Full (a node of the full device's numbers, made
    // here; root only): the frames are made, the report is lost.
    struct Case {
        std::string redirect;
        const char* output;
    };
    std::vector<Case> cases = {{">&-", "closed"}};
    if (mknod(scratch.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        cases.push_back({">" + scratch.file("full"), "frames"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirect);
        ProcessResult result = runProcess(
            {"/bin/sh", "-c", "exec \"$0\" --capture " + std::string(c.output) + " --to 0.2 --size 64x48 " + c.redirect,
             program},
            scratch.path, {}, 300);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("quarzel: cannot write standard output"), std::string::npos) << result.err;
        EXPECT_EQ(hiddenNames(scratch.path), std::vector<std::string>{});
    }
    EXPECT_FALSE(exists(scratch.file("closed")));
}

}  // namespace
