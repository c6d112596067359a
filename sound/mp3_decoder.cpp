#include <mpg123.h>

#include <cstdio>

#include "sound/decoders.h"
#include "sound/level.h"

namespace {

bool libraryReady() {
    static const bool ready = mpg123_init() == MPG123_OK;  // a no-op on new versions, needed on old
    return ready;
}

}  // namespace

Mp3Decoder::~Mp3Decoder() {
    if (handle) mpg123_delete(handle);
}

bool openMp3(Mp3Decoder& decoder, const char* path) {
    if (!libraryReady()) return false;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    decoder.handle = handle;

    // Quiet: a file that is not MPEG audio is an ordinary outcome here (the module decoder gets its
    // turn), not something to print about.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // One output format whatever the file holds: mono is doubled, other rates are resampled.
    mpg123_format_none(handle);
    if (mpg123_format(handle, demoSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
    if (mpg123_open(handle, path) != MPG123_OK) return false;

    // Opening only opens the file; the first frame shows whether it is MPEG audio at all.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) return false;
    return rate == demoSampleRate && channels == 2 && encoding == MPG123_ENC_SIGNED_16;
}

size_t decodeMp3(Mp3Decoder& decoder, int16_t* interleaved, size_t frames) {
    unsigned char* out = reinterpret_cast<unsigned char*>(interleaved);
    const size_t frameBytes = 2 * sizeof(int16_t);
    size_t filled = 0;
    while (filled < frames * frameBytes) {
        size_t done = 0;
        int result = mpg123_read(decoder.handle, out + filled, frames * frameBytes - filled, &done);
        filled += done;
        if (result == MPG123_NEW_FORMAT) continue;  // the format is fixed; nothing to adapt to
        // A damaged frame in the middle is skipped by the decoder itself; anything that stops it
        // counts as the end of the file, so that the loop goes on from the start.
        if (result != MPG123_OK || done == 0) break;
    }
    return filled / frameBytes;
}

bool rewindMp3(Mp3Decoder& decoder) { return mpg123_seek(decoder.handle, 0, SEEK_SET) == 0; }
