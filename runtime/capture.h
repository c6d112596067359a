// Offline capture of the demo: every frame rendered offscreen on the virtual clock and written to a
// video file (through an ffmpeg child) or to a folder of PNG frames and music.wav; and the stills,
// one picture per part and a contact sheet of all thirteen.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/virtual_clock.h"

struct CaptureOptions {
    std::string output;      // the file or folder, as given
    FrameRate rate;          // --fps, 60 unless told
    int width = 640;         // --size
    int height = 480;
    int64_t fromMs = 0;      // --from: frames that start before it are rendered, not written
    int64_t toMs = -1;       // --to: the capture stops at the first frame that starts at or after
                             // it; -1 runs to the demo's end
    bool lossless = false;   // --lossless: an RGB lossless video codec instead of H.264 4:2:0
    int quality = -1;        // --quality: the video codec's constant-quality factor; -1 its default
    bool chroma444 = false;  // --chroma 444: colour at full resolution in H.264 and VP9
    int jobs = 0;            // --jobs: spans rendered side by side; 0 picks from the machine's cores
};

// The demo's end: its last part ends at the first frame whose demo time is past 2269 tenths, so
// the capture of the whole demo is the frames that start before this.
constexpr int64_t demoEndMs = 226901;

// Runs the capture and writes the output; the exit code: 0 done, 2 an output that cannot be made
// or written (told before anything is rendered when it can be), 4 no offscreen GL, or the code of
// a data or music error as in play. A SIGINT or SIGTERM stops it early with the output finished
// (a playable video of what was captured); `*stoppedBy` is then that signal, else 0.
int captureDemo(const CaptureOptions& options, int* stoppedBy);

// The number of jobs a capture with these options uses at most (--jobs, or the default for the
// machine and the size).
int captureJobsFor(const CaptureOptions& options);

// One PNG per part at the middle of its span and contact-sheet.png with all thirteen, in the
// folder options.output (made when missing). Same exit codes as captureDemo.
int captureStills(const CaptureOptions& options, int* stoppedBy);

// The part (1..13) whose draw step presents a frame while the timeline stands at `step`.
inline int partOfStep(int32_t step) {
    int part = (step + 1) / 2;
    return part < 1 ? 1 : part > 13 ? 13 : part;
}
