/*
 * Plugs the capture of a span into runOfflineJob as hooks that share one RunningSpan through the
 * user pointer. startSpan opens the output and then runs the demo up to the first frame; spanAudio
 * and spanFrame write what falls inside the span; wantsMore ends the loop once `stop` is set, by
 * the last frame or by a failure. captureSpan closes the output after the run has been taken down
 * and settles the exit code last. The first error is the one kept, and the SpanReport is updated
 * along the way.
 */
#include "capture/capture_span.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/capture_session.h"
#include "capture/frame_folder.h"
#include "demo/demo.h"
#include "music/music.h"
#include "platform/file_bytes.h"
#include "runtime/offscreen_run.h"
#include "runtime/run_up.h"
#include "runtime/runtime.h"

namespace {

// The frames before the span run every step of every part exactly, leaving GL as a full run does,
// but send no geometry and are not written. In pieces of a few seconds of the demo, so that a
// Ctrl+C is heard between them.
void runUpToSpan(const CaptureSpan& span) {
    // A span that starts at time 0 needs no run-up and leaves runUpMs at -1. Otherwise a target of
    // 5000 ms is reached in calls for 2000, 4000 and 5000.
    int64_t target = frameStartMs(span.options.rate, span.firstFrame);
    if (target <= 0) return;
    auto started = std::chrono::steady_clock::now();
    constexpr int64_t pieceMs = 2000;
    for (int64_t ms = pieceMs; !terminationStop() && stepIndex < demoExitStep; ms += pieceMs) {
        runUpTo(std::min(ms, target));
        if (ms >= target) break;
    }
    span.report->runUpMs.store(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
}

struct RunningSpan {
    CaptureSpan* span = nullptr;
    FrameFolder folder;
    VideoEncoder encoder;
    std::vector<uint8_t> rgb;
    int64_t written = 0;
    bool started = false;  // the segment or folder is open
    bool stop = false;     // the span's end reached, or the output failed
    std::string failure;
    Progress progress;
};

bool inSpan(const CaptureSpan& span, int64_t frame) { return frame >= span.firstFrame && frame < span.endFrame; }

// Later errors are often just consequences of the first, so they do not replace it. The run itself
// ends at the next wantsMore.
void fail(RunningSpan& run, const std::string& error) {
    if (run.failure.empty()) run.failure = error;
    run.stop = true;
}

void spanFrame(void* user, int64_t frame) {
    RunningSpan& run = *static_cast<RunningSpan*>(user);
    CaptureSpan& span = *run.span;
    int part = partOfStep(stepIndex);
    if (inSpan(span, frame) && run.failure.empty()) {
        readFrameRgb(span.options.width, span.options.height, run.rgb.data());
        std::string error;
        bool ok = span.video ? encodeFrame(run.encoder, run.rgb.data(), error)
                             : writeFolderFrame(run.folder, run.rgb.data(), error);
        if (!ok) fail(run, error);
        // Taken before the count goes up, so it is the zero-based place of the part's first frame:
        // 120 frames written before it give 120.
        if (span.report->partStarts[part] < 0) span.report->partStarts[part] = run.written;
        ++run.written;
        span.report->written.store(run.written);
    }
    span.report->part.store(part);
    // demoTime is in tenths of a second: 12.5 becomes 1250 ms.
    span.report->demoMs.store(int(demoTime * 100));
    // Outside the span test, so that a frame already past the end stops the run as well.
    if (frame + 1 >= span.endFrame) run.stop = true;
    if (span.progress && inSpan(span, frame)) showProgress(run.progress, frame + 1 - span.firstFrame, part, demoTime);
}

// The samples of a written frame, at their place in the capture's audio file.
void spanAudio(void* user, int64_t frame, const int16_t* interleaved, size_t frames) {
    RunningSpan& run = *static_cast<RunningSpan*>(user);
    CaptureSpan& span = *run.span;
    if (!inSpan(span, frame) || !run.failure.empty()) return;
    const FrameRate& rate = span.options.rate;
    // Four bytes per stereo sample pair. Start samples of 88200 for this frame and 44100 for the
    // capture's first put the data 176400 bytes past audioOffset. The place depends on the frame
    // number alone, so separate spans can fill the same file in any order.
    off_t at = off_t(span.audioOffset + 4 * (frameStartSample(rate, frame) - frameStartSample(rate, span.captureFirst)));
    if (!writeAll(span.audioFd, interleaved, frames * 4, at))
        fail(run, span.options.output + ": cannot write the music beside the frames (" + std::strerror(errno) + ")");
}

// The segment or the frame folder, once the context is there.
bool startSpan(void* user) {
    RunningSpan& run = *static_cast<RunningSpan*>(user);
    CaptureSpan& span = *run.span;
    if (!span.video) {
        run.folder.path = span.frameFolder;
        run.folder.width = span.options.width;
        run.folder.height = span.options.height;
        // Numbered from the capture's first frame, not the span's, so that the files of several
        // spans form one sequence.
        startFrameFolder(run.folder, span.firstFrame - span.captureFirst);
        run.started = true;
    } else {
        std::string error;
        run.started = startSegment(run.encoder, span.settings, span.segment, error);
        if (!run.started) {
            fail(run, error);
            return false;
        }
    }
    // Comes after the output is open: an output that cannot be opened fails before the long
    // run-up, and if the run-up throws, `started` already tells captureSpan to close what was
    // opened.
    runUpToSpan(span);
    return true;
}

bool wantsMore(void* user) { return !static_cast<RunningSpan*>(user)->stop; }

}  // namespace

int captureSpan(CaptureSession& session, CaptureSpan& span, std::string& failure) {
    RunningSpan run;
    run.span = &span;
    // 0 is a real frame position, so "not seen yet" needs a value of its own.
    for (int64_t& start : span.report->partStarts) start = -1;
    run.rgb.resize(size_t(span.options.width) * span.options.height * 3);

    OfflineJob job = offlineJob(span.options, &run);
    job.run.onFrame = spanFrame;
    job.run.onAudio = spanAudio;
    if (span.progress) job.progress = &run.progress;
    job.what = "capture";
    job.totalFrames = span.progressTotal;
    job.start = startSpan;
    job.more = wantsMore;
    exitStepPrintsFrameRate = false;
    OfflineEnd end = runOfflineJob(session, job);
    exitStepPrintsFrameRate = true;
    span.report->demoEnded = end.ended;
    span.report->stoppedBy = end.stoppedBy;
    int code = end.code;

    std::string error;
    if (run.started) {
        bool finished = false;
        if (!span.video) {
            // Done even after a second signal: the worker threads must be joined before `run` is
            // destroyed.
            finished = finishFrameFolder(run.folder, error);
        } else if (terminationAbandoned()) {
            abandonSegment(run.encoder);  // a second signal: nothing more is finished
        } else {
            finished = finishSegment(run.encoder, error);
        }
        // An abandoned segment leaves `error` empty and is reported as "stopped", unless a failure
        // was noted earlier.
        if (!finished) fail(run, error.empty() ? "stopped" : error);
    }
    // A failed output turns only a 0 into 2; a code from the run itself is kept.
    if (!run.failure.empty() && code == 0) code = 2;
    failure = run.failure;
    span.report->written.store(run.written);
    span.report->code = code;
    return code;
}
