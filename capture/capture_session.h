// What the capture and the stills share while they run the demo offscreen: the one driver of such a
// run, the way the demo's end comes back to it, the signals that stop it early, and the progress
// line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "runtime/capture_options.h"
#include "runtime/offscreen_run.h"

// For its lifetime: the exit step throws the FatalReport (the demo's own end, or a fatal report with
// its exit code), so that the capture regains control and finishes its output, and the ending
// signals are staged (platform/signals.h): the first only notes the signal for terminationStop()
// (finish what is captured), a second one asks every wait to give up at once
// (terminationAbandoned(): ffmpeg killed, temporaries removed, nothing finished), and a third ends
// the process by it on the spot. Notices stay off: errors go to standard error only.
struct CaptureSession {
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;
    ThrowFatalReports throwing;
    KeptSignals kept;
};

// Whether standard output is open, checked before an offline run opens anything: a file opened
// while it is closed would take its number, and the run's report would go into that file. False
// with the reason.
bool standardOutputOpen(std::string& error);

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

// How an offline run ended.
struct OfflineEnd {
    int code = 0;          // 4 no offscreen GL, 2 the start hook refused, else the demo's exit code
    bool started = false;  // the first frame was asked for
    bool ended = false;    // by the demo's own exit step or a fatal report, not by the job
    int stoppedBy = 0;     // the signal that ended it early, 0 when none did
    int64_t frames = 0;    // presented
};

// One offline run of the demo from its start, as the capture, the stills and the benchmarks drive
// it. The hooks all get run.user.
struct OfflineJob {
    OffscreenRun run;                 // size, rate, music, the frame and audio hooks
    Progress* progress = nullptr;     // started and closed here, drawn by the frame hook
    const char* what = "capture";     // the progress line's name
    int64_t totalFrames = 1;          // the frames the progress line counts to
    // Once the offscreen context is there, before the first frame: opens the outputs. False, having
    // said why, ends the run with code 2 before anything is drawn.
    bool (*start)(void* user) = nullptr;
    // Before each step of the timeline: false once the job has all it wants. Without it the run
    // goes on until the demo ends.
    bool (*more)(void* user) = nullptr;
    // After the last step, while the context is still current: what it prints comes before the
    // offscreen run is taken down.
    void (*finish)(void* user, const OfflineEnd& end) = nullptr;
};

// A job at the size and rate of the options, with `user` for its hooks.
OfflineJob offlineJob(const CaptureOptions& options, void* user);

// Runs the job until its `more` hook says no, the demo ends or a signal stops it; the progress line
// is closed before `finish` is called. The caller's session must span the writing of the outputs
// too, so that a second signal or a closed pipe during it is handled as during the run.
OfflineEnd runOfflineJob(CaptureSession& session, const OfflineJob& job);
