// The capture in-process, with the painted parts and a tone made here as the music: what it writes
// for a span (folder of frames and music.wav, each video container), its errors before rendering,
// Ctrl+C, the demo's own end, and the stills.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <ostream>

#include "capture/capture.h"
#include "capture/frame_folder.h"
#include "tests/capture/painted_parts.h"
#include "tests/capture/probe.h"
#include "tests/support/music_files.h"
#include "tests/support/scratch.h"
#include "tools/png/png_file.h"
#include "tools/tidemoss/levels.h"

namespace {

struct Outcome {
    int code = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPaintedParts();
        ASSERT_TRUE(makeToneMp3(scratch.file("tidemoss.mp3"), {0.75, 0.5, 0.5, 0.25, 44100, 2}));
    }
    void TearDown() override { resetPaintedParts(); }

    CaptureOptions span(const std::string& output, FrameRate rate, int64_t fromMs, int64_t toMs) const {
        CaptureOptions options;
        options.output = output;
        options.rate = rate;
        options.width = 64;
        options.height = 48;
        options.fromMs = fromMs;
        options.toMs = toMs;
        return options;
    }

    Outcome capture(const CaptureOptions& options, bool stills = false) {
        EnterDir here(scratch.path);
        Outcome outcome;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        outcome.code = stills ? captureStills(options, &outcome.signal) : captureDemo(options, &outcome.signal);
        outcome.out = ::testing::internal::GetCapturedStdout();
        outcome.err = ::testing::internal::GetCapturedStderr();
        return outcome;
    }

    std::string path(const std::string& name) const { return scratch.file(name); }

    // The demo's own music, which outlasts the timeline: the short tone would restart the clock
    // before the first part ends.
    void useTheDemoMusic() {
        std::remove(path("tidemoss.mp3").c_str());
        ASSERT_EQ(symlink(QUARZEL_BUILD_DIR "/tidemoss.mp3", path("tidemoss.mp3").c_str()), 0);
    }

    ScratchDir scratch;
};

PngImage readFrame(const std::string& path) {
    PngImage image;
    std::string error;
    EXPECT_TRUE(readPng(path, image, error)) << error;
    return image;
}

// RGBA of the pixel x from the left, y from the top.
uint32_t pixel(const PngImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST_F(CaptureTest, AFolderHoldsTheFramesOfTheSpanAndTheirMusic) {
    FrameRate rate{25, 1};
    Outcome outcome = capture(span(path("frames"), rate, 1000, 2000));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.signal, 0);
    int64_t first = firstFrameFrom(rate, 1000);  // frame 25
    for (int k = 0; k < 25; ++k) {
        PngImage image = readFrame(path("frames/" + frameFileName(k)));
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 48);
        const PaintedFrame& painted = paintedFrames[size_t(first + k)];
        EXPECT_EQ(painted.ms, frameStartMs(rate, first + k));
        // Rows come top first: the white quarter at the top, the frame's part and levels below.
        EXPECT_EQ(pixel(image, 0, 0), 0xFFFFFFu) << "frame " << k;
        uint32_t below = uint32_t(paintedRed(painted.part)) << 16 | uint32_t(painted.levelLeft) << 8 | uint32_t(painted.levelRight);
        int x = (painted.ms / 10 % 64) == 0 ? 1 : 0;
        EXPECT_EQ(pixel(image, x, 47), below) << "frame " << k;
    }
    EXPECT_FALSE(std::ifstream(path("frames/" + frameFileName(25))).good()) << "a frame past the span";

    // music.wav is the looped music sample for sample, from the first frame's start to the end of
    // the last one's.
    std::vector<uint8_t> wav = readFileBytes(path("frames/music.wav"));
    ASSERT_GE(wav.size(), 44u);
    int64_t begin = frameStartSample(rate, first);
    int64_t end = frameStartSample(rate, first + 25);
    ASSERT_EQ(wav.size(), 44 + size_t(end - begin) * 4);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    DecodedAudio music;
    ASSERT_EQ(decodeMp3(path("tidemoss.mp3"), music), "");
    const int16_t* samples = reinterpret_cast<const int16_t*>(wav.data() + 44);
    int64_t length = int64_t(music.frames());
    int64_t mismatches = 0;
    for (int64_t i = begin; i < end; ++i) {
        int64_t at = i % length;
        mismatches += samples[2 * (i - begin)] != music.samples[2 * at] || samples[2 * (i - begin) + 1] != music.samples[2 * at + 1];
    }
    EXPECT_EQ(mismatches, 0);

    EXPECT_NE(outcome.out.find("fps: "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(path("frames") + ": "), std::string::npos) << outcome.out;
}

