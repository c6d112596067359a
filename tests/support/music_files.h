// Music files made by the tests themselves: short MP3s through sox and lame (Debian's encoder),
// and a tiny ProTracker module written byte by byte.
#pragma once

#include <string>

// A 440 Hz tone, then silence, encoded as MP3. Amplitudes are fractions of full scale per
// channel; mono files carry the left one.
struct ToneMp3 {
    double toneSeconds = 0.25;
    double silenceSeconds = 0.25;
    double left = 0.5;
    double right = 0.25;
    int sampleRate = 44100;
    int channels = 2;
};

// False (with a test failure) when sox or lame does not do its part.
bool makeToneMp3(const std::string& path, const ToneMp3& tone);

// A four-channel "M.K." module of one pattern at one tick per row (20 ms): a looped square wave of
// amplitude 100/128 on channel 1 (left) for rows 0 to 7, silence for rows 8 to 15, then a pattern
// break, so the song is 16 rows (0.32 s) long and wraps to its start.
constexpr double tinyModuleSeconds = 0.32;
constexpr double tinyModuleToneSeconds = 0.16;
void writeTinyModule(const std::string& path);
