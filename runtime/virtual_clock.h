// The clock of an offline run of the demo. Frame n of a run at RATE frames per second starts at
// exactly n * 1000 / RATE ms. RATE is kept as a fraction (60000/1001 for the NTSC rates) and every
// time is computed from the frame number, never by adding up steps, so that a long run does not
// drift from its rate by a single sample.
#pragma once

#include <cstdint>

#include "demo/demo.h"
#include "options/frame_rate.h"

// What the millisecond clock reads during frame `frame`: its start in ms, rounded down.
uint32_t frameStartMs(const FrameRate& rate, int64_t frame);
// The first 44100 Hz sample at or after the start of frame `frame`: the audio of frame n is the
// samples from frameStartSample(n) up to, not including, frameStartSample(n + 1).
int64_t frameStartSample(const FrameRate& rate, int64_t frame);
// The first frame that starts at or after `ms`, so frames [firstFrameFrom(a), firstFrameFrom(b))
// are those that start in [a, b).
int64_t firstFrameFrom(const FrameRate& rate, int64_t ms);

// The millisecond of the audio sample `sample` (rounded down), and the first sample of `ms`.
inline int64_t msOfSample(int64_t sample) { return sample * 1000 / demoSampleRate; }
inline int64_t firstSampleOfMs(int64_t ms) { return (ms * demoSampleRate + 999) / 1000; }
