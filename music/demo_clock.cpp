#include "music/demo_clock.h"

namespace {

constexpr double slewShare = 0.1;
constexpr double jumpBeyondMs = 100.0;
// A picture 20 ms late in the opening's first frames is nothing to see; a gap there that slewing
// takes a fifth of a second to close is.
constexpr double settlingMs = 500.0;

}  // namespace

void startDemoClock(DemoClock& clock, double ms, uint32_t nowMs, uint32_t pass) {
    clock = {true, ms, nowMs, pass, ms + settlingMs};
}

void stepDemoClock(DemoClock& clock, MusicPosition position, uint32_t nowMs) {
    if (!clock.started || position.pass != clock.pass) {
        startDemoClock(clock, position.ms, nowMs, position.pass);
        return;
    }
    // Signed: the timer wraps after 49 days, and a step that reads the timer before the last one
    // (another thread's sample) counts as no time passed.
    int32_t passed = int32_t(nowMs - clock.timerMs);
    double elapsed = passed > 0 ? double(passed) : 0.0;
    double predicted = clock.ms + elapsed;
    double gap = position.ms - predicted;
    double next = position.ms;
    if (gap <= jumpBeyondMs && !(gap > 0.0 && clock.ms < clock.settledFromMs)) {
        double most = slewShare * elapsed;
        next = predicted + (gap > most ? most : gap < -most ? -most : gap);
        // Never ahead of what is heard: a picture before its sound is what the eye catches.
        if (next > position.ms) next = position.ms;
    }
    if (next > clock.ms) clock.ms = next;
    clock.timerMs = nowMs;
}
