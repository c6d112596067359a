// A video written by ffmpeg children in two steps. Each span of frames is encoded on its own into a
// segment: raw RGB frames on the standard input of one ffmpeg, which writes that span's video
// stream alone (NUT keeps the exact frame rate as its time base). When every span is done, one more
// ffmpeg joins the segments without re-encoding them and muxes the music beside them, read from a
// file of raw samples, so the audio track is sample for sample what the demo heard and is encoded
// once however many spans there were. ffmpeg runs from an argument vector, never a shell, in a
// process group of its own, so that a Ctrl+C reaches only the demo, which then ends the files.
//
// One pipe per ffmpeg, and no audio beside the frames: an encoder fed two pipes from one producer
// can wait on one of them while the producer waits on the other.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/capture_options.h"
#include "runtime/virtual_clock.h"

// ffmpeg's standard input, fed by a thread of its own so that the renderer goes on with the next
// frame while ffmpeg reads this one. At most `limit` frames wait in the queue.
struct PipeWriter {
    int fd = -1;
    size_t limit = 4;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;
    std::vector<std::vector<uint8_t>> spare;
    std::thread thread;
    bool closing = false;
    int failure = 0;  // errno of the write that failed
};

// What every segment and the join are made with.
struct VideoSettings {
    std::string path;       // the output as given, for messages
    std::string container;  // "mp4", "mkv" or "webm"
    std::string ffmpeg;     // found on PATH
    int width = 640;
    int height = 480;
    FrameRate rate;
    bool lossless = false;
    int quality = -1;        // --quality; -1: the codec's default above
    bool chroma444 = false;  // --chroma 444: full-resolution colour for H.264 and VP9
    int threads = 0;         // the encoder's threads per segment; 0 leaves it to ffmpeg
    int lookahead = 20;      // frames x264 looks ahead to spend its bits
    std::string preset = "fast";  // x264's speed against file size; the quality factor stays the same
};

// The segment being written.
struct VideoEncoder {
    VideoSettings settings;
    std::string segment;
    pid_t child = -1;
    int errors = -1;  // what ffmpeg says, in memory
    PipeWriter video;
    int64_t frames = 0;
};

// The music encoded while the frames render, for a codec whose packets the join can copy exactly
// (AAC: the join would otherwise spend seconds on it after the last frame, 7 s for the whole
// demo, a sixth of a capture at 640 x 480). Samples go in as the jobs complete them, in order.
struct AudioEncoder {
    VideoSettings settings;
    std::string path;   // the encoded music, in the work folder
    pid_t child = -1;
    int errors = -1;
    PipeWriter samples;
    int64_t fed = 0;    // sample frames fed so far
    bool failed = true;  // not started, or no longer of use: the join encodes the samples
};

// One finished segment: its file and the frames it holds.
struct Segment {
    std::string file;
    int64_t frames = 0;
};

// The container a file name asks for, by its extension (any case): "mp4", "mkv", "webm"; "" when
// the name has another extension or none.
std::string videoContainerOf(const std::string& path);
// The file name has an extension of any kind (after the last '/').
bool hasExtension(const std::string& path);

// The policy of every segment's encoder, made once for a capture from its options and the machine:
// the output, size, rate and quality asked for, and x264's threads, look-ahead and preset for
// `jobs` jobs side by side on `cores` cores. Checked by checkVideoSettings.
VideoSettings videoSettingsFor(const CaptureOptions& options, int jobs, long cores);

// The first executable `name` on PATH; "" when there is none.
std::string findOnPath(const std::string& name);

// What ffmpeg is asked to do, without the program name: encode the frames on its standard input
// into `segment`; join `list` (an ffconcat file of segments) with the raw 44100 Hz stereo
// samples of `audio` into `output`.
std::vector<std::string> segmentArguments(const VideoSettings& settings, const std::string& segment);
std::vector<std::string> joinArguments(const VideoSettings& settings, const std::string& list, const std::string& audio,
                                       bool audioEncoded, const std::string& output);

// Everything that can be known before the first frame: the container, ffmpeg on PATH with the
// encoders the container needs, a size and options the codec takes. False with the reason.
bool checkVideoSettings(VideoSettings& settings, std::string& error);

bool startSegment(VideoEncoder& encoder, const VideoSettings& settings, const std::string& segment, std::string& error);
bool encodeFrame(VideoEncoder& encoder, const uint8_t* rgb, std::string& error);
// Ends the frames and waits for ffmpeg to finish the segment. False when ffmpeg failed or the wait
// was abandoned (see waitForChild).
bool finishSegment(VideoEncoder& encoder, std::string& error);
// Stops ffmpeg at once and removes the segment.
void abandonSegment(VideoEncoder& encoder);

// Whether the container's music is encoded beside the frames (startMusicEncoder) rather than at the join.
bool encodesMusicEarly(const VideoSettings& settings);
// Starts the music's encoder, writing `path`. False when it does not start; the join then encodes.
bool startMusicEncoder(AudioEncoder& encoder, const VideoSettings& settings, const std::string& path);
// The next `frames` stereo sample frames, 16-bit, interleaved: taken, or with `wait` false not
// taken while the encoder still has enough queued (the supervisor of the jobs never waits on it),
// or failed once the encoder has failed.
enum class MusicFed { taken, full, failed };
MusicFed feedMusic(AudioEncoder& encoder, const int16_t* interleaved, size_t frames, bool wait);
// An encoder that takes nothing for this long has stalled; the join encodes the music instead.
constexpr std::chrono::milliseconds musicStallLimit{10000};
// Ends the samples and waits for the encoder: true when `path` holds all that was fed. A stall or
// a stop signal abandons it (false).
bool finishMusic(AudioEncoder& encoder);
// Stops the encoder at once and removes its file.
void abandonMusic(AudioEncoder& encoder);

// Writes the ffconcat list of `segments` to `list` (each named relative to the list's folder), then
// runs the join into `output`: `audio` is the raw samples to encode, or with `audioEncoded` the
// music already encoded, which is copied. False with the reason.
bool joinSegments(const VideoSettings& settings, const std::vector<Segment>& segments, const std::string& list,
                  const std::string& audio, bool audioEncoded, const std::string& output, std::string& error);

// Waits for a child to end, looking every few milliseconds at `abandon`: when it says so the child
// is killed and the wait ends with false. True with its status otherwise.
bool waitForChild(pid_t child, int& status, bool (*abandon)());
