// What the portable code asks of the machine, and nothing more. Each backend file of this folder
// implements one group below; the demo, the tests and the capture choose backends at start-up by
// installing hooks, never by #ifdef in portable code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/signals.h"

// ---- Timers -------------------------------------------------------------------------------------

// Millisecond timer behind the music clock: CLOCK_MONOTONIC in ms, truncated to 32 bits. It wraps
// after 49.7 days, so callers take every difference in uint32_t arithmetic.
uint32_t timeGetTime();

// Installs another source for timeGetTime (the virtual clock of capture and tests); nullptr puts the
// monotonic timer back.
void setMillisecondClock(uint32_t (*clock)());

// Wall-clock milliseconds since process start, for the frame-rate report. Not std::clock(), which
// counts processor time on Linux.
int32_t frameClockMs();

// ---- Data files --------------------------------------------------------------------------------

// Where the data file `name` ("3d", "tidemoss.mp3") is read from: `name` itself when the current
// folder has it (or when it holds a '/'), else the installed data folder's copy, <prefix>/share/quarzel
// beside <prefix>/bin of the running program, when that has it; else `name`, for the reader's own
// error.
std::string dataFilePath(const char* name);

// ---- Display mode ------------------------------------------------------------------------------

// Switches the screen to 640 x 480 when the X server offers that mode, remembering the mode it
// replaced. Failures are ignored: the demo then plays at the desktop's mode.
void setDisplayMode(int bitsPerPixel);

// Puts back the mode setDisplayMode replaced; does nothing when no switch happened. Safe to call
// more than once, and from the fatal-report path.
void restoreDisplayMode();

// The screen's size now (after setDisplayMode, the mode it switched to); false without a display.
bool displaySize(int* width, int* height);
// The screen's refresh rate in Hz as the X server reports it; 0 when it cannot be asked.
int displayRefreshHz();

// ---- Fatal reports -----------------------------------------------------------------------------

// Every fatal error of the program ends here: "CAPTION: text" on standard error, a modal notice
// when dialogs are on and a display is available, the display mode restored, then the exit step.
[[noreturn]] void fatalReport(const char* caption, const char* text, int exitCode);

// What a fatal report hands to the exit step; the demo's own end (endProcess) hands its code with
// an empty caption and text.
struct FatalReport {
    int code = 0;
    std::string caption;
    std::string text;
};

// The last step of fatalReport and endProcess. The default ends the process with report.code.
// Tests, fuzzers and tools install one that throws (ThrowFatalReports), so that an error path
// returns to them; a step must not return (fatalReport aborts if it does).
using ExitStep = void (*)(const FatalReport& report);
ExitStep setExitStep(ExitStep step);  // nullptr restores the process exit; returns the step it replaces
// The process exit itself, for a step that adds to it.
[[noreturn]] void exitWithReport(const FatalReport& report);

// The normal end of the program: no report, straight to the exit step with exitCode, so that a test
// can catch the demo's own exit like a fatal one.
[[noreturn]] void endProcess(int exitCode);

// For its lifetime the exit step throws the FatalReport, and notices stay off: tests check error
// paths in-process with it, the fuzzers go on to the next input, the tools and the capture regain
// control and say which input failed. Every error path that can end here must be safe to unwind.
// The step it replaced comes back when it goes.
struct ThrowFatalReports {
    ThrowFatalReports();
    ~ThrowFatalReports();
    ThrowFatalReports(const ThrowFatalReports&) = delete;
    ThrowFatalReports& operator=(const ThrowFatalReports&) = delete;
    ExitStep previous = nullptr;
};

// Modal notices (an X11 box with an OK button). Off until the demo turns them on, which it does
// unless --no-dialog is given; tools, tests and capture leave them off, and the message then goes
// to standard error only. showNotice returns when the box is dismissed (OK, Enter, Escape, or
// closing it), at once when notices are off or there is no display.
void setNoticeDialogs(bool enabled);
void showNotice(const char* caption, const char* text);

// ---- Termination signals -----------------------------------------------------------------------

// SIGINT, SIGTERM and SIGHUP: platform/signals.h.

// ---- Frame presentation ------------------------------------------------------------------------

// Presents the finished frame: glutSwapBuffers in play, a read-back in capture and tests.
void presentFrame();
void setFramePresenter(void (*present)());
// The presenter in use, so that a caller may put it back after installing its own.
using FramePresenter = void (*)();
FramePresenter framePresenterInUse();

// ---- Window ------------------------------------------------------------------------------------

// The play window (freeglut): a double-buffered RGBA window with depth, width x height, full screen
// with no cursor when asked. Opened after the music, which must own the sound device first; a
// failure of the window system is a fatal report (caption "GLUT ERROR", exit code 4).
void openWindow(int* argc, char** argv, const char* title, int width, int height, bool fullScreen);

// The callbacks of the window's loop: `frame` both to redraw and when idle, `key` for a key
// (character, x, y), `mouse` for a button (button, state, x, y). Closing the window ends the loop
// instead of the process.
void setWindowHandlers(void (*frame)(), void (*key)(unsigned char, int, int), void (*mouse)(int, int, int, int));

// Runs the window's loop; returns when the window is closed.
void runWindowLoop();

// Shows the frame drawn into the window's back buffer.
void swapWindowBuffers();

// The `state` a mouse callback gets for a pressed button.
constexpr int mouseButtonPressed = 0;

// ---- Offscreen GL ------------------------------------------------------------------------------

// A compatibility-profile GL context with a width x height colour and depth buffer, made current on
// the calling thread, with no X server (EGL on Mesa's surfaceless platform). Returns false with a
// message on standard error when none can be had.
bool createOffscreenContext(int width, int height);
void destroyOffscreenContext();

// ---- Software GL -------------------------------------------------------------------------------

// How many rasteriser threads Mesa's software GL (llvmpipe) gives the contexts made from now on;
// 0 rasterises on the drawing thread. The user's own LP_NUM_THREADS wins, and other GL ignores it.
void setSoftwareRasteriserThreads(int threads);
// The processors this process may run on (its affinity, as taskset leaves it); at least 1.
int usableProcessors();
// Whether the current GL context draws in software (llvmpipe, softpipe, swrast).
bool softwareGl();
