#include "music/music.h"

#include <unistd.h>

#include <cstdio>

#include "demo/demo.h"
#include "music/demo_clock.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/platform.h"

AudioChannel musicStream = 0;
AudioChannel musicModule = 0;
std::atomic<uint32_t> musicStartMs{0};
float demoTime = 0.0f;
int32_t levelLeft = 0;
int32_t levelRight = 0;

namespace {

AudioChannel currentChannel() { return musicStream ? musicStream : musicModule; }

// With a device: the frames (audioMixingFrame's count) where the last passes through the music
// began, by pass number. The audio thread writes the new pass's entry before it counts the pass,
// so a reader that finds the count finds its start. A wrap is mixed a latency before it is heard;
// until then the pass before goes on.
constexpr uint32_t keptPasses = 4;
std::atomic<int64_t> passStartFrame[keptPasses];
std::atomic<uint32_t> passCount{0};

void beginPassAt(int64_t frame) { passStartFrame[passCount.load() % keptPasses].store(frame); }

MusicPosition heardPosition(int64_t heard) {
    uint32_t pass = passCount.load();
    int64_t start = passStartFrame[pass % keptPasses].load();
    if (heard < start && pass > 0) start = passStartFrame[--pass % keptPasses].load();
    // Before the first frame is heard the clock waits at 0 rather than count the server's buffering.
    double ms = double(heard - start) * 1000.0 / demoSampleRate;
    return {ms > 0.0 ? ms : 0.0, pass};
}

MusicPosition timerPosition(uint32_t now) {
    // Unsigned difference first: right across the 49-day wrap of the millisecond timer. A pass
    // noted as starting a moment from now (the wrap is mixed ahead) reads as its start.
    int32_t ms = int32_t(now - musicStartMs.load());
    return {ms > 0 ? double(ms) : 0.0, passCount.load()};
}

DemoClock demoClock;

void restartClockAt(double ms) { startDemoClock(demoClock, ms, timeGetTime(), passCount.load()); }

bool musicHeld = false;
double lastHeardMs = -1.0;

// Once the device is gone nothing more is heard: the demo plays on silently on the timer, from
// where the clock stood, and says why once, as soon as the cause is known or half a second on.
bool deviceGone = false;
bool lossTold = false;
uint32_t lostAtMs = 0;

void noticeLostDevice(uint32_t now) {
    if (!deviceGone && audioDeviceLost()) {
        deviceGone = true;
        lostAtMs = now;
        musicStartMs.store(now - uint32_t(int64_t(demoClock.ms)));
    }
    if (!deviceGone || lossTold) return;
    const char* reason = audioLostReason();
    if (!reason && now - lostAtMs < 500) return;
    lossTold = true;
    std::fprintf(stderr, "quarzel: the sound output stopped (%s); the demo plays on silently, timed by the system clock\n",
                 reason ? reason : "the device was lost");
}

}  // namespace

void initMusic(const char* fileName) {
    if (!audioInit()) {
        char text[256];
        std::snprintf(text, sizeof text, "Can't initialize device (SDL: %.200s)", audioInitProblem());
        musicError(text);
    }
    openMusic(fileName);
}

void openMusic(const char* name) {
    std::string path = dataFilePath(name);
    const char* fileName = path.c_str();
    // The decoders would block on a FIFO until something writes to it, and read a device for ever.
    const char* problem = nullptr;
    if (pathKind(fileName, &problem) == PathKind::directory || pathKind(fileName) == PathKind::other) {
        char text[256];
        std::snprintf(text, sizeof text, "Can't play the file: %.150s is %s, not a regular file", fileName, problem);
        musicError(text);
    }
    musicStream = audioOpenStream(fileName);
    if (musicStream) {
        audioSetEndSync(musicStream, onMusicEnd);
        return;
    }
    musicModule = audioOpenModule(fileName);
    if (!musicModule) {
        // The demo's own words first, then which file and why, so that a missing or unreadable
        // track is told from one neither decoder takes.
        const char* why = nullptr;
        int readable = openRegularFile(fileName, &why);
        if (readable >= 0) close(readable);
        char text[320];
        std::snprintf(text, sizeof text, "Can't play the file: %.150s: %.120s", fileName,
                      readable >= 0 ? "neither the MP3 nor the tracker-module decoder takes it" : why);
        musicError(text);
    }
    audioSetEndSync(musicModule, onMusicEnd);
}

// musicStartMs is when the pass's first frame reaches the device: the clock where nothing is heard.
void startMusic() {
    beginPassAt(audioMixingFrame());
    demoClock.started = false;
    audioPlay(currentChannel());
    musicStartMs.store(timeGetTime() + uint32_t(audioPendingMs()));
}

void cueMusic() {
    audioCue(currentChannel());
    demoClock.started = false;
    musicStartMs.store(timeGetTime());
}

void resumeMusic(int32_t elapsedMs) {
    // The clock first: a wrap right after the device starts must not be overwritten.
    musicStartMs.store(timeGetTime() - uint32_t(elapsedMs));
    beginPassAt(audioMixingFrame() - int64_t(elapsedMs) * demoSampleRate / 1000);
    // The run-up's timer was a virtual one: the clock takes up from its time on the real timer.
    restartClockAt(elapsedMs);
    audioPlay(currentChannel());
}

void holdMusic(bool held) {
    if (held == musicHeld) return;
    if (held) {
        sampleSync();
        musicHeld = true;
        audioPause();
        return;
    }
    // The clock goes on from the time it held. Where the device hears, its position does too: the
    // device starts from the frame after those it played out while paused, and the heard position
    // counts them as heard, so it takes up within a latency of where the clock stands.
    musicHeld = false;
    musicStartMs.store(timeGetTime() - uint32_t(int64_t(demoClock.ms)));
    demoClock.timerMs = timeGetTime();
    audioPlay(currentChannel());
}

// On the audio thread, while the wrap is being mixed: the new pass reaches the device when the
// frames before it in this block have.
void onMusicEnd(uint32_t, uint32_t, uint32_t) {
    uint32_t pass = passCount.load() + 1;
    passStartFrame[pass % keptPasses].store(audioMixingFrame());
    musicStartMs.store(timeGetTime() + uint32_t(audioPendingMs()));
    passCount.store(pass);
}

void sampleSync() {
    if (musicHeld) return;
    uint32_t now = timeGetTime();
    noticeLostDevice(now);
    int64_t heard = deviceGone ? -1 : audioHeardFrame();
    MusicPosition position = heard >= 0 ? heardPosition(heard) : timerPosition(now);
    stepDemoClock(demoClock, position, now);
    lastHeardMs = heard >= 0 ? position.ms : -1.0;
    uint32_t level = audioLevelHeard(currentChannel(), heard);
    demoTime = float(demoClock.ms * 0.01);
    levelRight = int32_t(level >> 16);
    levelLeft = int32_t(level & 0xFFFF);
}

double heardMusicMs() { return lastHeardMs; }

uint32_t demoClockReadMs() { return demoClock.timerMs; }

void resetDemoClock() { demoClock.started = false; }

void freeMusic() {
    audioFree();
    musicHeld = false;
    deviceGone = false;
    lossTold = false;
    demoClock.started = false;
    musicStream = 0;
    musicModule = 0;
}

void musicError(const char* text) {
    // Nothing plays yet when this happens, so the device may go before the notice rather than after.
    freeMusic();
    fatalReport("BASS ERROR", text, 3);
}
