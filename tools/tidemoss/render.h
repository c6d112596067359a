// Turns a Score into 16-bit stereo at 44 100 Hz: the tracks (in parallel, in slices of time),
// the echo and reverb buses, and the master (level swells, limiter, fade, dither).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tidemoss/score.h"

namespace tidemoss {

struct RenderOptions {
    unsigned threads = 0;       // 0: one per core
    double untilSeconds = -1;   // render only the start of the piece (< 0: all of it)
    std::vector<std::string> solo;  // render only the tracks of these names (empty: all)
};

// Interleaved left/right samples. The same score gives the same samples whatever the thread count.
std::vector<int16_t> renderScore(const Score& score, const RenderOptions& options);

}  // namespace tidemoss
