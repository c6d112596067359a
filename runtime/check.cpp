// quarzel --check: the demo's load steps without the demo. Someone who has built a library of their
// own learns of its faults here, each with the message and exit code the demo would end with at
// that step, instead of minutes into playing it.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

int checkedPart = 0;  // the part whose load step runs, for the line that follows a fatal report

void reportStep(int exitCode) {
    std::fprintf(stderr, "quarzel --check: the load step of part %d stops the demo here\n", checkedPart);
    std::exit(exitCode);
}

}  // namespace

void checkLibrary() {
    setNoticeDialogs(false);
    // Textures are uploaded as in play, so the check needs a context, but no window.
    if (!createOffscreenContext(640, 480)) fatalReport("GL ERROR", "no offscreen GL context for --check", 4);
    initGlState();
    setExitStep(reportStep);
    for (int part = 1; part <= 13; ++part) {
        checkedPart = part;
        installedParts().parts[part - 1].load();
    }
    setExitStep(nullptr);
    std::printf("3d: every load step of the 13 parts loads\n");
    std::fflush(stdout);
    endProcess(0);
}
