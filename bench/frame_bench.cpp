// Frame rate of each demo part as it really plays: the whole timeline from its start, offscreen at
// 640 x 480, on the virtual clock of the offline run (every frame advances it by exactly one frame
// at the chosen rate, so each part draws the frames of its own time span from the state its
// predecessors leave), with the music decoded in step for the levels of parts 1 and 7. Nothing is
// read back or written. Each frame is finished with glFinish, so that its time is the whole of
// its drawing and not just the commands queued; a frame's time runs from the end of the previous
// frame to the end of its own. The first frame of a part also holds the part's load step and is
// left out (load_bench measures those).
//
// Run in a folder that holds "3d" and "tidemoss.mp3" (scripts/bench does). One line per part:
//     part  frames  fps  median_ms  p99_ms  worst_ms
// where fps is the part's frames divided by the time they took.
//
// The offscreen run has llvmpipe rasterise on the drawing thread, as the capture does, unless
// LP_NUM_THREADS is set; a window gets llvmpipe's own default of one rasteriser thread per core.
// To see the frame rates a window would get: LP_NUM_THREADS=$(nproc) frame_bench. On a loaded
// machine the figures wander, so run it several times and compare medians.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/capture.h"
#include "demo/demo.h"
#include "platform/platform.h"
#include "runtime/offscreen_run.h"
#include "runtime/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PartFrames {
    std::vector<double> ms;  // every frame but the first
    int64_t frames = 0;      // all of them
};

struct FrameTimes {
    PartFrames parts[demoPartCount + 1];
    Clock::time_point lastFrameEnd;
    int lastPart = 0;
};

void timeFrame(void* user, int64_t) {
    FrameTimes& times = *static_cast<FrameTimes*>(user);
    glFinish();
    Clock::time_point now = Clock::now();
    int part = partOfStep(stepIndex);
    PartFrames& frames = times.parts[part];
    frames.frames += 1;
    if (part == times.lastPart)
        frames.ms.push_back(std::chrono::duration<double, std::milli>(now - times.lastFrameEnd).count());
    times.lastPart = part;
    times.lastFrameEnd = now;
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = std::min(values.size() - 1, size_t(q * double(values.size())));
    return values[index];
}

void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: frame_bench [--fps RATE] [--size WxH]\n"
                 "\n"
                 "Plays the whole demo offscreen on a virtual clock of RATE frames per second (default 60),\n"
                 "without writing anything, and prints each part's frame rate on this machine's GL.\n"
                 "--size draws the same pictures at another size (default 640x480): a part whose rate\n"
                 "hardly changes with the size is bound by its geometry, not by filling pixels.\n"
                 "Reads \"3d\" and \"tidemoss.mp3\" from the current folder.\n");
}

}  // namespace

int main(int argc, char** argv) {
    installParts(demoPartTable);
    OffscreenRun run;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc && parseFrameRate(argv[i + 1], run.rate)) {
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &run.width, &run.height) == 2 && run.width > 0 && run.height > 0) {
            ++i;
            continue;
        }
        printUsage(stderr);
        return 2;
    }
    FrameTimes times;
    run.user = &times;
    run.onFrame = timeFrame;
    if (!beginOffscreenRun(run)) return 1;

    times.lastFrameEnd = Clock::now();
    Clock::time_point start = times.lastFrameEnd;
    // The frames that start before the demo's end; the one after it would run the exit step.
    while (int64_t(offscreenNowMs()) < demoEndMs) timelineStep();
    double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    endOffscreenRun();

    std::printf("part\tframes\tfps\tmedian_ms\tp99_ms\tworst_ms\n");
    int64_t total = 0;
    for (int part = 1; part <= demoPartCount; ++part) {
        const PartFrames& p = times.parts[part];
        double sum = 0.0;
        for (double ms : p.ms) sum += ms;
        double fps = sum > 0.0 ? 1000.0 * double(p.ms.size()) / sum : 0.0;
        std::printf("%d\t%lld\t%.1f\t%.2f\t%.2f\t%.2f\n", part, static_cast<long long>(p.frames), fps,
                    quantile(p.ms, 0.5), quantile(p.ms, 0.99), quantile(p.ms, 1.0));
        total += p.frames;
    }
    // Everything: loads, music decoding, the frames.
    std::printf("all\t%lld\t%.1f\t\t\t\n", static_cast<long long>(total), double(total) / wallSeconds);
    return 0;
}
