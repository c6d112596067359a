// The output level the demo reacts to: for each channel the peak absolute sample of a window of
// 16-bit audio, scaled so that full scale is 128. Shared by the player, the capture and the music
// tools, so that what the tools measure is what the demo sees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo/demo.h"

constexpr int levelWindowFrames = demoSampleRate / 50;  // 20 ms = 882 stereo frames

// 0..128 for one sample: |s| * 128 / 32768, so -32768 gives 128.
inline uint32_t levelOfSample(int16_t sample) {
    int32_t magnitude = sample < 0 ? -int32_t(sample) : int32_t(sample);
    return uint32_t(magnitude) * 128u / 32768u;
}

// Left in the low 16 bits, right in the high 16 bits.
inline uint32_t packLevels(uint32_t left, uint32_t right) { return (left & 0xFFFFu) | (right << 16); }

// Peak level of `frames` interleaved stereo frames, packed.
uint32_t peakLevel(const int16_t* interleaved, size_t frames);
