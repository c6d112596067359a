// The output device: SDL2 plays what audioRender mixes. SDL converts nothing: it is asked for the
// format the decoders produce. The device also keeps the clock of what is heard: when it last
// asked for audio, from which frame, and how far behind its output runs.
#include <SDL.h>

#include <atomic>
#include <cmath>

#include "platform/audio_latency.h"
#include "platform/platform.h"
#include "sound/audio.h"
#include "sound/audio_channels.h"
#include "sound/level.h"

namespace {

SDL_AudioDeviceID device = 0;
// Started by audioPlay. Before that (the run-up) the caller mixes on its own clock, which is
// what is heard, as with no device.
std::atomic<bool> devicePlaying{false};
int32_t bufferFrames = 0;  // what SDL obtained
std::atomic<int32_t> extraDelayMs{0};
// The last request of the device: the timer's ms and the first frame it was given.
std::atomic<uint32_t> requestMs{0};
std::atomic<int64_t> requestFrame{0};
// The device's clock: the timer's ms (in the timer's 32 bits, as a double) at which frame 0 would
// have been asked for, had the device asked for every frame at its rate. A request that comes
// late (the audio thread waited for a processor) says nothing of the device, so the earliest
// request wins; the base rises by at most 10 ms a second to follow a device slower than the timer,
// and jumps when a request is 100 ms late (the output stalled and starts over).
std::atomic<double> deviceBaseMs{0.0};
uint32_t lastRequestMs = 0;  // the audio thread's own

void noteRequest(bool restart) {
    int64_t frame = audioMixedFrames();
    uint32_t now = timeGetTime();
    double candidate = double(now) - double(frame) * 1000.0 / demoSampleRate;
    double base = deviceBaseMs.load();
    if (restart || candidate < base || candidate > base + 100.0) {
        base = candidate;
    } else {
        double rise = double(uint32_t(now - lastRequestMs)) * 0.01;
        base = candidate < base + rise ? candidate : base + rise;
    }
    lastRequestMs = now;
    deviceBaseMs.store(base);
    requestFrame.store(frame);
    requestMs.store(now);
}

void SDLCALL feedDevice(void*, Uint8* stream, int bytes) {
    noteRequest(false);
    audioRender(reinterpret_cast<int16_t*>(stream), size_t(bytes) / (2 * sizeof(int16_t)));
}

// From a request of the device to its first frame leaving the speakers: SDL's buffer, what the
// server still holds of the stream then, and the sink's latency. The server's figure is asked at
// random moments and so holds on average half of the buffer SDL has just written, which the first
// term counts already: that half comes off (the null-sink check measured the rest within a few ms).
int32_t latencyMs() {
    int64_t deviceUs = int64_t(bufferFrames) * 1000000 / demoSampleRate;
    int64_t heldUs = soundServerBufferUs() - deviceUs / 2;
    if (heldUs < 0) heldUs = 0;
    int64_t us = deviceUs + heldUs + soundServerSinkUs();
    return int32_t(us / 1000) + extraDelayMs.load();
}

}  // namespace

bool audioInit() {
    if (device) return true;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads; the demo
    // handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "quarzel");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

    SDL_AudioSpec wanted = {};
    wanted.freq = demoSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;  // 23 ms: the level runs at most this far ahead of what is heard
    wanted.callback = feedDevice;
    SDL_AudioSpec obtained;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    bufferFrames = obtained.samples;
    return true;  // paused until audioPlay
}

void audioPlay(AudioChannel channel) {
    playChannel(channel);
    if (!device) return;
    // Until the device's first request, count from now.
    noteRequest(true);
    startHeardHistory();
    devicePlaying.store(true);
    SDL_PauseAudioDevice(device, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && (SDL_strcmp(driver, "pulseaudio") == 0 || SDL_strcmp(driver, "pipewire") == 0))
        watchSoundServerLatency();
}

void audioCue(AudioChannel channel) { playChannel(channel); }

void audioPause() {
    if (!device) return;
    devicePlaying.store(false);
    SDL_PauseAudioDevice(device, 1);
}

int64_t audioHeardFrame() {
    if (!devicePlaying.load()) return -1;
    // The timer's ms against the base, unwrapped near the base (the timer wraps after 49 days).
    double base = deviceBaseMs.load();
    uint32_t now = timeGetTime();
    double sinceBase = double(int32_t(now - uint32_t(int64_t(base)))) - (base - std::floor(base));
    int64_t frame = int64_t((sinceBase - latencyMs()) * demoSampleRate / 1000.0);
    int64_t given = requestFrame.load() + bufferFrames;
    return frame < given ? frame : given;
}

int32_t audioPendingMs() {
    if (!devicePlaying.load()) return 0;
    int64_t aheadFrames = audioMixingFrame() - requestFrame.load();
    int32_t sinceMs = int32_t(timeGetTime() - requestMs.load());
    return int32_t(aheadFrames * 1000 / demoSampleRate) - sinceMs;
}

int32_t audioOutputLatencyMs() { return devicePlaying.load() ? latencyMs() : 0; }

void audioSetExtraDelay(int32_t ms) { extraDelayMs.store(ms); }

void audioFree() {
    stopWatchingSoundServer();
    if (device) {
        SDL_CloseAudioDevice(device);  // returns once the callback is no longer running
        device = 0;
        devicePlaying.store(false);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    releaseChannels();
}
