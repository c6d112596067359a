// Audio output in place of a closed sound library: SDL2 plays, our own decoders feed it (mpg123 for
// MP3 streams, libopenmpt for tracker modules). The music code calls only these functions.
#pragma once

#include <cstddef>
#include <cstdint>

using AudioChannel = uint32_t;  // 0 means "no channel"

// Called on the audio thread each time a channel wraps to its start.
using AudioEndCallback = void (*)(uint32_t sync, uint32_t channel, uint32_t user);

// Opens the default output device at 44100 Hz, stereo, 16-bit. False when there is none, and
// audioInitProblem then says why, in SDL's words.
bool audioInit();
const char* audioInitProblem();

// Opens a file for looped playback; 0 when the decoder does not take it.
AudioChannel audioOpenStream(const char* path);
AudioChannel audioOpenModule(const char* path);

void audioSetEndSync(AudioChannel channel, AudioEndCallback callback);
void audioPlay(AudioChannel channel);
// Makes the channel the one that audioRender plays without starting the output device, for a
// caller that drives playback itself first (the run-up before playing from a later time).
void audioCue(AudioChannel channel);
// Pauses the output device; audioPlay starts it again. What the device had been given still plays
// out; nothing new is mixed meanwhile.
void audioPause();

// Output level of the most recent 20 ms handed to the output: per channel the peak absolute
// sample scaled so that full scale is 128 (0..128), left in the low 16 bits, right in the high 16.
uint32_t audioLevel(AudioChannel channel);
// The same for an output heard later than it is mixed: the level of the 20 ms before `heardFrame`
// (audioHeardFrame's count), as far as the history reaches; -1 gives audioLevel's.
uint32_t audioLevelHeard(AudioChannel channel, int64_t heardFrame);

// Replaces the level that audioLevel reports (tests that script the beat); nullptr puts the output
// meter back.
void setAudioLevelSource(uint32_t (*source)());

// Frames are counted from the first audioRender of the process. The one being mixed now: during an
// end callback the first frame of the new pass, otherwise the next one to mix.
int64_t audioMixingFrame();
// The frame leaving the speakers now: the device's last request for audio, the time since, and the
// output latency; never past what the device was given (a stalled output holds it). -1 when no
// device plays, or when the device hears nothing (SDL's dummy and disk drivers) or is gone: then
// the caller's own clock is what is heard.
int64_t audioHeardFrame();
// The device stopped for good while playing (the sound server went away): it plays nothing and
// heard frames no longer mean anything.
bool audioDeviceLost();
// Why, in the sound server's words where one is watched ("Connection terminated"); null while
// nothing says (the watch notices a tenth of a second or so after SDL does).
const char* audioLostReason();

// Where the frame being mixed now stands against the device's clock, in ms from now: during an end
// callback the first frame of the new pass, otherwise the next frame to mix; it lies that far
// ahead of the frames the device asked for before it. The listener hears it a further
// audioOutputLatencyMs() later. 0 with no device, where the caller's own clock is what is heard.
int32_t audioPendingMs();
// The output latency in use: the device's buffer, plus what the sound server reports where it can
// be asked, plus the extra delay; 0 with no device. It may change while playing, as the server
// settles its buffers.
int32_t audioOutputLatencyMs();
// A delay the user adds to the latency the device reports (--av-offset); negative for less.
void audioSetExtraDelay(int32_t ms);

// Stops output and releases decoders and the device. A device that does not close within half a
// second (its sound server stopped) is left to the end of the process, with the decoders it may
// still be reading; audioInit then refuses, as nothing can be opened again in that process.
void audioFree();

// The next `frames` stereo frames of the playing channel (silence while none plays): advances its
// decoder, runs its end callback at each wrap and updates its level. The output device calls this
// from its own thread; with no device open (audioInit not called), a caller may drive playback
// itself, frame by frame in virtual time.
void audioRender(int16_t* interleaved, size_t frames);
