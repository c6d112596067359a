// The instruments: each renders one note of a track into a stereo buffer, adding to what is
// there. A note's sound depends only on the note, its track and its index, so tracks can be
// rendered on separate threads and still give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/tidemoss/score.h"

namespace tidemoss {

struct Stereo {
    std::vector<float> left, right;
    int64_t origin = 0;  // frame of the piece held at index 0
};

Stereo makeStereo(size_t frames);

// Adds note `index` of `track` to `out` at its place in the piece; what falls outside `out` is
// dropped, and a note that does not reach `out` costs nothing.
void renderNote(const Track& track, const Note& note, uint32_t index, Stereo& out);

}  // namespace tidemoss
