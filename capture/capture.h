// Offline capture of the demo: every frame rendered offscreen on the virtual clock and written to a
// video file (through an ffmpeg child) or to a folder of PNG frames and music.wav; and the stills,
// one picture per part and a contact sheet of all thirteen.
#pragma once

#include "runtime/capture_options.h"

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
