#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <vector>

#include "sound/decoders.h"
#include "sound/level.h"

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
    // At the song's end a read gives no frames, and the next one goes on from where the module
    // loops. A repeat count of -1 would loop just as well but leave no trace of the wrap: the song
    // position keeps counting up across it.
    openmpt_module_set_repeat_count(decoder.module, 0);
    if (!openmpt_module_ctl_set_text(decoder.module, "play.at_end", "continue")) return false;
    return true;
}

int decodeModule(ModuleDecoder& decoder, int16_t* interleaved, size_t frames) {
    int wraps = 0;
    size_t done = 0;
    while (done < frames) {
        size_t got = openmpt_module_read_interleaved_stereo(decoder.module, demoSampleRate, frames - done,
                                                            interleaved + 2 * done);
        done += got;
        decoder.framesThisPass += got;
        if (got > 0) continue;
        if (decoder.framesThisPass == 0) {
            for (size_t i = 2 * done; i < 2 * frames; ++i) interleaved[i] = 0;
            break;
        }
        decoder.framesThisPass = 0;
        ++wraps;
    }
    return wraps;
}
