// Where a music file's attacks fall: the hits a viewer hears start at these moments, and the
// demo's part changes should be among them.
#pragma once

#include <vector>

#include "tools/levels/levels.h"

namespace tidemoss {

// One attack: its time and how far the sound jumps over the 150 ms before it, in dB: its bright
// part (above about 2 kHz) or the whole, whichever jumps further.
struct Onset {
    double seconds;
    double strengthDb;
};

// Attacks of at least `minStrengthDb`, at least 50 ms apart, in time order. The signal is read in
// hops of 5 ms; an attack is placed at the start of the hop where its energy rises.
std::vector<Onset> findOnsets(const DecodedAudio& audio, double minStrengthDb = 6.0);

// The attack nearest to `seconds` within `toleranceSeconds`, or nullptr.
const Onset* onsetNear(const std::vector<Onset>& onsets, double seconds, double toleranceSeconds);

// How far apart an attack and a part change may be and still land in the same frame or the next.
constexpr double onsetTolerance = 0.030;

// For qlevels: the attack nearest to each part change (the end of the last part excluded: the
// music should be silent there), printed to standard output. Returns how many changes have one.
int printPartOnsets(const DecodedAudio& audio);

}  // namespace tidemoss
