// A frame rate as the command line gives it: a fraction kept exact (60000/1001 for the NTSC rates),
// so that the clocks built on it never drift.
#pragma once

#include <cstdint>

struct FrameRate {
    int64_t numerator = 60;
    int64_t denominator = 1;
};

constexpr int64_t fastestFrameRate = 1000;  // frames per second

// "60", "29.97" (up to three decimals) or "60000/1001", from 1 to 1000 frames per second; the
// fraction comes back in lowest terms. False when the text is none of these.
bool parseFrameRate(const char* text, FrameRate& rate);
double framesPerSecond(const FrameRate& rate);

// Frame n at RATE starts at exactly n * 1000 / RATE ms. Every time is computed from the frame
// number, never by adding up steps, so that a long run does not drift from its rate by a sample.
// What the millisecond clock reads during frame `frame`: its start in ms, rounded down.
uint32_t frameStartMs(const FrameRate& rate, int64_t frame);
// The first 44100 Hz sample at or after the start of frame `frame`: the audio of frame n is the
// samples from frameStartSample(n) up to, not including, frameStartSample(n + 1).
int64_t frameStartSample(const FrameRate& rate, int64_t frame);
// The first frame that starts at or after `ms`, so frames [firstFrameFrom(a), firstFrameFrom(b))
// are those that start in [a, b).
int64_t firstFrameFrom(const FrameRate& rate, int64_t ms);
