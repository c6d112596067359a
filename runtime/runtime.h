// The demo's fixed frame around its timeline: globals of the run, input, frame rate, the timeline.
#pragma once

#include <cstdint>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "runtime/capture_options.h"

extern int32_t fullScreen;      // 1: full screen (mode switched, cursor hidden); 0 with any argument

void initGlState();
// The GL state that holds for the whole demo (depth test, colour material, lighting, clockwise
// front faces, back faces culled, line width 1, black clear colour), which is all initGlState
// sets; for the offscreen runners, tests and benchmarks that bring their own context.
void setStandingGlState();
void onKey(unsigned char key, int x, int y);
void onMouse(int button, int state, int x, int y);

// The part steps the timeline and --check run: the demo's own (demoPartTable) or a stand-in set.
// Installed once before the first timelineStep; the table must outlive the run.
void installParts(const PartTable& table);
const PartTable& installedParts();

// Starts the music and the demo clock at `ms`: at once for 0, else after a run-up of the timeline
// to that time on a virtual clock in the current GL context (see runtime/run_up.h), nothing shown
// and nothing heard, with the music then playing from there. Called where play calls startMusic.
void startMusicFrom(int64_t ms);

// One call runs every step that is due, in increasing order of stepIndex.
void timelineStep();

// The exit step prints the demo's frame rate ("fps: …") unless this is off: a capture turns it
// off and prints its own, since the demo's count includes the run-up's quick frames.
extern bool exitStepPrintsFrameRate;

// What the command line asks for. Any argument at all plays in a window; the options below are
// the ones with a meaning of their own.
enum class RunMode { play, capture, stills, check };

// How play shows and sounds the demo.
struct PlayOptions {
    int64_t fromMs = 0;          // --from: a run-up to this time, then play from it
    int renderWidth = 0;         // --render-size: draw at this size and scale it up to the picture;
    int renderHeight = 0;        // 0 draws at the picture's own size
    bool renderAuto = false;     // --render-size auto: the size follows the frame times
    int32_t avOffsetMs = 0;      // --av-offset: added to the output latency the device reports
    bool edit = false;           // --edit: the keys, readout and live reload of runtime/edit.h
    int64_t loopFromMs = -1;     // --loop A:B with --edit: play A to B over and over; -1 for none
    int64_t loopToMs = -1;
};

struct CommandLine {
    bool windowed = false;       // any argument but --fullscreen
    PlayOptions play;
    bool noDialog = false;  // --no-dialog: fatal reports on standard error only
    RunMode mode = RunMode::play;  // --capture OUT, --stills DIR, --check
    CaptureOptions capture;        // the output and the options of --capture and --stills
};

// --help prints the usage on standard output and ends the process with 0; an argument that starts
// with "--" and is no option prints it on standard error and ends it with 2.
CommandLine readCommandLine(int argc, char** argv);

// --check: every load step of the demo in order, on an offscreen GL context (the textures are
// uploaded as in play), without a window, music or display mode; fatal reports on standard error
// only. Ends the process: 0 when every step loads, else the code of the step's fatal report.
[[noreturn]] void checkLibrary();

// Runs --capture or --stills (options.mode) and returns the exit code; `*stoppedBy` is the signal
// that stopped it early, else 0. The capture lives above the runtime, so the program hands it in.
using OfflineRun = int (*)(const CommandLine& options, int* stoppedBy);

// The program: start-up in its fixed order, then GLUT's main loop, which never returns. With
// --capture or --stills it renders offscreen instead through `offline` and ends with its exit code.
[[noreturn]] void runDemo(int argc, char** argv, OfflineRun offline);

// The rasteriser threads of software GL in play, for a picture of `pixels` on a machine with
// `processors` to run on.
int playRasteriserThreads(int64_t pixels, int processors);
