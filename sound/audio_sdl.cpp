// The output device: SDL2 plays what audioRender mixes. SDL converts nothing: it is asked for the
// format the decoders produce. The device also keeps the clock of what is heard: when it last
// asked for audio, from which frame, and how far behind its output runs.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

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
// Drivers that only pace the callback by the timer (dummy, disk) hear nothing: their requests say
// when the driver woke, not when a frame was played, so the caller's own timer is the better clock.
bool deviceHasClock = false;
std::string openProblem;  // SDL's reason for the last refused audioInit
bool abandoned = false;   // audioFree gave up waiting for the device to close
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
// Behind a sound server the latency is unknown until its first answer: until then (at most a
// second, for a server that never answers) nothing counts as heard.
bool serverWatched = false;
uint32_t playStartMs = 0;
std::atomic<int64_t> playStartFrame{0};  // the first frame mixed for the device after audioPlay
// A fresh server takes the first buffer and may then play nothing for a second or more before it
// asks again: the device's clock starts at its second request, when the output is seen to move.
std::atomic<int32_t> requestsSincePlay{0};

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
    requestsSincePlay.fetch_add(1);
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
    if (abandoned) {
        openProblem = "the previous device never closed";
        return false;
    }
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads; the demo
    // handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "quarzel");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openProblem = SDL_GetError();
        return false;
    }

    SDL_AudioSpec wanted = {};
    wanted.freq = demoSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;  // 23 ms: the level runs at most this far ahead of what is heard
    wanted.callback = feedDevice;
    SDL_AudioSpec obtained;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device) {
        openProblem = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    bufferFrames = obtained.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    deviceHasClock = !driver || (SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "disk") != 0);
    return true;  // paused until audioPlay
}

const char* audioInitProblem() { return openProblem.c_str(); }

void audioPlay(AudioChannel channel) {
    playChannel(channel);
    if (!device) return;
    const char* driver = SDL_GetCurrentAudioDriver();
    serverWatched = driver && (SDL_strcmp(driver, "pulseaudio") == 0 || SDL_strcmp(driver, "pipewire") == 0);
    playStartMs = timeGetTime();
    playStartFrame.store(audioMixedFrames());
    requestsSincePlay.store(0);
    // Until the device's first request, count from now.
    noteRequest(true);
    startHeardHistory();
    devicePlaying.store(true);
    SDL_PauseAudioDevice(device, 0);
    if (serverWatched) watchSoundServerLatency();
}

void audioCue(AudioChannel channel) { playChannel(channel); }

void audioPause() {
    if (!device) return;
    devicePlaying.store(false);
    SDL_PauseAudioDevice(device, 1);
}

bool audioDeviceLost() { return device && devicePlaying.load() && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }

const char* audioLostReason() { return serverWatched ? soundServerProblem() : nullptr; }

int64_t audioHeardFrame() {
    if (!devicePlaying.load() || !deviceHasClock) return -1;
    // The timer's ms against the base, unwrapped near the base (the timer wraps after 49 days).
    double base = deviceBaseMs.load();
    uint32_t now = timeGetTime();
    if (requestsSincePlay.load() < 2 || (serverWatched && !soundServerAnswered() && now - playStartMs < 1000))
        return playStartFrame.load();
    double sinceBase = double(int32_t(now - uint32_t(int64_t(base)))) - (base - std::floor(base));
    int64_t frame = int64_t((sinceBase - latencyMs()) * demoSampleRate / 1000.0);
    int64_t given = requestFrame.load() + bufferFrames;
    // Before the first frame leaves the speakers (a server's first latency can be most of a
    // second) the count stands at the first frame, not before it: -1 means "no clock".
    if (frame < 0) frame = 0;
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

namespace {

// Runs `close` on a thread of its own and waits for it at most `limitMs`: a sound server stopped
// (SIGSTOP) never answers, and SDL's close would wait for it for ever. True when it returned.
bool closeWithin(void (*close)(), int limitMs) {
    struct Wait {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto wait = std::make_shared<Wait>();
    std::thread([wait, close] {
        close();
        std::lock_guard<std::mutex> hold(wait->lock);
        wait->finished = true;
        wait->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(wait->lock);
    return wait->done.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return wait->finished; });
}

SDL_AudioDeviceID closingDevice = 0;

void closeDevice() {
    stopWatchingSoundServer();
    SDL_CloseAudioDevice(closingDevice);  // returns once the callback is no longer running
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void audioFree() {
    if (abandoned) return;  // a close that never returned still owns the device and the channels
    devicePlaying.store(false);
    if (!device) {
        stopWatchingSoundServer();
        releaseChannels();
        return;
    }
    closingDevice = device;
    device = 0;
    // Half a second is far more than a close takes with a server that answers; past it the
    // process is about to end and leaves the rest to the kernel.
    if (!closeWithin(closeDevice, 500)) {
        abandoned = true;
        return;
    }
    releaseChannels();
}
