#include "parts/timeline_state.h"

#include "platform/platform.h"

int32_t stepIndex = 0;
int32_t frameCount = 0;
int32_t frameRateStart = 0;

void startFrameRate() {
    frameCount = 0;
    frameRateStart = frameClockMs();
}

double frameRate() {
    // Both are 32-bit integers and wrap as such (the product from 2147484 frames on). Taken in
    // unsigned arithmetic, where the wrap is defined; a signed overflow would not be.
    int32_t elapsedMs = int32_t(uint32_t(frameClockMs()) - uint32_t(frameRateStart));
    int32_t frameProduct = int32_t(uint32_t(frameCount) * 1000u);
    // Within the first millisecond there is no rate to speak of; 0 rather than inf or nan.
    if (elapsedMs <= 0) return 0.0;
    return double(frameProduct) / double(elapsedMs);
}
