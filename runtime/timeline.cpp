#include <cstdio>

#include "music/music.h"
#include "parts/parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

int32_t stepIndex = 0;

namespace {

struct DemoPart {
    void (*load)();
    void (*draw)();
};

// In timeline order: part n is loaded at step 2n - 2 and drawn at step 2n - 1. Part 1 loads
// itself from its first frame.
const DemoPart demoParts[] = {
    {loadPart1, drawPart1},   {loadPart2, drawPart2},   {loadPart3, drawPart3},   {loadPart4, drawPart4},
    {loadPart5, drawPart5},   {loadPart6, drawPart6},   {loadPart7, drawPart7},   {loadPart8, drawPart8},
    {loadPart9, drawPart9},   {loadPart10, drawPart10}, {loadPart11, drawPart11}, {loadPart12, drawPart12},
    {loadPart13, drawPart13},
};
constexpr int32_t exitStepIndex = 26;

[[noreturn]] void exitDemo() {
    if (fullScreen) restoreDisplayMode();
    freeMusic();
    std::printf("fps: %2.2f\n", frameRate());
    freePlasmaGrid();
    endProcess(0);
}

// SIGINT or SIGTERM: the desktop gets its mode back and the process ends by the signal.
[[noreturn]] void endBySignalDemo(int signal) {
    restoreDisplayMode();
    freeMusic();
    std::fflush(stdout);
    endBySignal(signal);
}

}  // namespace

void timelineStep() {
    if (int signal = pendingTerminationSignal()) endBySignalDemo(signal);

    // Each test reads what the previous action left, so one call runs every step that becomes
    // due: a load and its part's first frame, or a part's last frame and the next part's first.
    if (stepIndex < 2) demoParts[0].draw();
    for (int32_t part = 1; part < 13; ++part) {
        const int32_t loadStep = 2 * part;
        if (stepIndex == loadStep) {
            demoParts[part].load();
            ++stepIndex;
        }
        if (stepIndex == loadStep + 1) demoParts[part].draw();
    }
    if (stepIndex == exitStepIndex) exitDemo();
}
