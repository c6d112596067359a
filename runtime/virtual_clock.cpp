#include "runtime/virtual_clock.h"

uint32_t frameStartMs(const FrameRate& rate, int64_t frame) {
    // The ms clock is 32 bits wide and wraps like the real one, after 49 days of frames.
    return uint32_t(frame * 1000 * rate.denominator / rate.numerator);
}

int64_t frameStartSample(const FrameRate& rate, int64_t frame) {
    int64_t scaled = frame * demoSampleRate * rate.denominator;
    return (scaled + rate.numerator - 1) / rate.numerator;
}

int64_t firstFrameFrom(const FrameRate& rate, int64_t ms) {
    int64_t scaled = ms * rate.numerator;
    int64_t step = 1000 * rate.denominator;
    return (scaled + step - 1) / step;
}
