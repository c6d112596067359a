#include <cstdio>

#include "demo/demo.h"
#include "library/library.h"
#include "music/music.h"
#include "platform/platform.h"
#include "platform/window_view.h"
#include "runtime/edit.h"
#include "runtime/runtime.h"

int32_t fullScreen = 1;

namespace {

// Capture and stills: no window, no display mode, no sound device, no dialogs.
[[noreturn]] void runOffline(const CommandLine& options, OfflineRun offline) {
    int signal = 0;
    int code = offline(options, &signal);
    std::fflush(stdout);
    if (signal) endBySignal(signal);
    endProcess(code);
}

}  // namespace

void runDemo(int argc, char** argv, OfflineRun offline) {
    CommandLine options = readCommandLine(argc, argv);
    if (options.mode == RunMode::check) checkLibrary();
    if (options.mode != RunMode::play) runOffline(options, offline);
    watchTerminationSignals();
    setNoticeDialogs(!options.noDialog);

    if (options.windowed)
        fullScreen = 0;
    else if (fullScreen)
        setDisplayMode(32);

    if (options.play.edit) prepareEditing();
    initMusic("tidemoss.mp3");  // before any window exists
    audioSetExtraDelay(options.play.avOffsetMs);

    openWindow(&argc, argv, "quarzel [29]", 640, 480, fullScreen != 0);
    initGlState();
    initWindowView(options.play.renderWidth, options.play.renderHeight);
    if (options.play.edit) {
        runEditing(options);
    } else {
        setWindowHandlers(timelineStep, onKey, onMouse);
        startMusicFrom(options.play.fromMs);
        runWindowLoop();
    }
    stepIndex = demoExitStep;
    timelineStep();
    endProcess(0);  // not reached: the exit step ends the process
}
