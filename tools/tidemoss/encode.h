// MP3 encoding with LAME: 320 kbit/s, joint stereo, and the LAME/Xing tag in the first frame, which
// carries the encoder delay and padding so that a gapless decoder returns exactly the samples
// that went in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidemoss {

// Encodes interleaved 44 100 Hz stereo to `path` (written to a temporary name first, then
// renamed, so that a failed run never leaves a half-written file). Returns an empty string on
// success, else what went wrong.
std::string encodeMp3(const std::vector<int16_t>& interleaved, const std::string& path);

}  // namespace tidemoss
