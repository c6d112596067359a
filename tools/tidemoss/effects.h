// Whole-buffer effects of the tidemoss mix: a ping-pong echo, a room reverb, and the master
// limiter that holds every sample (and what lies between samples) under a ceiling.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/tidemoss/instruments.h"

namespace tidemoss {

// Echo that alternates between the channels; `delayFrames` per repeat.
struct EchoSettings {
    size_t delayFrames;
    float feedback;   // 0..1 per repeat
    float dampingHz;  // low-pass in the loop: each repeat is darker
};

// Returns the wet signal only.
Stereo applyEcho(const Stereo& in, const EchoSettings& settings);

struct ReverbSettings {
    float roomSize;  // 0..1
    float damping;   // 0..1
    float width;     // 0..1
    size_t preDelayFrames;
};

// Returns the wet signal only: parallel combs into series all-passes per channel.
Stereo applyReverb(const Stereo& in, const ReverbSettings& settings);

// Peak of a channel around each sample: the larger of |x[n]| and the values a 4x band-limited
// interpolation puts between x[n] and x[n + 1]. This is what true-peak meters read.
std::vector<float> truePeaks(const std::vector<float>& channel);

// Scales `channel` so that its true peak stays under ceiling[n] everywhere: a look-ahead
// limiter whose gain falls ahead of a peak and recovers with `releaseSeconds`.
void limitChannel(std::vector<float>& channel, const std::vector<float>& ceiling, double releaseSeconds);

}  // namespace tidemoss
