// The music and the demo clock. The music's playing time is the demo's time: sampleSync turns it
// into demoTime once per frame and reads the output levels the beat-driven parts react to.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/audio.h"

extern AudioChannel musicStream;  // the music when opened as a stream, else 0
extern AudioChannel musicModule;  // the music when opened as a module, else 0
// timeGetTime at which the current pass through the music began; written by the audio thread.
extern std::atomic<uint32_t> musicStartMs;
extern float demoTime;     // the demo clock in tenths of a second, as of the last sampleSync
extern int32_t levelLeft;  // 0..128
extern int32_t levelRight; // 0..128

void initMusic(const char* fileName);  // stops the process on failure (caption "BASS ERROR")
// initMusic without the output device: the capture pulls the audio itself with audioRender, in
// step with its own clock. Stops the process as initMusic does when no decoder takes the file.
void openMusic(const char* fileName);
void startMusic();
// startMusic without the output device: the music clock starts on the current millisecond timer
// and the caller pulls the audio with audioRender (the run-up on the virtual clock).
void cueMusic();
// After cueMusic and a run-up: the device plays on from where the decoder stands, and the demo
// clock goes on from `elapsedMs`, the music time the run-up reached.
void resumeMusic(int32_t elapsedMs);
// Held: the output device pauses and the demo clock (with the levels) stays where it is. Released:
// sound and clock go on from there, the clock without a jump. Holding twice is holding once.
void holdMusic(bool held);
// Steps the demo clock to now and reads the levels of what is heard. The clock follows the frame
// the listener hears where the device can tell (else the timer), never runs backwards within a
// pass, and closes small gaps by slewing rather than stepping.
void sampleSync();
// The music's position in its pass by the frame heard, in ms, as of the last sampleSync; -1 where
// nothing is heard (no device, a driver without a clock, a device gone), the clock then being the
// timer's. For the frame log.
double heardMusicMs();
// The millisecond timer as the last sampleSync read it: when demoTime was true. For the frame log.
uint32_t demoClockReadMs();
// The next sampleSync takes the music's position as it stands, backwards or not: for a caller that
// sets the time itself (the tests that script the timer).
void resetDemoClock();
void onMusicEnd(uint32_t sync, uint32_t channel, uint32_t user);
void freeMusic();
[[noreturn]] void musicError(const char* text);
