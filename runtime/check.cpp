// quarzel --check: the demo's load steps without the demo. Someone who has built a library of their
// own learns of its faults here, each with the message and exit code the demo would end with at
// that step, instead of minutes into playing it.
#include <cstdio>
#include <cstdlib>

#include "parts/parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

int checkedPart = 0;  // the part whose load step runs, for the line that follows a fatal report

void reportStep(int exitCode) {
    std::fprintf(stderr, "quarzel --check: the load step of part %d stops the demo here\n", checkedPart);
    std::exit(exitCode);
}

void (*const loadSteps[13])() = {loadPart1, loadPart2,  loadPart3,  loadPart4,  loadPart5,  loadPart6, loadPart7,
                                 loadPart8, loadPart9, loadPart10, loadPart11, loadPart12, loadPart13};

}  // namespace

void checkLibrary() {
    setNoticeDialogs(false);
    // Textures are uploaded as in play, so the check needs a context, but no window.
    if (!createOffscreenContext(640, 480)) fatalReport("GL ERROR", "no offscreen GL context for --check", 4);
    initGlState();
    setExitStep(reportStep);
    for (int part = 1; part <= 13; ++part) {
        checkedPart = part;
        loadSteps[part - 1]();
    }
    setExitStep(nullptr);
    std::printf("3d: every load step of the 13 parts loads\n");
    std::fflush(stdout);
    endProcess(0);
}
