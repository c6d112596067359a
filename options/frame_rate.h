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
