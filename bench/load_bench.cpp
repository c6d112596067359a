// The thirteen load steps, each as the timeline runs it: from the generated library "3d" in the
// current folder, in an offscreen GL context (textures are uploaded), one call per run. A load
// step runs between two frames while the music plays on, so its worst time is the one that
// matters: every run is a repetition of one iteration, and the statistics give median and maximum.
// What a previous run of the same step made is released before the next run, outside the timing,
// so that every run loads into the empty slots the demo's one run finds. Run in the folder that
// holds "3d" (scripts/bench does):
//     load_bench --benchmark_enable_random_interleaving=true [--runs=20]
#include <GL/gl.h>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "parts/common.h"
#include "parts/parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

int runs = 20;  // --runs=N

void releaseTexture(std::unique_ptr<Texture>& texture) {
    if (texture) glDeleteTextures(1, &texture->glName);
    texture.reset();
}

// Everything a load step leaves behind, gone: the slots as they stand before the demo's first load.
void releasePartObjects() {
    for (auto* scene : {&part1Scene, &part2Scene, &part3Scene, &part4Scene, &part5Scene, &part6Scene, &part7Scene,
                        &part8Scene, &part9Scene, &part10Scene, &part11Scene, &part13Scene})
        scene->reset();
    for (auto* texture : {&objectsTexture, &relTexture, &credTexture, &xxxTexture, &oooTexture, &particleTexture,
                          &partTexture, &greetTexture, &everTexture, &forgetTexture, &invertTexture, &outsideTexture})
        releaseTexture(*texture);
    freePlasmaGrid();
    glFinish();
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The time is wall time, as the music sees it; the counter cpu_ms is this thread's own processor
// time in the same span, so that a run the scheduler interrupted on a busy machine shows as one
// whose wall time is well above its processor time.
void loadStep(benchmark::State& state, void (*load)()) {
    double cpu = 0.0;
    for (auto _ : state) {
        releasePartObjects();
        double cpuStart = threadCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        load();
        glFinish();  // the uploads done, as before the part's first frame
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpu += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(elapsed.count());
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
}

double maximum(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void registerLoadSteps() {
    void (*const loads[13])() = {loadPart1, loadPart2, loadPart3,  loadPart4,  loadPart5,  loadPart6, loadPart7,
                                 loadPart8, loadPart9, loadPart10, loadPart11, loadPart12, loadPart13};
    for (int part = 0; part < 13; ++part) {
        char name[32];
        std::snprintf(name, sizeof name, "loadPart%d", part + 1);
        benchmark::RegisterBenchmark(name, loadStep, loads[part])
            ->Iterations(1)
            ->Repetitions(runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("max", maximum)
            ->DisplayAggregatesOnly(true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Ours, after the library has taken its own flags: more runs for a profile.
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--runs=%d", &runs) == 1 && runs > 0) {
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (std::FILE* library = std::fopen("3d", "rb")) {
        std::fclose(library);
    } else {
        std::fprintf(stderr, "load_bench: no data library \"3d\" in the current folder\n");
        return 1;
    }
    if (!createOffscreenContext(640, 480)) return 1;
    initGlState();
    registerLoadSteps();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releasePartObjects();
    destroyOffscreenContext();
    return 0;
}
