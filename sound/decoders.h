// The two decoders behind the audio channels. Each turns one file into 44100 Hz stereo 16-bit
// frames, the only format the output ever sees, so the mixer never converts anything.
#pragma once

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;
struct openmpt_module;

// MPEG audio through libmpg123, gapless (encoder delay and padding removed), so that a loop joins
// the last sample to the first one.
struct Mp3Decoder {
    mpg123_handle_struct* handle = nullptr;
    ~Mp3Decoder();
};

// False when the file is missing or holds no MPEG audio frame.
bool openMp3(Mp3Decoder& decoder, const char* path);
// Up to `frames` frames into `interleaved`; fewer only at the end of the file, 0 once there.
size_t decodeMp3(Mp3Decoder& decoder, int16_t* interleaved, size_t frames);
// Back to the first sample, for the next pass of the loop.
bool rewindMp3(Mp3Decoder& decoder);

// Tracker modules through libopenmpt, which decides itself where the song ends and where it
// starts over (its start, or the module's own loop point).
struct ModuleDecoder {
    openmpt_module* module = nullptr;
    size_t framesThisPass = 0;  // a module that renders nothing is not looped again
    ~ModuleDecoder();
};

// False when the file is missing or libopenmpt does not take it.
bool openModule(ModuleDecoder& decoder, const char* path);
// Exactly `frames` frames; returns how often the song went back to its start during them.
int decodeModule(ModuleDecoder& decoder, int16_t* interleaved, size_t frames);
