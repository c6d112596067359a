/*
 * Runs one offscreen job and keeps its progress line. runOfflineJob opens the run, lets the start
 * hook prepare the outputs, then steps the timeline until the `more` hook declines, a signal comes
 * or an exception ends it; the `finish` hook and the teardown follow in each of these cases. The
 * progress functions share one Progress: startProgress sets its clock and total, showProgress
 * decides whether a frame is worth a line, and endProgress may be called whether or not one was
 * drawn.
 */
#include "capture/capture_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

std::string clockText(double seconds) {
    if (seconds < 0) seconds = 0;
    // Rounded before the split, so that 59.6 carries into the minutes as 1:00 instead of showing
    // 0:60.
    long whole = long(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

CaptureSession::CaptureSession() { watchTerminationSignals(TerminationMode::staged, &kept); }

CaptureSession::~CaptureSession() { restoreSignals(kept); }

bool standardOutputOpen(std::string& error) {
    if (fcntl(STDOUT_FILENO, F_GETFL) >= 0) return true;
    error = std::string("cannot write standard output: ") + std::strerror(errno);
    return false;
}

OfflineJob offlineJob(const CaptureOptions& options, void* user) {
    OfflineJob job;
    job.run.rate = options.rate;
    job.run.width = options.width;
    job.run.height = options.height;
    job.run.user = user;
    return job;
}

OfflineEnd runOfflineJob(CaptureSession&, const OfflineJob& job) {
    OfflineEnd end;
    void* user = job.run.user;
    try {
        if (!beginOffscreenRun(job.run)) {
            end.code = 4;
        } else if (job.start && !job.start(user)) {
            end.code = 2;
        } else {
            end.started = true;
            // The clock starts after the start hook, so a long run-up in there does not drag down
            // the frame rate or stretch the time left.
            if (job.progress) startProgress(*job.progress, job.what, job.totalFrames);
            while ((!job.more || job.more(user)) && !terminationStop()) timelineStep();
        }
    } catch (const FatalReport& demoEnd) {
        // A report thrown inside the start hook lands here too, and `started` then stays false.
        end.code = demoEnd.code;
        end.ended = true;
    } catch (const TerminationStop&) {
        // A stop that came during a long load (a huge library): what was written is kept.
    }
    if (job.progress) endProgress(*job.progress);
    end.stoppedBy = terminationStop();
    end.frames = offscreenFramesShown();
    // Reached even when the run never began, so the hook has to look at `end` before it relies on
    // a context.
    if (job.finish) job.finish(user, end);
    endOffscreenRun();
    return end;
}

void startProgress(Progress& progress, const char* what, int64_t totalFrames) {
    progress.what = what;
    progress.terminal = isatty(STDERR_FILENO) == 1;
    progress.totalFrames = totalFrames > 0 ? totalFrames : 1;
    progress.frames = 0;
    progress.nextTenth = 1;
    progress.lineOpen = false;
    progress.start = std::chrono::steady_clock::now();
    // Set back beyond the 100 ms limit, so that the first frame is drawn at once.
    progress.lastDrawn = progress.start - std::chrono::seconds(1);
}

double progressSeconds(const Progress& progress) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
}

void showProgress(Progress& progress, int64_t frames, int part, float demoTime) {
    progress.frames = frames;
    auto now = std::chrono::steady_clock::now();
    // The total assumes the music does not end before the demo; past it, stay just short of done.
    int64_t total = std::max(progress.totalFrames, frames);
    int percent = int(frames * 100 / total);
    // Whole-number form of frames / total >= nextTenth / 10. With a total of 5, frame 1 gives 10
    // >= 5, and the loop below moves nextTenth on to 3: a frame that passes two tenths prints one
    // line.
    bool tenth = frames * 10 >= int64_t(progress.nextTenth) * total;
    if (progress.terminal ? now - progress.lastDrawn < std::chrono::milliseconds(100) && frames < total : !tenth)
        return;
    while (frames * 10 >= int64_t(progress.nextTenth) * total) ++progress.nextTenth;
    progress.lastDrawn = now;

    double seconds = progressSeconds(progress);
    double rate = seconds > 0 ? double(frames) / seconds : 0.0;
    std::string left = rate > 0 ? clockText(double(total - frames) / rate) : "?";
    char line[256];
    std::snprintf(line, sizeof line, "%s: part %d, frame %lld/%lld, demo %.2f s, %d %%, %.0f fps, %s left",
                  progress.what, part, static_cast<long long>(frames), static_cast<long long>(total),
                  double(demoTime) / 10.0, percent, rate, left.c_str());
    if (progress.terminal) {
        // The erase after the text clears the tail of a longer line drawn before.
        std::fprintf(stderr, "\r%s\x1b[K", line);
        progress.lineOpen = true;
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
    std::fflush(stderr);
}

void endProgress(Progress& progress) {
    if (progress.lineOpen) std::fputc('\n', stderr);
    progress.lineOpen = false;
    std::fflush(stderr);
}