struct Container {
    const char* file;
    bool lossless;
    const char* video;
    const char* audio;
};

void PrintTo(const Container& c, std::ostream* out) { *out << c.file << (c.lossless ? " lossless" : ""); }

class VideoCapture : public CaptureTest, public ::testing::WithParamInterface<Container> {};

TEST_P(VideoCapture, HasBothStreamsWithEveryFrameOfTheSpan) {
    const Container& c = GetParam();
    FrameRate rate{30000, 1001};
    CaptureOptions options = span(path(c.file), rate, 500, 2000);
    options.lossless = c.lossless;
    Outcome outcome = capture(options);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    std::vector<ProbedStream> streams = probeStreams(path(c.file));
    const ProbedStream* video = findStream(streams, "video");
    const ProbedStream* audio = findStream(streams, "audio");
    ASSERT_TRUE(video && audio) << "streams: " << streams.size();
    EXPECT_EQ(video->codec, c.video);
    EXPECT_EQ(audio->codec, c.audio);
    EXPECT_EQ(video->frames, 45);  // frames that start in [0.5 s, 2 s) at 29.97 fps
    // Audio cut to the video's length, give or take the last audio packet.
    EXPECT_NEAR(probeDuration(path(c.file)), 45 * 1001.0 / 30000.0, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoCapture,
                         ::testing::Values(Container{"out.mp4", false, "h264", "aac"},
                                           Container{"out.mkv", false, "h264", "aac"},
                                           Container{"out.webm", false, "vp9", "opus"},
                                           Container{"out.MP4", true, "h264", "alac"},
                                           Container{"lossless.mkv", true, "ffv1", "flac"},
                                           Container{"lossless.webm", true, "vp9", "opus"}));

TEST_F(CaptureTest, LosslessVideoGivesBackTheFramesBitForBit) {
    FrameRate rate{20, 1};
    ASSERT_EQ(capture(span(path("frames"), rate, 3000, 4000)).code, 0);
    std::string expected;
    for (int k = 0; k < 20; ++k) {
        PngImage image = readFrame(path("frames/" + frameFileName(k)));
        for (size_t i = 0; i < image.rgba.size(); i += 4) expected.append(reinterpret_cast<const char*>(&image.rgba[i]), 3);
    }
    for (const char* file : {"lossless.mkv", "lossless.mp4", "lossless.webm"}) {
        resetPaintedParts();
        CaptureOptions options = span(path(file), rate, 3000, 4000);
        options.lossless = true;
        ASSERT_EQ(capture(options).code, 0) << file;
        EXPECT_TRUE(decodeToRgb(path(file)) == expected) << file << " does not decode to the captured frames";
    }
}

struct BadOutput {
    const char* output;  // in the scratch folder
    const char* message;
    bool noFfmpeg;
    int width;
};

void PrintTo(const BadOutput& c, std::ostream* out) { *out << c.output << ": " << c.message; }

class OutputErrors : public CaptureTest, public ::testing::WithParamInterface<BadOutput> {};

TEST_P(OutputErrors, EndWithCode2BeforeAnyFrame) {
    const BadOutput& c = GetParam();
    std::ofstream(path("plain.txt")) << "a file, not a folder";
    std::string savedPath = getenv("PATH");
    if (c.noFfmpeg) setenv("PATH", scratch.path.c_str(), 1);
    CaptureOptions options = span(path(c.output), {60, 1}, 0, 1000);
    options.width = c.width;
    Outcome outcome = capture(options);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_TRUE(paintedFrames.empty()) << "rendering started";
    EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputErrors,
    ::testing::Values(BadOutput{"out.avi", "unknown container \".avi\"", false, 64},
                      BadOutput{"plain.txt/out.mp4", "cannot write it", false, 64},
                      BadOutput{"plain.txt/frames", "cannot make the folder", false, 64},
                      BadOutput{"out.mp4", "ffmpeg not found", true, 64},
                      BadOutput{"out.mp4", "needs an even width and height", false, 65}));

TEST_F(CaptureTest, AMissingMusicEndsAsInPlayWithNothingLeftBehind) {
    std::remove(path("tidemoss.mp3").c_str());
    Outcome outcome = capture(span(path("out.mp4"), {60, 1}, 0, 1000));
    EXPECT_EQ(outcome.code, 3);
    EXPECT_NE(outcome.err.find("BASS ERROR: Can't play the file"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::ifstream(path("out.mp4")).good()) << "an empty video was left";
}

TEST_F(CaptureTest, CtrlCFinishesAPlayableVideoOfWhatWasCaptured) {
    beforePaintedFrame = [](size_t frame) {
        if (frame == 30) raise(SIGINT);
    };
    Outcome outcome = capture(span(path("out.mp4"), {60, 1}, 0, -1));
    EXPECT_EQ(outcome.signal, SIGINT);
    EXPECT_EQ(outcome.code, 128 + SIGINT);
    // The frame in progress is completed and written; then the capture stops.
    std::vector<ProbedStream> streams = probeStreams(path("out.mp4"));
    const ProbedStream* video = findStream(streams, "video");
    ASSERT_TRUE(video) << "no playable video";
    EXPECT_EQ(video->frames, 31);
    EXPECT_TRUE(findStream(streams, "audio"));
    EXPECT_NE(outcome.out.find("fps: "), std::string::npos) << outcome.out;
}

TEST_F(CaptureTest, TheWholeTimelineEndsWithTheDemo) {
    useTheDemoMusic();
    Outcome outcome = capture(span(path("frames"), {5, 1}, 0, -1));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    // Frames start up to 226.9 s, and the one after, which passes the last part's end.
    EXPECT_EQ(paintedFrames.size(), 1136u);
    EXPECT_TRUE(std::ifstream(path("frames/" + frameFileName(1135))).good());
    EXPECT_FALSE(std::ifstream(path("frames/" + frameFileName(1136))).good());
    // The exit step printed the frame rate, then the capture its output.
    EXPECT_EQ(outcome.out.rfind("fps: ", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find(path("frames") + ": "), std::string::npos) << outcome.out;
    // Standard error is no terminal here: a line at every tenth, then the summary.
    size_t lines = 0;
    for (size_t at = 0; (at = outcome.err.find("capture: part ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 10u) << outcome.err;
    EXPECT_NE(outcome.err.find("capture: 1136 frames"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("1 at 0.00 s, 2 at 21.40 s, 3 at 33.80 s"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("13 at 192.80 s\n"), std::string::npos) << outcome.err;
}

TEST_F(CaptureTest, StillsShowEachPartAtTheMiddleOfItsTime) {
    useTheDemoMusic();
    CaptureOptions options = span(path("stills"), {10, 1}, 0, -1);
    Outcome outcome = capture(options, true);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    for (int part = 1; part <= 13; ++part) {
        char name[32];
        std::snprintf(name, sizeof name, "stills/part%02d.png", part);
        PngImage still = readFrame(path(name));
        ASSERT_EQ(still.width, 64) << name;
        EXPECT_EQ(pixel(still, 63, 47) >> 16, uint32_t(paintedRed(part))) << name;
    }
    EXPECT_NE(outcome.out.find("part07.png: part 7 at 86.50 s"), std::string::npos) << outcome.out;
    PngImage sheet = readFrame(path("stills/contact-sheet.png"));
    EXPECT_GT(sheet.width, 5 * 320);
    EXPECT_GT(sheet.height, 3 * 240);
}

}  // namespace
