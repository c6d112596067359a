// The decisions of --render-size auto, apart from GL so that they can be followed frame by frame:
// sizes are a ladder of 4:3 steps of a tenth down from the picture's own (step 0, drawn straight
// into the window). Half a second of frames decides: more than one in ten over the budget (the
// display's frame time, with room for a late wake) goes a step down; a size that has held the rate
// for a while tries the step up, and a step up that fails doubles that while, so that a machine at
// its limit does not swing.
#pragma once

#include <cstdint>

struct AutoSize {
    bool on = false;
    double budgetMs = 1000.0 / 60.0;
    int step = 0;
    uint32_t lastPresentMs = 0;  // 0: the next frame starts a new run of frames
    int frames = 0;
    int slow = 0;
    uint32_t heldSinceMs = 0;
    uint32_t waitMs = 4000;
    bool probing = false;         // the current step is a try of the step up
    uint32_t windowMs = 0;        // the frame times of the current half second, summed
    double beforeStepDownMs = 0;  // the mean frame time of the half second that took a step down
    int lowestStep = 1000;        // no step below this one: smaller drawings stopped being faster
};

// One presented frame at `nowMs`; `smallerStepExists` says whether the step below the current one
// draws fewer pixels (the ladder ends at a smallest width). Returns the step to draw at from the
// next frame on: `size.step` when nothing changes. The caller makes that step and stores in
// `size.step` the one it could make.
int autoStepAfterFrame(AutoSize& size, uint32_t nowMs, bool smallerStepExists);
