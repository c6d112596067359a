// The clock of an offline run of the demo. Frame n of a run at RATE frames per second starts at
// exactly n * 1000 / RATE ms. RATE is kept as a fraction (60000/1001 for the NTSC rates) and every
// time is computed from the frame number, never by adding up steps, so that a long run does not
// drift from its rate by a single sample.
#pragma once

#include <cstdint>

#include "demo/demo.h"
#include "options/frame_rate.h"

// The frame times themselves (frameStartMs, frameStartSample, firstFrameFrom) live with the
// frame rate, where the tools that read captures find them too.

// The millisecond of the audio sample `sample` (rounded down), and the first sample of `ms`.
inline int64_t msOfSample(int64_t sample) { return sample * 1000 / demoSampleRate; }
inline int64_t firstSampleOfMs(int64_t ms) { return (ms * demoSampleRate + 999) / 1000; }
