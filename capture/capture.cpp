#include "capture/capture.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "capture/capture_session.h"
#include "capture/frame_folder.h"
#include "capture/video_encoder.h"
#include "demo/demo.h"
#include "music/music.h"
#include "runtime/runtime.h"

namespace {

struct Capture {
    CaptureOptions options;
    bool video = false;
    VideoEncoder encoder;
    FrameFolder folder;
    std::vector<uint8_t> rgb;
    int64_t firstFrame = 0;  // frames [firstFrame, endFrame) are written
    int64_t endFrame = std::numeric_limits<int64_t>::max();
    int64_t written = 0;
    int64_t partStarts[demoPartCount + 1];  // the written frame where each part first shows, -1 before
    bool stop = false;       // --to reached, or the output failed
    bool summarised = false;
    std::string failure;
    Progress progress;
};

bool inSpan(const Capture& capture, int64_t frame) { return frame >= capture.firstFrame && frame < capture.endFrame; }

std::string sizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1e3);
    return text;
}

// What was captured, on standard error: once the rendering is over, before the frame rate line.
void summarise(Capture& capture) {
    if (capture.summarised) return;
    capture.summarised = true;
    endProgress(capture.progress);
    double seconds = progressSeconds(capture.progress);
    double videoSeconds = double(capture.written) / framesPerSecond(capture.options.rate);
    std::fprintf(stderr, "capture: %lld frames, %.2f s of video at %g fps, rendered in %.1f s (%.1f frames a second)\n",
                 static_cast<long long>(capture.written), videoSeconds, framesPerSecond(capture.options.rate),
                 seconds, seconds > 0 ? double(capture.progress.frames) / seconds : 0.0);
    std::string parts;
    for (int part = 1; part <= demoPartCount; ++part) {
        if (capture.partStarts[part] < 0) continue;
        char entry[48];
        std::snprintf(entry, sizeof entry, "%s%d at %.2f s", parts.empty() ? "" : ", ", part,
                      double(capture.partStarts[part]) / framesPerSecond(capture.options.rate));
        parts += entry;
    }
    if (!parts.empty()) std::fprintf(stderr, "capture: parts %s\n", parts.c_str());
    std::fflush(stderr);
}

void fail(Capture& capture, const std::string& error) {
    if (capture.failure.empty()) capture.failure = error;
    capture.stop = true;
}

void captureFrame(void* user, int64_t frame) {
    Capture& capture = *static_cast<Capture*>(user);
    int part = partOfStep(stepIndex);
    if (inSpan(capture, frame) && capture.failure.empty()) {
        readFrameRgb(capture.options.width, capture.options.height, capture.rgb.data());
        std::string error;
        bool ok = capture.video ? encodeFrame(capture.encoder, capture.rgb.data(), error)
                                : writeFolderFrame(capture.folder, capture.rgb.data(), error);
        if (!ok) fail(capture, error);
        if (capture.partStarts[part] < 0) capture.partStarts[part] = capture.written;
        ++capture.written;
    }
    if (frame + 1 >= capture.endFrame) capture.stop = true;
    showProgress(capture.progress, frame + 1, part, demoTime);
    // The timeline's exit step follows this frame and prints the frame rate.
    if (stepIndex >= demoExitStep || capture.stop) summarise(capture);
}

void captureAudio(void* user, int64_t frame, const int16_t* interleaved, size_t frames) {
    Capture& capture = *static_cast<Capture*>(user);
    if (!inSpan(capture, frame) || !capture.failure.empty()) return;
    std::string error;
    bool ok = capture.video ? encodeAudio(capture.encoder, interleaved, frames, error)
                            : writeFolderAudio(capture.folder, interleaved, frames, error);
    if (!ok) fail(capture, error);
}

