// The demo as it plays, with a frame log for the A/V check, the clock tests and scripts/bench:
// every presented frame writes a line "MS DEMO_TIME HEARD_MS WxH READ_MS" to the file named by
// QUARZEL_CLOCK_LOG: MS the millisecond timer (CLOCK_MONOTONIC) as the frame is presented,
// DEMO_TIME the demo clock in tenths of a second, HEARD_MS the music's position by the frame heard
// (-1 where nothing is heard and the clock is the timer's), WxH the size the parts drew at, and
// READ_MS the timer when the frame read the clock, a frame's drawing before MS.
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
    if (clockLog) {
        int width = 0;
        int height = 0;
        currentDrawingSize(&width, &height);
        std::fprintf(clockLog, "%u %.3f %.1f %dx%d %u\n", timeGetTime(), double(demoTime), heardMusicMs(), width,
                     height, demoClockReadMs());
    }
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
