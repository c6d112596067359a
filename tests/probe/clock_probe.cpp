// The demo as it plays, with one addition for the A/V check: every presented frame writes a line
// "MS DEMO_TIME" to the file named by QUARZEL_CLOCK_LOG, MS being the millisecond timer
// (CLOCK_MONOTONIC) as the frame is presented and DEMO_TIME the demo clock in tenths of a second.
#include <cstdio>
#include <cstdlib>

#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "platform/window_view.h"

extern const PartTable demoPartTable;

namespace {

FILE* clockLog = nullptr;

int noOfflineRun(const CommandLine&, int*) {
    std::fprintf(stderr, "quarzel_clock_probe: plays only\n");
    return 2;
}

void logAndPresent() {
    if (clockLog) std::fprintf(clockLog, "%u %.3f\n", timeGetTime(), double(demoTime));
    presentWindowFrame();
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* path = std::getenv("QUARZEL_CLOCK_LOG")) {
        clockLog = std::fopen(path, "w");
        if (clockLog) setvbuf(clockLog, nullptr, _IOLBF, 0);
    }
    installParts(demoPartTable);
    setFramePresenter(logAndPresent);
    runDemo(argc, argv, noOfflineRun);
}
