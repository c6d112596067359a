// The capture in-process, with the painted parts and a tone made here as the music: what it writes
// for a span (folder of frames and music.wav, each video container), its errors before rendering,
// Ctrl+C, the demo's own end, and the stills.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <map>
#include <fstream>
#include <ostream>

#include "capture/capture.h"
#include "tests/capture/in_process_capture.h"
#include "capture/frame_folder.h"
#include "tests/capture/painted_parts.h"
#include "tests/capture/probe.h"
#include "tests/support/music_files.h"
#include "tests/support/scratch.h"
#include "tools/png/png_image.h"
#include "tools/levels/levels.h"

using tidemoss::DecodedAudio;
using tidemoss::decodeMp3;

namespace {

// Each test gets a fresh fixture, so a scratch folder of its own. The painted parts' record and
// the hook beforePaintedFrame are outside the fixture, though, so both ends of a test reset them;
// otherwise frames painted by one test would be counted in the next.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPaintedParts();
        // The tone lies where the capture looks for the demo's music. At about 1.25 s it is
        // shorter than most spans here, so music that loops is the normal case in this fixture,
        // not a special one.
        ASSERT_TRUE(makeToneMp3(scratch.file("tidemoss.mp3"), {0.75, 0.5, 0.5, 0.25, 44100, 2}));
    }
    void TearDown() override { resetPaintedParts(); }

    // Gives the options that tests then alter one by one. A toMs of -1 sets no end, so the capture
    // runs until the demo ends or a signal stops it. The frames are a tiny 64 x 48, which keeps
    // reading them back pixel by pixel cheap.
    CaptureOptions span(const std::string& output, FrameRate rate, int64_t fromMs, int64_t toMs) const {
        CaptureOptions options;
        options.output = output;
        options.rate = rate;
        options.width = 64;
        options.height = 48;
        options.fromMs = fromMs;
        options.toMs = toMs;
        options.jobs = 1;  // in this process, where the painted parts record what they drew
        return options;
    }

    // Runs in the scratch folder and returns the exit code, the signal and both output texts as
    // data, so a test can look at an interrupted capture without being ended itself.
    Outcome capture(const CaptureOptions& options, bool stills = false) {
        return captureInProcess(scratch.path, options, stills);
    }

    std::string path(const std::string& name) const { return scratch.file(name); }

    // The demo's own music, which outlasts the timeline: the short tone would restart the clock
    // before the first part ends.
    void useTheDemoMusic() {
        // SetUp has already put the tone under this name, and symlink fails on a name that exists,
        // so the tone has to go first.
        std::remove(path("tidemoss.mp3").c_str());
        ASSERT_EQ(symlink(QUARZEL_BUILD_DIR "/tidemoss.mp3", path("tidemoss.mp3").c_str()), 0);
    }

    ScratchDir scratch;
};

// An ASSERT can only stand in a function that returns void, so a failed read is recorded with
// EXPECT and the test goes on with whatever the image holds. Callers check the size before they
// trust a pixel's position.
PngImage readFrame(const std::string& path) {
    PngImage image;
    std::string error;
    EXPECT_TRUE(readPng(path, image, error)) << error;
    return image;
}

