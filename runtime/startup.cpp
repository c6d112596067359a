#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

#include "library/library.h"
#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "runtime/window_view.h"

int32_t fullScreen = 1;

namespace {

// freeglut ends the process with code 1 on a fatal error of its own (no display, no suitable
// visual), which would read as a scene error and would leave a switched desktop at 640 x 480.
// Its errors go the way of every other fatal report instead.
void glutFailed(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    fatalReport("GLUT ERROR", text, 4);
}

// Capture and stills: no window, no display mode, no sound device, no dialogs.
[[noreturn]] void runOffline(const CommandLine& options) {
    int signal = 0;
    int code = options.mode == RunMode::capture ? captureDemo(options.capture, &signal)
                                                : captureStills(options.capture, &signal);
    std::fflush(stdout);
    if (signal) endBySignal(signal);
    endProcess(code);
}

}  // namespace

void runDemo(int argc, char** argv) {
    CommandLine options = readCommandLine(argc, argv);
    if (options.mode == RunMode::check) checkLibrary();
    if (options.mode != RunMode::play) runOffline(options);
    watchTerminationSignals();
    setNoticeDialogs(!options.noDialog);

    if (options.windowed)
        fullScreen = 0;
    else if (fullScreen)
        setDisplayMode(32);

    initMusic("tidemoss.mp3");  // before any window exists
    audioSetExtraDelay(options.play.avOffsetMs);

    glutInitErrorFunc(glutFailed);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 480);
    glutCreateWindow("quarzel [29]");
    if (fullScreen) {
        glutFullScreen();
        glutSetCursor(GLUT_CURSOR_NONE);
    }
    initGlState();
    initWindowView(options.play.renderWidth, options.play.renderHeight);

    glutDisplayFunc(timelineStep);
    glutReshapeFunc(onWindowReshape);
    glutIdleFunc(timelineStep);
    glutKeyboardFunc(onKey);
    glutMouseFunc(onMouse);

    // Left to freeglut, closing the window would end the process on the spot, leaving a switched
    // display mode behind. Its loop returns instead, and the demo ends as on Escape.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    startMusicFrom(options.play.fromMs);
    glutMainLoop();
    stepIndex = 26;
    timelineStep();
    endProcess(0);  // not reached: step 26 ends the process
}
