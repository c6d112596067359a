// What the capture and the stills share while they run the demo offscreen: the way the demo's end
// comes back to them, the signals that stop them early, and the progress line.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>

// The demo ended (its exit step, or a fatal report with that exit code). Thrown by the exit step
// that a CaptureSession installs, so that the capture regains control and finishes its output.
struct DemoEnded {
    int code;
};

// For its lifetime: the exit step throws DemoEnded, the first SIGINT or SIGTERM only notes the
// signal for captureStopSignal() (a second one ends the process by it), SIGPIPE is ignored (a failed ffmpeg shows as a failed write). Notices stay
// off: errors go to standard error only.
struct CaptureSession {
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;
    struct sigaction previousInt = {};
    struct sigaction previousTerm = {};
    struct sigaction previousPipe = {};
};

// The SIGINT or SIGTERM that arrived during the session, 0 while none has.
int captureStopSignal();

// Progress on standard error: on a terminal one line redrawn in place, at most ten times a second;
// otherwise a line at every tenth of the way.
struct Progress {
    const char* what = "capture";
    bool terminal = false;
    int64_t totalFrames = 1;
    int64_t frames = 0;  // rendered so far
    int nextTenth = 1;
    bool lineOpen = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
};

void startProgress(Progress& progress, const char* what, int64_t totalFrames);
// After each rendered frame: how many so far, the part shown, the demo time in tenths of a second.
void showProgress(Progress& progress, int64_t frames, int part, float demoTime);
// Closes the line on a terminal, so that what follows starts on a line of its own.
void endProgress(Progress& progress);
double progressSeconds(const Progress& progress);