// RGBA of the pixel x from the left, y from the top.
uint32_t pixel(const PngImage& image, int x, int y) {
    // Four bytes a pixel, rows from the top: in a 64 wide image the pixel (0, 47) is at byte 47 *
    // 64 * 4 = 12032. Alpha is left out of the result, so bytes 10 20 30 FF in hexadecimal give
    // 0x102030.
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST_F(CaptureTest, AFolderHoldsTheFramesOfTheSpanAndTheirMusic) {
    FrameRate rate{25, 1};
    Outcome outcome = capture(span(path("frames"), rate, 1000, 2000));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.signal, 0);
    int64_t first = firstFrameFrom(rate, 1000);  // frame 25
    // Files are numbered from 0 within the span, while paintedFrames counts from the demo's first
    // frame: file 0 is painted frame 25. The parts therefore have to paint the 25 frames before
    // the span as well, or the two would not line up.
    for (int k = 0; k < 25; ++k) {
        PngImage image = readFrame(path("frames/" + frameFileName(k)));
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 48);
        const PaintedFrame& painted = paintedFrames[size_t(first + k)];
        EXPECT_EQ(painted.ms, frameStartMs(rate, first + k));
        // Rows come top first: the white quarter at the top, the frame's part and levels below.
        EXPECT_EQ(pixel(image, 0, 0), 0xFFFFFFu) << "frame " << k;
        // The expected colour is built from what the part recorded while painting: the part in
        // red, the left level in green, the right level in blue. A frame written under the wrong
        // number, or with the levels of another moment, gives another colour.
        uint32_t below = uint32_t(paintedRed(painted.part)) << 16 | uint32_t(painted.levelLeft) << 8 | uint32_t(painted.levelRight);
        // Keeps clear of column ms / 10 % 64, which would otherwise be the one read now and then.
        // The frame at 1280 ms gives 128 % 64 = 0, so that frame is read at x = 1.
        int x = (painted.ms / 10 % 64) == 0 ? 1 : 0;
        EXPECT_EQ(pixel(image, x, 47), below) << "frame " << k;
    }
    // The span's end is exclusive: demo frame 50 starts at exactly 2000 ms and is not part of it,
    // so the files stop at number 24.
    EXPECT_FALSE(std::ifstream(path("frames/" + frameFileName(25))).good()) << "a frame past the span";

    // music.wav is the looped music sample for sample, from the first frame's start to the end of
    // the last one's.
    std::vector<uint8_t> wav = readFileBytes(path("frames/music.wav"));
    // The header must be there before anything is compared behind it, since the code below reads
    // at offset 44 without asking again.
    ASSERT_GE(wav.size(), 44u);
    int64_t begin = frameStartSample(rate, first);
    int64_t end = frameStartSample(rate, first + 25);
    // Four bytes for each moment, two channels of 16 bits. One second at 44100 Hz gives 44 + 44100
    // * 4 = 176444 bytes.
    ASSERT_EQ(wav.size(), 44 + size_t(end - begin) * 4);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    DecodedAudio music;
    // decodeMp3 returns its error as text, so an empty string means success.
    ASSERT_EQ(decodeMp3(path("tidemoss.mp3"), music), "");
    // The samples can be read in place because offset 44 is even, as int16_t needs, and because
    // WAV stores them low byte first like the machine running the test.
    const int16_t* samples = reinterpret_cast<const int16_t*>(wav.data() + 44);
    int64_t length = int64_t(music.frames());
    int64_t mismatches = 0;
    for (int64_t i = begin; i < end; ++i) {
        // Past the end of the track the music starts again at its first sample. With a track of
        // 55125 samples, sample 60000 of the demo would be sample 4875 of the track.
        int64_t at = i % length;
        // Differences are counted and checked once after the loop. An EXPECT here could print tens
        // of thousands of failures for a single shifted sample.
        mismatches += samples[2 * (i - begin)] != music.samples[2 * at] || samples[2 * (i - begin) + 1] != music.samples[2 * at + 1];
    }
    EXPECT_EQ(mismatches, 0);

    EXPECT_NE(outcome.out.find("fps: "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(path("frames") + ": "), std::string::npos) << outcome.out;
}

// The file name's extension picks the container, and lossless picks other codecs within it. The
// last two fields are the codec names the probe must report.
struct Container {
    const char* file;
    bool lossless;
    const char* video;
    const char* audio;
};

// GoogleTest finds this by the argument's type and uses it to name the parameter in its messages;
// without it a failure would show the struct as raw bytes.
void PrintTo(const Container& c, std::ostream* out) { *out << c.file << (c.lossless ? " lossless" : ""); }

class VideoCapture : public CaptureTest, public ::testing::WithParamInterface<Container> {};

