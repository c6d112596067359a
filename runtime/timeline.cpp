#include <cstdio>

#include "demo/demo.h"
#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

// Part n is loaded at step 2n - 2 and drawn at step 2n - 1. Part 1 loads itself from its first
// frame.
const PartTable* partTable = nullptr;

}  // namespace

bool exitStepPrintsFrameRate = true;

namespace {

[[noreturn]] void exitDemo() {
    if (fullScreen) restoreDisplayMode();
    freeMusic();
    if (exitStepPrintsFrameRate) std::printf("fps: %2.2f\n", frameRate());
    partTable->release();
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

void installParts(const PartTable& table) { partTable = &table; }

const PartTable& installedParts() { return *partTable; }

void timelineStep() {
    if (int signal = pendingTerminationSignal()) endBySignalDemo(signal);

    // Each test reads what the previous action left, so one call runs every step that becomes
    // due: a load and its part's first frame, or a part's last frame and the next part's first.
    if (stepIndex < 2) partTable->parts[0].draw();
    for (int32_t part = 1; part < demoPartCount; ++part) {
        const int32_t loadStep = 2 * part;
        if (stepIndex == loadStep) {
            partTable->parts[part].load();
            ++stepIndex;
        }
        if (stepIndex == loadStep + 1) partTable->parts[part].draw();
    }
    if (stepIndex == demoExitStep) exitDemo();
}
