// MP3 encoding with LAME: 320 kbit/s, joint stereo, and the LAME/Xing tag in the first frame, which
// carries the encoder delay and padding so that a gapless decoder returns exactly the samples
// that went in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidemoss {

// Encodes interleaved 44 100 Hz stereo into mp3, the whole file; the caller writes it. Returns an
// empty string on success, else what went wrong.
std::string encodeMp3(const std::vector<int16_t>& interleaved, std::vector<unsigned char>& mp3);

}  // namespace tidemoss
