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

    int pictureWidth = options.play.renderWidth;
    int pictureHeight = options.play.renderHeight;
    if (pictureWidth == 0) {
        PictureArea picture = pictureArea(640, 480);
        int screenWidth = 0;
        int screenHeight = 0;
        if (fullScreen && displaySize(&screenWidth, &screenHeight)) picture = pictureArea(screenWidth, screenHeight);
        pictureWidth = picture.width;
        pictureHeight = picture.height;
    }
    setSoftwareRasteriserThreads(playRasteriserThreads(int64_t(pictureWidth) * pictureHeight, usableProcessors()));
    openWindow(&argc, argv, "quarzel [29]", 640, 480, fullScreen != 0);
    initGlState();
    // Full screen on software GL the picture may be a 1080p screen's 1440 x 1080, five times the
    // pixels of the demo's own size: more than a few processors draw at 60 fps.
    bool automatic = options.play.renderAuto || (fullScreen && options.play.renderWidth == 0 && softwareGl());
    initWindowView(automatic ? 0 : options.play.renderWidth, automatic ? 0 : options.play.renderHeight);
    if (automatic) initAutoRenderSize(displayRefreshHz());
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

int playRasteriserThreads(int64_t pixels, int processors) {
    // llvmpipe's worker threads wait for each other at every flush, and each overlay of a part
    // flushes (part 6 flushes 51 times a frame): a thread per core loses at those barriers what it
    // gains in drawing (fifteen threads drew part 6 at 64 fps where the drawing thread alone drew
    // 155), while a few still share the filling out. Four threads on four free cores drew part 6
    // in a 640 x 480 window at 62 fps against 43 with one, and two on two cores beat one in every
    // part; a larger picture has more to fill per barrier and takes up to one per 640 x 480.
    int64_t wanted = (pixels + 640 * 480 - 1) / (640 * 480);
    if (wanted < 4) wanted = 4;
    return int(wanted < processors ? wanted : (processors > 0 ? processors : 1));
}
