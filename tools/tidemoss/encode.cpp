#include "tools/tidemoss/encode.h"

#include <lame/lame.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tidemoss {

std::string encodeMp3(const std::vector<int16_t>& interleaved, std::vector<unsigned char>& mp3) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) return "lame_init failed";
    lame_set_in_samplerate(lame.get(), 44100);
    lame_set_out_samplerate(lame.get(), 44100);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    // The highest constant rate: the least coding noise, and so the least overshoot of the
    // limited peaks after decoding.
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), 320);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) return "lame_init_params rejected the settings";

    mp3.clear();
    const int chunk = 8192;
    std::vector<unsigned char> buffer(size_t(1.25 * chunk + 7200));
    const size_t frames = interleaved.size() / 2;
    for (size_t at = 0; at < frames; at += chunk) {
        int n = int(std::min<size_t>(chunk, frames - at));
        // LAME takes a non-const pointer but does not write through it.
        int written = lame_encode_buffer_interleaved(lame.get(), const_cast<short*>(&interleaved[2 * at]), n,
                                                     buffer.data(), int(buffer.size()));
        if (written < 0) return "lame_encode_buffer_interleaved failed (" + std::to_string(written) + ")";
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    int written = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (written < 0) return "lame_encode_flush failed (" + std::to_string(written) + ")";
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);

    // LAME left an empty frame at the start for the tag; with no ID3v2 tag in front, it is the
    // very first bytes of the stream.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize == 0 || tagSize > sizeof tag || tagSize > mp3.size()) return "LAME produced no LAME/Xing tag";
    std::memcpy(mp3.data(), tag, tagSize);

    return "";
}

}  // namespace tidemoss
