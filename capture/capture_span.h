// One span of a capture: the demo run offscreen from its start, the frames before the span run up
// without being written, the frames of the span written to a video segment or to numbered PNGs, and
// their music into the capture's one file of raw samples at the span's own place in it. A capture
// is one span in its own process, or several, each in a process of its own (--jobs).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "capture/capture.h"
#include "capture/capture_session.h"
#include "capture/video_encoder.h"
#include "demo/demo.h"

// What a span tells the capture while it runs and when it ends. It may sit in memory shared with
// the parent process, so it holds plain values and atomics only.
struct SpanReport {
    std::atomic<int64_t> written{0};  // frames of the span written so far
    std::atomic<int> part{1};         // the part on screen
    std::atomic<int> demoMs{0};       // the demo time, in ms
    std::atomic<int> runUpMs{-1};     // the wall time its run-up took; -1 while it runs up (or had none)
    // Set before the span ends.
    int64_t partStarts[demoPartCount + 1] = {};  // the first written frame of each part, counted from the span's start; -1: none
    bool demoEnded = false;       // the demo's exit step came
    int code = -1;                // the span's exit code
    int stoppedBy = 0;            // the signal that stopped it early
};

struct CaptureSpan {
    CaptureOptions options;
    int64_t firstFrame = 0;     // frames [firstFrame, endFrame) of the run are written
    int64_t endFrame = 0;
    int64_t captureFirst = 0;   // the capture's first frame: frame numbers and audio offsets count from it
    bool video = false;
    VideoSettings settings;     // checked
    std::string segment;
    std::string frameFolder;    // PNG frames are written here
    int audioFd = -1;           // raw samples of the whole capture, written at their place
    int64_t audioOffset = 0;    // where the capture's first sample goes in the file
    bool progress = false;      // draw the progress line on standard error
    int64_t progressTotal = 0;  // frames the progress line counts to
    SpanReport* report = nullptr;
};

// Runs the span. The exit code: 0 done (or stopped early by a signal, with what was written
// finished: `report->stoppedBy`), 2 an output that failed (`failure` says how), 4 no offscreen GL,
// or the code of a data or music error as in play.
int captureSpan(CaptureSession& session, CaptureSpan& span, std::string& failure);