TEST_P(VideoCapture, HasBothStreamsWithEveryFrameOfTheSpan) {
    const Container& c = GetParam();
    // Frame n starts at n * 1001 / 30000 s. Frame 14 is at 467 ms, frame 15 at 500.5 ms, frame 59
    // at 1968.6 ms and frame 60 at 2002 ms, so the span holds frames 15 to 59, which are 45.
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

// The name out.MP4 is in capitals on purpose: the extension has to be recognised in either case.
// WebM keeps the same codec names with and without lossless, while the other two containers change
// at least their audio codec.
INSTANTIATE_TEST_SUITE_P(Containers, VideoCapture,
                         ::testing::Values(Container{"out.mp4", false, "h264", "aac"},
                                           Container{"out.mkv", false, "h264", "aac"},
                                           Container{"out.webm", false, "vp9", "opus"},
                                           Container{"out.MP4", true, "h264", "alac"},
                                           Container{"lossless.mkv", true, "ffv1", "flac"},
                                           Container{"lossless.webm", true, "vp9", "opus"}));

TEST_F(CaptureTest, FullColourResolutionTakesAnySize) {
    for (const char* file : {"full.mp4", "full.webm"}) {
        CaptureOptions options = span(path(file), {30, 1}, 0, 1000);
        // Both sides are odd. With halved colour resolution H.264 cannot take such a size, and the
        // capture refuses it (see the width of 65 among the output errors); with a colour value
        // for each pixel the limit is gone.
        options.width = 65;
        options.height = 49;
        options.chroma444 = true;
        options.quality = 10;
        Outcome outcome = capture(options);
        ASSERT_EQ(outcome.code, 0) << file << ": " << outcome.err;
        std::vector<ProbedStream> streams = probeStreams(path(file));
        const ProbedStream* video = findStream(streams, "video");
        ASSERT_TRUE(video) << file;
        EXPECT_EQ(video->frames, 30) << file;
    }
}

TEST_F(CaptureTest, LosslessVideoGivesBackTheFramesBitForBit) {
    FrameRate rate{20, 1};
    ASSERT_EQ(capture(span(path("frames"), rate, 3000, 4000)).code, 0);
    // Puts the pixels of the frame files into the layout of decodeToRgb: three bytes a pixel,
    // alpha skipped, one frame after the other. That is 64 * 48 * 3 = 9216 bytes a frame and
    // 184320 for the 20 frames.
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
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings, some 180 KB of
        // binary each, when they differ.
        EXPECT_TRUE(decodeToRgb(path(file)) == expected) << file << " does not decode to the captured frames";
    }
}

// One capture that has to be refused, with a piece of the message it must give. A quality of -1
// stands for an option that was not given, so the rows that are not about quality can leave it
// out.
struct BadOutput {
    const char* output;  // in the scratch folder
    const char* message;
    bool noFfmpeg;
    int width;
    int quality = -1;
    bool lossless = false;
};

void PrintTo(const BadOutput& c, std::ostream* out) { *out << c.output << ": " << c.message; }

class OutputErrors : public CaptureTest, public ::testing::WithParamInterface<BadOutput> {};

TEST_P(OutputErrors, EndWithCode2BeforeAnyFrame) {
    const BadOutput& c = GetParam();
    // A regular file in the place of a folder: a path that goes through it can neither be opened
    // nor created, even by root, unlike a folder that merely lacks write permission.
    std::ofstream(path("plain.txt")) << "a file, not a folder";
    // Kept as a copy, since the pointer from getenv may no longer be valid once setenv has changed
    // the variable.
    std::string savedPath = getenv("PATH");
    // The scratch folder holds no ffmpeg, so a PATH of that folder alone makes the search for it
    // fail.
    if (c.noFfmpeg) setenv("PATH", scratch.path.c_str(), 1);
    CaptureOptions options = span(path(c.output), {60, 1}, 0, 1000);
    options.width = c.width;
    options.quality = c.quality;
    options.lossless = c.lossless;
    Outcome outcome = capture(options);
    // The environment belongs to the whole process, and later tests need ffmpeg again, so PATH is
    // put back before any check.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // The order is what counts here: the options and the output are judged before the first frame,
    // so a typing mistake does not cost the user a long rendering.
    EXPECT_TRUE(paintedFrames.empty()) << "rendering started";
    EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputErrors,
    ::testing::Values(BadOutput{"out.avi", "unknown container \".avi\"", false, 64},
                      BadOutput{"plain.txt/out.mp4", "plain.txt/out.mp4: Not a directory", false, 64},
                      BadOutput{"plain.txt/frames", "cannot make the folder", false, 64},
                      BadOutput{"out.mp4", "ffmpeg not found", true, 64},
                      BadOutput{"out.mp4", "needs an even width and height", false, 65},
                      BadOutput{"out.mp4", "--quality 52: H.264 takes 0 to 51", false, 64, 52},
                      BadOutput{"out.mkv", "--quality has no meaning with --lossless", false, 64, 10, true},
                      BadOutput{"frames", "--quality goes with a video", false, 64, 10}));

