#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <vector>

#include "music/level.h"
#include "platform/decoders.h"

ModuleDecoder::~ModuleDecoder() {
    if (module) openmpt_module_destroy(module);
}

bool openModule(ModuleDecoder& decoder, const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::vector<char> data;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) data.insert(data.end(), block, block + got);
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed || data.empty()) return false;

    decoder.module = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                                        openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!decoder.module) return false;
    openmpt_module_set_repeat_count(decoder.module, -1);  // loop for ever
    decoder.lastPosition = 0.0;
    return true;
}

int decodeModule(ModuleDecoder& decoder, int16_t* interleaved, size_t frames) {
    int wraps = 0;
    size_t done = 0;
    // Small pieces, so that the song position is looked at often and a wrap is seen within a few
    // milliseconds of the sample where it happens.
    const size_t piece = 128;
    while (done < frames) {
        size_t want = frames - done < piece ? frames - done : piece;
        size_t got = openmpt_module_read_interleaved_stereo(decoder.module, levelSampleRate, want,
                                                            interleaved + 2 * done);
        // Looping for ever, the module never runs dry; should it, the rest is silence.
        for (size_t i = got; i < want; ++i) interleaved[2 * (done + i)] = interleaved[2 * (done + i) + 1] = 0;
        done += want;

        // The song position only jumps back when the song has ended and starts over.
        double position = openmpt_module_get_position_seconds(decoder.module);
        if (position < decoder.lastPosition) ++wraps;
        decoder.lastPosition = position;
    }
    return wraps;
}
