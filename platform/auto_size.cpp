#include "platform/auto_size.h"

#include <algorithm>

namespace {
constexpr int windowFrames = 30;
}

int autoStepAfterFrame(AutoSize& size, uint32_t nowMs, bool smallerStepExists) {
    uint32_t interval = nowMs - size.lastPresentMs;
    bool first = size.lastPresentMs == 0;
    size.lastPresentMs = nowMs;
    if (first) {
        size.heldSinceMs = nowMs;
        return size.step;
    }
    ++size.frames;
    size.windowMs += interval;
    if (interval > size.budgetMs * 1.2) ++size.slow;
    if (size.frames < windowFrames) return size.step;
    bool tooSlow = size.slow * 10 > size.frames;
    double meanMs = double(size.windowMs) / size.frames;
    size.frames = size.slow = 0;
    size.windowMs = 0;
    if (tooSlow) {
        if (size.probing) size.waitMs = std::min<uint32_t>(size.waitMs * 2, 64000);
        size.probing = false;
        size.heldSinceMs = nowMs;
        // A step down that bought less than a twentieth of the frame time says that the drawing is
        // not what is slow (the presentation of a large screen is): the step before it is kept as
        // the lowest, rather than the picture falling to a postage stamp for nothing.
        if (size.beforeStepDownMs > 0 && meanMs > size.beforeStepDownMs * 0.95) {
            size.lowestStep = std::max(0, size.step - 1);
            size.beforeStepDownMs = 0;
            return size.lowestStep;
        }
        if (smallerStepExists && size.step < size.lowestStep) {
            size.beforeStepDownMs = meanMs;
            return size.step + 1;
        }
        return size.step;
    }
    if (size.step > 0 && nowMs - size.heldSinceMs >= (size.probing ? 0 : size.waitMs)) {
        size.probing = !size.probing;
        size.heldSinceMs = nowMs;
        size.beforeStepDownMs = 0;
        if (size.probing) return size.step - 1;
    }
    return size.step;
}