// A missing track is found after the output has been accepted, hence code 3 and not the 2 of the
// output errors. By then the capture may have begun its video, so the test also makes sure that no
// file with the output's name is there.
TEST_F(CaptureTest, AMissingMusicEndsAsInPlayWithNothingLeftBehind) {
    std::remove(path("tidemoss.mp3").c_str());
    Outcome outcome = capture(span(path("out.mp4"), {60, 1}, 0, 1000));
    EXPECT_EQ(outcome.code, 3);
    EXPECT_NE(outcome.err.find("BASS ERROR: Can't play the file"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::ifstream(path("out.mp4")).good()) << "an empty video was left";
}

TEST_F(CaptureTest, CtrlCFinishesAPlayableVideoOfWhatWasCaptured) {
    // Frames are counted from 0, so the signal comes just before the 31st is painted. That frame
    // is still finished, and frames 0 to 30 make the 31 expected below.
    beforePaintedFrame = [](size_t frame) {
        if (frame == 30) raise(SIGINT);
    };
    Outcome outcome = capture(span(path("out.mp4"), {60, 1}, 0, -1));
    EXPECT_EQ(outcome.signal, SIGINT);
    // The code a shell reports for a process ended by a signal: 128 + 2 = 130 for SIGINT.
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
    // At 5 frames a second frame 1134 starts at 226.8 s, still before the end at 226.9 s, and
    // frame 1135 at 227.0 s is the first past it. Counted from 0 that makes 1136 frames, the last
    // of them in file 1135.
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
    // The position moves on by one after each hit, or find would return the same line for ever.
    for (size_t at = 0; (at = outcome.err.find("capture: part ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 10u) << outcome.err;
    EXPECT_NE(outcome.err.find("capture: 1136 frames"), std::string::npos) << outcome.err;
    // A part's change takes a step of its own: part 1 ends at 21.0 s, the frame at 21.2 s is the
    // first past that, and part 2 starts with the next one at 21.4 s.
    EXPECT_NE(outcome.err.find("1 at 0.00 s, 2 at 21.40 s, 3 at 33.80 s"), std::string::npos) << outcome.err;
    // The line break right after the time shows that part 13 is the last in the list.
    EXPECT_NE(outcome.err.find("13 at 192.80 s\n"), std::string::npos) << outcome.err;
}

// Every file of a folder of frames, by name.
std::map<std::string, std::vector<uint8_t>> folderFiles(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    // A folder that cannot be opened gives an empty map. Two such maps would be equal, so a test
    // has to check the size of one before it compares.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // Leaves out the entries "." and "..", which are folders, and with them every hidden
            // name.
            if (entry->d_name[0] != '.') files[entry->d_name] = readFileBytes(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    return files;
}

TEST_F(CaptureTest, JobsSideBySideGiveTheFramesAndMusicOfOneJob) {
    // A span across part 1's end, cut at frames that are no multiple of the job count, and with a
    // music track that wraps inside it.
    FrameRate rate{30000, 1001};
    // Frame 591 is the first that starts at or after 19.7 s and frame 668 the last before 22.3 s,
    // which makes 78.
    ASSERT_EQ(capture(span(path("one"), rate, 19700, 22300)).code, 0);
    std::map<std::string, std::vector<uint8_t>> one = folderFiles(path("one"));
    ASSERT_EQ(one.size(), 79u);  // 78 frames and music.wav
    // Seven jobs cannot share 78 frames equally (7 * 11 = 77), so this also covers jobs of
    // different lengths.
    for (int jobs : {2, 3, 7}) {
        CaptureOptions options = span(path("many" + std::to_string(jobs)), rate, 19700, 22300);
        options.jobs = jobs;
        Outcome outcome = capture(options);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        // Names and contents are compared together: a frame that is missing, left over,
        // misnumbered or painted differently fails the test, and so does any changed byte of
        // music.wav.
        EXPECT_TRUE(folderFiles(options.output) == one) << jobs << " jobs";
        EXPECT_NE(outcome.err.find("capture: 78 frames"), std::string::npos) << outcome.err;
        // Part 1 alone is listed although the span passes 21 s, because the short tone keeps
        // restarting the demo clock before part 1 can end. The jobs have to agree on that too.
        EXPECT_NE(outcome.err.find("capture: parts 1 at 0.00 s\n"), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(", " + std::to_string(jobs) + " jobs"), std::string::npos) << outcome.err;
    }
}

TEST_F(CaptureTest, JobsJoinIntoOneVideoWithNoFrameLostOrDoubled) {
    FrameRate rate{60000, 1001};
    ASSERT_EQ(capture(span(path("frames"), rate, 1000, 3000)).code, 0);
    std::string expected;
    // Frame 60 starts at 1001 ms and frame 180 at 3003 ms, so the span holds frames 60 to 179: 120
    // frames, lasting 2.002 s.
    int64_t frames = firstFrameFrom(rate, 3000) - firstFrameFrom(rate, 1000);
    for (int64_t k = 0; k < frames; ++k) {
        PngImage image = readFrame(path("frames/" + frameFileName(k)));
        for (size_t i = 0; i < image.rgba.size(); i += 4) expected.append(reinterpret_cast<const char*>(&image.rgba[i]), 3);
    }
    for (const char* file : {"lossless.mkv", "lossless.mp4", "lossy.mp4", "lossy.webm"}) {
        CaptureOptions options = span(path(file), rate, 1000, 3000);
        // The name decides: rfind with position 0 matches only at the start of the string, so
        // "lossy.mp4" stays lossy.
        options.lossless = std::string(file).rfind("lossless", 0) == 0;
        options.jobs = 4;
        Outcome outcome = capture(options);
        ASSERT_EQ(outcome.code, 0) << file << ": " << outcome.err;
        std::vector<ProbedStream> streams = probeStreams(path(file));
        const ProbedStream* video = findStream(streams, "video");
        ASSERT_TRUE(video && findStream(streams, "audio")) << file;
        // A frame lost or doubled where two jobs meet changes this count. It is the main check for
        // the lossy files, whose pixels cannot be compared exactly.
        EXPECT_EQ(video->frames, frames) << file;
        EXPECT_NEAR(probeDuration(path(file)), double(frames) * 1001 / 60000, 0.03) << file;
        if (options.lossless) { EXPECT_TRUE(decodeToRgb(path(file)) == expected) << file << " differs from the frames"; }
    }
    // With jobs, AAC is encoded while they render and copied in at the join; it must decode to the
    // samples of the music a single job's join encodes, priming and length included.
    CaptureOptions single = span(path("single.mp4"), rate, 1000, 3000);
    single.jobs = 1;
    ASSERT_EQ(capture(single).code, 0);
    std::string music = decodeMusic(path("single.mp4"));
    // Two captures without any music would also compare equal below, so the reference must hold
    // something.
    EXPECT_FALSE(music.empty());
    EXPECT_TRUE(decodeMusic(path("lossy.mp4")) == music) << "the music of four jobs differs from one job's";
}

// What a test leaves in the scratch folder before a capture that must not touch it: a video and
// a folder of frames of the user's own.
struct UserFiles {
    std::vector<uint8_t> video = {'m', 'i', 'n', 'e'};
    std::vector<uint8_t> frame = {'f', 'r', 'a', 'm', 'e'};
};

// Uses the very names a folder capture writes, its first frame and music.wav. A capture that put
// files in place before it was sure of success would overwrite them.
void writeUserFiles(const ScratchDir& scratch, const UserFiles& files) {
    scratch.write("keep.mp4", files.video);
    mkdir(scratch.file("keep").c_str(), 0777);
    scratch.write("keep/" + frameFileName(0), files.frame);
    scratch.write("keep/music.wav", files.frame);
}

// Nothing but what the test put there: no temporaries, no work folders.
std::vector<std::string> hiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that is not there also gives an empty list, so the result says something only about
    // a folder known to exist.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name[0] == '.' && name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

struct EarlyEnd {
    const char* what;
    bool noMusic;      // else a Ctrl+C before the span's first frame
    int code;
};

void PrintTo(const EarlyEnd& c, std::ostream* out) { *out << c.what; }

class EarlyEnds : public CaptureTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(EarlyEnds, LeaveTheOutputAsItWas) {
    const EarlyEnd& c = GetParam();
    UserFiles user;
    writeUserFiles(scratch, user);
    // Without the track the capture ends before any frame is painted, so the signal set up below
    // never comes and the code is 3 instead of 130.
    if (c.noMusic) std::remove(path("tidemoss.mp3").c_str());
    // Both kinds of output exist already, a file and a folder, and both are checked after each
    // run, so damage to the one not named is found as well.
    for (const char* output : {"keep.mp4", "keep"}) {
        resetPaintedParts();
        beforePaintedFrame = [](size_t frame) {
            // At 60 frames a second the span from 1000 ms begins with frame 60. Frame 10 is before
            // it, so there is nothing captured yet that could be kept, and the user's output has
            // to stay.
            if (frame == 10) raise(SIGINT);
        };
        Outcome outcome = capture(span(path(output), {60, 1}, 1000, 2000));
        EXPECT_EQ(outcome.code, c.code) << output << ": " << outcome.err;
        EXPECT_EQ(readFileBytes(path("keep.mp4")), user.video) << output;
        EXPECT_EQ(readFileBytes(path("keep/" + frameFileName(0))), user.frame) << output;
        EXPECT_EQ(readFileBytes(path("keep/music.wav")), user.frame) << output;
        EXPECT_EQ(hiddenFiles(scratch.path), std::vector<std::string>{}) << output;
        EXPECT_EQ(hiddenFiles(path("keep")), std::vector<std::string>{}) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, EarlyEnds,
                         ::testing::Values(EarlyEnd{"a music error", true, 3},
                                           EarlyEnd{"Ctrl+C before --from", false, 128 + SIGINT}));

TEST_F(CaptureTest, OutputsThatAreNoRegularFileAreRefused) {
    // Opening a FIFO for writing waits until somebody reads from it, so a capture that simply
    // opened its output would hang here. The kind of file has to be looked at first.
    ASSERT_EQ(mkfifo(path("pipe.mp4").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(path("frames").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo(path("frames/music.wav").c_str(), 0666), 0);
    std::vector<std::pair<std::string, const char*>> cases = {
        {"/dev/full", "a character device"},
        {path("pipe.mp4"), "a FIFO"},
        {path("frames"), "frames/music.wav: not a regular file"},
    };
    // A device node of the test's own, where the test may make one.
    bool root = mknod(path("device.mp4").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    // Making a device node needs privileges. Where mknod fails, the case is left out instead of
    // failing the test.
    if (root) cases.push_back({path("device.mp4"), "a character device"});
    for (const auto& [output, message] : cases) {
        Outcome outcome = capture(span(output, {60, 1}, 0, 500));
        EXPECT_EQ(outcome.code, 2) << output;
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
        EXPECT_TRUE(paintedFrames.empty()) << output << ": rendering started";
    }
    // The refused files must still be what they were. Output written to a temporary and renamed
    // over the name would have turned them into regular files.
    struct stat info;
    EXPECT_TRUE(stat(path("pipe.mp4").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(stat(path("frames/music.wav").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    if (root) { EXPECT_TRUE(stat(path("device.mp4").c_str(), &info) == 0 && S_ISCHR(info.st_mode)); }
    EXPECT_EQ(hiddenFiles(scratch.path), std::vector<std::string>{});
}

TEST_F(CaptureTest, ASymlinkIsWrittenThroughAndTheReplacedFileKeepsItsMode) {
    scratch.write("target.mp4", {'o', 'l', 'd'});
    // A mode unlike the 0644 that a new file usually gets, so a kept mode can be told from a
    // default one.
    ASSERT_EQ(chmod(path("target.mp4").c_str(), 0640), 0);
    // The link's target is relative and counts from the folder of the link, not from the current
    // folder.
    ASSERT_EQ(symlink("target.mp4", path("link.mp4").c_str()), 0);
    ASSERT_EQ(capture(span(path("link.mp4"), {60, 1}, 0, 500)).code, 0);
    struct stat info;
    // lstat looks at the link itself, where stat would follow it. If the capture had replaced the
    // link by its video, this would show a regular file.
    ASSERT_EQ(lstat(path("link.mp4").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(path("target.mp4").c_str(), &info), 0);
    // The mask removes the bits for the file's type and leaves the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    const ProbedStream* video = nullptr;
    std::vector<ProbedStream> streams = probeStreams(path("target.mp4"));
    video = findStream(streams, "video");
    ASSERT_TRUE(video);
    // Frames 0 to 29; frame 30 starts at exactly 500 ms and is outside the span.
    EXPECT_EQ(video->frames, 30);
    EXPECT_EQ(hiddenFiles(scratch.path), std::vector<std::string>{});
}

TEST_F(CaptureTest, AShortTrackStillEndsAtTheDemosLength) {
    // The tone restarts the demo clock every 1.25 s, so the demo never reaches its end.
    beforePaintedFrame = [](size_t frame) {
        // Well past the 1136 frames expected, so it can only come into play when the capture fails
        // to stop, and then it turns an endless run into a failed test.
        if (frame == 2000) raise(SIGINT);  // should the capture not end by itself
    };
    Outcome outcome = capture(span(path("frames"), {5, 1}, 0, -1));
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("capture: 1136 frames"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("restarted the demo clock before the demo's end; stopped at 226.9 s"),
              std::string::npos) << outcome.err;
    EXPECT_TRUE(std::ifstream(path("frames/" + frameFileName(1135))).good());
    EXPECT_FALSE(std::ifstream(path("frames/" + frameFileName(1136))).good());
}

// The parameter is the output's name. The names with "keep" exist before the capture, the others
// are new.
class FullDisk : public CaptureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDisk, FailsWithNothingLeftBehind) {
    // A file size limit stands in for a full disk: every write past it fails (EFBIG).
    UserFiles user;
    writeUserFiles(scratch, user);
    std::string output = GetParam();
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be set
    // again without privileges. The limit counts for each file by itself, and child processes
    // inherit it.
    limit.rlim_cur = 100 * 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Long enough to pass the limit whatever the output is: in a folder, 4 s of music alone take 4
    // * 44100 * 4 = 705600 bytes, seven times what is allowed.
    CaptureOptions options = span(path(output), {60, 1}, 0, 4000);
    options.width = 320;
    options.height = 240;
    Outcome outcome = capture(options);
    // Lifted before the checks, since the limit holds for the whole process and would also hit
    // what this test and later ones write.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(outcome.code, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("File too large"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find(output + ": "), std::string::npos) << "success was told: " << outcome.out;
    if (output == "keep.mp4") { EXPECT_EQ(readFileBytes(path("keep.mp4")), user.video); }
    if (output == "keep") { EXPECT_EQ(readFileBytes(path("keep/" + frameFileName(0))), user.frame); }
    if (output == "keep") { EXPECT_EQ(readFileBytes(path("keep/music.wav")), user.frame); }
    // An output that did not exist before must not exist afterwards: a cut-off video or folder
    // would look like a result.
    if (output != "keep.mp4" && output != "keep") { EXPECT_NE(access(path(output).c_str(), F_OK), 0) << "left behind"; }
    EXPECT_EQ(hiddenFiles(scratch.path), std::vector<std::string>{});
    EXPECT_EQ(hiddenFiles(path("keep")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullDisk, ::testing::Values("keep.mp4", "new.mkv", "new.webm", "keep", "newframes"));

TEST_F(CaptureTest, StillsStoppedHalfWayLeaveTheEarlierOnesAsTheyWere) {
    useTheDemoMusic();
    ASSERT_EQ(mkdir(path("stills").c_str(), 0777), 0);
    scratch.write("stills/part01.png", {'m', 'i', 'n', 'e'});
    beforePaintedFrame = [](size_t frame) {
        // At 10 frames a second this is 50 s into the demo, between part 1's middle at 10.5 s and
        // part 7's at 86.5 s.
        if (frame == 500) raise(SIGINT);  // part 1's still is taken, part 7's is not
    };
    Outcome outcome = capture(span(path("stills"), {10, 1}, 0, -1), true);
    EXPECT_EQ(outcome.code, 128 + SIGINT) << outcome.err;
    // Part 1's still was ready when the signal came, yet the user's file is untouched: the stills
    // take their names only when the whole set is complete.
    EXPECT_EQ(readFileBytes(path("stills/part01.png")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_NE(access(path("stills/contact-sheet.png").c_str(), F_OK), 0);
    EXPECT_EQ(hiddenFiles(path("stills")), std::vector<std::string>{});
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
        // The shift leaves only the red byte, which tells the part. Green and blue carry the
        // music's levels, which differ from moment to moment.
        EXPECT_EQ(pixel(still, 63, 47) >> 16, uint32_t(paintedRed(part))) << name;
    }
    // Part 7 runs from 77.0 s to 96.0 s, and (77.0 + 96.0) / 2 = 86.5.
    EXPECT_NE(outcome.out.find("part07.png: part 7 at 86.50 s"), std::string::npos) << outcome.out;
    PngImage sheet = readFrame(path("stills/contact-sheet.png"));
    // The stills are only 64 x 48 here, so even all 13 side by side would be 832 wide. The sheet
    // must be larger than 1600 x 720 all the same, so its size does not come from adding up the
    // stills.
    EXPECT_GT(sheet.width, 5 * 320);
    EXPECT_GT(sheet.height, 3 * 240);
}

}  // namespace
