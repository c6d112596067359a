/*
 * Finds each channel's peak in one pass; zero frames give 0.
 */
#include "sound/level.h"

uint32_t peakLevel(const int16_t* interleaved, size_t frames) {
    uint32_t left = 0;
    uint32_t right = 0;
    for (size_t i = 0; i < frames; ++i) {
        uint32_t l = levelOfSample(interleaved[2 * i]);
        uint32_t r = levelOfSample(interleaved[2 * i + 1]);
        if (l > left) left = l;
        if (r > right) right = r;
    }
    // Left 64 and right 32 pack to 0x00200040.
    return packLevels(left, right);
}