bool checkOutput(Capture& capture, std::string& error) {
    const CaptureOptions& options = capture.options;
    if (options.toMs >= 0 && options.toMs <= options.fromMs) {
        error = "--to must come after --from";
        return false;
    }
    if (options.fromMs >= demoEndMs) {
        char end[64];
        std::snprintf(end, sizeof end, "--from is past the demo's end at %.1f s", double(demoEndMs - 1) / 1000.0);
        error = end;
        return false;
    }
    capture.video = hasExtension(options.output) && !isFolder(options.output);
    if (capture.video) {
        capture.encoder.path = options.output;
        capture.encoder.width = options.width;
        capture.encoder.height = options.height;
        capture.encoder.rate = options.rate;
        capture.encoder.lossless = options.lossless;
        return checkVideoEncoder(capture.encoder, error);
    }
    capture.folder.path = options.output;
    capture.folder.width = options.width;
    capture.folder.height = options.height;
    return checkFrameFolder(capture.folder, error);
}

bool startOutput(void* user) {
    Capture& capture = *static_cast<Capture*>(user);
    std::string error;
    bool ok = capture.video ? startVideoEncoder(capture.encoder, error) : startFrameFolder(capture.folder, error);
    if (!ok) std::fprintf(stderr, "quarzel: %s\n", error.c_str());
    return ok;
}

bool wantsMore(void* user) { return !static_cast<Capture*>(user)->stop; }

void finishRendering(void* user, const OfflineEnd& end) {
    Capture& capture = *static_cast<Capture*>(user);
    if (end.started) summarise(capture);
    // The exit step has printed the frame rate when the demo ran to its end.
    if (end.started && !end.ended) std::printf("fps: %2.2f\n", frameRate());
    std::fflush(stdout);
}

bool finishOutput(Capture& capture, std::string& error) {
    return capture.video ? finishVideoEncoder(capture.encoder, error) : finishFrameFolder(capture.folder, error);
}

uint64_t outputBytes(const Capture& capture) {
    return capture.video ? fileBytes(capture.encoder.path) : capture.folder.bytes;
}

}  // namespace

int captureDemo(const CaptureOptions& options, int* stoppedBy) {
    *stoppedBy = 0;
    Capture capture;
    capture.options = options;
    for (int64_t& start : capture.partStarts) start = -1;
    std::string error;
    if (!checkOutput(capture, error)) {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
        return 2;
    }
    capture.firstFrame = firstFrameFrom(options.rate, options.fromMs);
    if (options.toMs >= 0) capture.endFrame = firstFrameFrom(options.rate, options.toMs);
    capture.rgb.resize(size_t(options.width) * options.height * 3);

    OfflineJob job = offlineJob(options, &capture);
    job.run.onFrame = captureFrame;
    job.run.onAudio = captureAudio;
    job.progress = &capture.progress;
    job.what = "capture";
    job.totalFrames = options.toMs >= 0 ? capture.endFrame : firstFrameFrom(options.rate, demoEndMs) + 1;
    job.start = startOutput;
    job.more = wantsMore;
    job.finish = finishRendering;
    CaptureSession session;
    OfflineEnd end = runOfflineJob(session, job);
    *stoppedBy = end.stoppedBy;
    int code = end.code;
    bool started = end.started;

    if (!started || capture.written == 0) {
        // Nothing was captured: no empty or broken file left behind.
        if (capture.video) abandonVideoEncoder(capture.encoder);
        else if (started) finishFrameFolder(capture.folder, error);
        if (started && code == 0) std::fprintf(stderr, "quarzel: nothing was captured\n");
    } else if (!finishOutput(capture, error) || !capture.failure.empty()) {
        std::fprintf(stderr, "quarzel: %s\n", capture.failure.empty() ? error.c_str() : capture.failure.c_str());
        if (code == 0) code = 2;
    } else {
        std::printf("%s: %s\n", options.output.c_str(), sizeText(outputBytes(capture)).c_str());
    }
    std::fflush(stdout);
    if (*stoppedBy && code == 0) code = 128 + *stoppedBy;
    return code;
}
