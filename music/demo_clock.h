// The demo clock's rule, apart from where the music's position comes from (music.cpp): the frame
// heard, or the timer where nothing is heard.
#pragma once

#include <cstdint>

// Where the music stands in ms since its pass began, and which pass it is in.
struct MusicPosition {
    double ms;
    uint32_t pass;
};

struct DemoClock {
    bool started = false;
    double ms = 0.0;
    uint32_t timerMs = 0;  // the millisecond timer at the last step
    uint32_t pass = 0;
    // Below this time the clock takes a position ahead of it whole: the first half second heard
    // since the clock started, while a fresh output's reports settle (a waking sink counts its
    // latency down in steps, and the server's figure is the mean of only a few answers yet).
    double settledFromMs = 0.0;
};

// The clock at `ms` as of the timer's `nowMs`, in `pass`, settling from there.
void startDemoClock(DemoClock& clock, double ms, uint32_t nowMs, uint32_t pass);

// Moves the clock to `nowMs` (timeGetTime) against the music's position. It never runs backwards
// within a pass: it follows the position exactly while that moves at the timer's pace, gains at
// most a tenth of the time passed to close a gap ahead (so 100 ms close in about a second), waits
// while the position is behind it (a stalled output, a latency that grew), and jumps only forward
// by more than slewing closes in a second, or to the start of a new pass. A clock not started
// takes the position as it is; one that has just started takes it up at once while it settles.
void stepDemoClock(DemoClock& clock, MusicPosition position, uint32_t nowMs);
