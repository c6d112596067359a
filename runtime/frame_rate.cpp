#include "platform/platform.h"
#include "runtime/runtime.h"

int32_t frameCount = 0;
int32_t frameRateStart = 0;

void startFrameRate() {
    frameCount = 0;
    frameRateStart = frameClockMs();
}

double frameRate() {
    int32_t elapsedMs = frameClockMs() - frameRateStart;
    int32_t frameProduct = frameCount * 1000;
    // Within the first millisecond there is no rate to speak of; 0 rather than inf or nan.
    if (elapsedMs <= 0) return 0.0;
    return double(frameProduct) / double(elapsedMs);
}
