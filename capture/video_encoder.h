// A video file written by an ffmpeg child process: raw RGB frames on its standard input, the
// music as raw 16-bit stereo on a second pipe (its descriptor 3), both in step, so that the audio
// track is sample for sample what the demo heard. ffmpeg runs from an argument vector, never a
// shell, in a process group of its own, so that a Ctrl+C reaches only the demo, which then ends
// the file properly.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/virtual_clock.h"

// One of ffmpeg's input pipes, fed by a thread of its own. ffmpeg reads its two inputs in an order
// of its own choosing (one after the other while it opens them, then as its muxer needs them), so
// a demo that wrote both from one thread would sooner or later wait on one pipe while ffmpeg waits
// on the other. Blocks queue up to `limit` at most; the audio's limit is high, as its blocks are
// small and ffmpeg may read it well ahead of the video.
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

struct VideoEncoder {
    std::string path;
    std::string container;  // "mp4", "mkv" or "webm"
    std::string ffmpeg;     // found on PATH
    int width = 640;
    int height = 480;
    FrameRate rate;
    bool lossless = false;
    pid_t child = -1;
    PipeWriter video;
    PipeWriter audio;
    int64_t frames = 0;
    bool madeFile = false;  // the file did not exist before the check
};

// The container a file name asks for, by its extension (any case): "mp4", "mkv", "webm"; "" when
// the name has another extension or none.
std::string videoContainerOf(const std::string& path);
// The file name has an extension of any kind (after the last '/').
bool hasExtension(const std::string& path);

// The first executable `name` on PATH; "" when there is none.
std::string findOnPath(const std::string& name);

// What ffmpeg is asked to do, without the program name.
std::vector<std::string> encoderArguments(const VideoEncoder& encoder);

// Everything that can be known before the first frame: the container, ffmpeg on PATH with the
// encoders the container needs, a size the codec takes, and a file that can be written. False with
// the reason in `error`.
bool checkVideoEncoder(VideoEncoder& encoder, std::string& error);
bool startVideoEncoder(VideoEncoder& encoder, std::string& error);
bool encodeFrame(VideoEncoder& encoder, const uint8_t* rgb, std::string& error);
bool encodeAudio(VideoEncoder& encoder, const int16_t* interleaved, size_t frames, std::string& error);
// Ends both streams and waits for ffmpeg to finish the file. False when ffmpeg failed.
bool finishVideoEncoder(VideoEncoder& encoder, std::string& error);
// Stops ffmpeg without a file (nothing was captured): the child ended, and the file removed unless
// it was there before and ffmpeg never started.
void abandonVideoEncoder(VideoEncoder& encoder);
