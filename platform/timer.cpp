#include <time.h>

#include "platform/platform.h"

namespace {

uint32_t monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

uint32_t (*millisecondClock)() = monotonicMs;

// Taken at static initialisation, which is as close to process start as portable code gets.
const uint32_t processStartMs = monotonicMs();

}  // namespace

uint32_t timeGetTime() { return millisecondClock(); }

void setMillisecondClock(uint32_t (*clock)()) { millisecondClock = clock ? clock : monotonicMs; }

int32_t frameClockMs() { return int32_t(monotonicMs() - processStartMs); }
