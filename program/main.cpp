// The demo program. Everything but the choice of frame presentation, the part table and the
// offline run lives in the runtime.
#include "capture/capture.h"
#include "platform/platform.h"
#include "platform/window_view.h"
#include "runtime/runtime.h"

// The demo program links its thirteen parts; the stand-in program the stand-ins of the runtime's
// end-to-end tests, which only clear, follow the clock and present.
#ifndef QUARZEL_PART_TABLE
#define QUARZEL_PART_TABLE demoPartTable
#endif
extern const PartTable QUARZEL_PART_TABLE;

namespace {

int runOffline(const CommandLine& options, int* stoppedBy) {
    return options.mode == RunMode::capture ? captureDemo(options.capture, stoppedBy)
                                            : captureStills(options.capture, stoppedBy);
}

}  // namespace

int main(int argc, char** argv) {
    installParts(QUARZEL_PART_TABLE);
    setFramePresenter(presentWindowFrame);
    runDemo(argc, argv, runOffline);
}
