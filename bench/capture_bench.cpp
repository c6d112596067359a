// The capture of the whole demo (226.9 s of music, 13 616 frames at 60 fps, 640 x 480), from the
// library and music the build generates:
//   WholeDemoToMp4     the real thing, ffmpeg encoding H.264 and AAC beside the renderer; its
//                      "realtime" counter is the wall time over the demo's 226.9 s (target: 0.5)
//   RenderOnly         the timeline on the virtual clock with the music pulled, each frame drawn
//                      to the end (glFinish, as a buffer swap would) but not read back
//   RenderAndReadBack  the same with every frame read back as the capture reads it
// Each runs the whole demo once (a minute or two). Runs from the build folder:
//     build/bench/capture_bench [--benchmark_filter=RenderOnly]
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_session.h"
#include "demo/demo.h"
#include "runtime/offscreen_run.h"
#include "runtime/runtime.h"

namespace {

constexpr double demoSeconds = demoPartEndTenths[demoPartCount - 1] / 10.0;

std::vector<uint8_t> frameBuffer(640 * 480 * 3);

// What a buffer swap does in play: the frame is drawn to the end. Without it llvmpipe would put off
// drawing until its scene memory fills, and a "render only" run would not draw every frame.
void finishFrame(void*, int64_t) { glFinish(); }
void readBack(void*, int64_t) { readFrameRgb(640, 480, frameBuffer.data()); }

// The whole timeline to its exit step; returns the frames presented, 0 when the demo did not run
// to its end. In a child process, as a program runs it: the parts, the timeline and the music keep
// their state in globals that one run leaves at the demo's end, so a second run in the same
// process would find the demo over.
int64_t runWholeDemo(void (*onFrame)(void*, int64_t)) {
    int result[2];
    if (pipe(result) != 0) return 0;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        OfflineJob job;
        job.run.onFrame = onFrame;
        CaptureSession session;
        OfflineEnd end = runOfflineJob(session, job);
        int64_t frames = end.ended && end.code == 0 ? end.frames : 0;
        ssize_t sent = write(result[1], &frames, sizeof frames);
        _exit(sent == ssize_t(sizeof frames) ? 0 : 1);
    }
    close(result[1]);
    int64_t frames = 0;
    if (child < 0 || read(result[0], &frames, sizeof frames) != ssize_t(sizeof frames)) frames = 0;
    close(result[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return frames;
}

void reportRate(benchmark::State& state, int64_t frames, double seconds) {
    state.counters["frames"] = double(frames);
    state.counters["fps"] = double(frames) / seconds;
    state.counters["realtime"] = seconds / demoSeconds;
}

template <void (*onFrame)(void*, int64_t)>
void renderWholeDemo(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int64_t frames = runWholeDemo(onFrame);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (frames == 0) state.SkipWithError("the demo did not run (library, music or GL missing)");
        reportRate(state, frames, seconds);
    }
}

void WholeDemoToMp4(benchmark::State& state) {
    char folder[] = "/tmp/capture_bench.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string video = std::string(folder) + "/demo.mp4";
    for (auto _ : state) {
        CaptureOptions options;
        options.output = video;
        int stoppedBy = 0;
        auto start = std::chrono::steady_clock::now();
        int code = captureDemo(options, &stoppedBy);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) state.SkipWithError("the capture failed");
        reportRate(state, firstFrameFrom(options.rate, demoEndMs) + 1, seconds);
    }
    std::remove(video.c_str());
    rmdir(folder);
}

}  // namespace

BENCHMARK(WholeDemoToMp4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(renderWholeDemo<finishFrame>)->Name("RenderOnly")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(renderWholeDemo<readBack>)->Name("RenderAndReadBack")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    installParts(demoPartTable);
    // The demo reads "3d" and "tidemoss.mp3" from the folder it runs in.
    if (chdir(QUARZEL_BUILD_DIR) != 0) std::perror(QUARZEL_BUILD_DIR);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
