#include "music/music.h"

#include <cstdio>

#include "demo/demo.h"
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

// With a device: the frames (audioMixingFrame's count) where the current pass and the one before
// it began. The demo clock is the frame being heard less the start of its pass, so that it follows
// the output itself, stalls and the server's buffering included, not the timer since playback was
// asked for. A wrap is mixed a latency before it is heard; until then the old pass goes on.
std::atomic<int64_t> passStartFrame{0};
std::atomic<int64_t> previousPassStartFrame{0};

int32_t heardElapsedMs(int64_t heard) {
    int64_t start = passStartFrame.load();
    if (heard < start) start = previousPassStartFrame.load();
    return int32_t((heard - start) * 1000 / demoSampleRate);
}

}  // namespace

void initMusic(const char* fileName) {
    if (!audioInit()) musicError("Can't initialize device");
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
    if (!musicModule) musicError("Can't play the file");
    audioSetEndSync(musicModule, onMusicEnd);
}

// musicStartMs is when the pass's first frame reaches the device; sampleSync takes off the output
// latency, so that the demo clock and the levels answer what is heard, not what is mixed.
void startMusic() {
    passStartFrame.store(audioMixingFrame());
    previousPassStartFrame.store(passStartFrame.load());
    audioPlay(currentChannel());
    musicStartMs.store(timeGetTime() + uint32_t(audioPendingMs()));
}

void cueMusic() {
    audioCue(currentChannel());
    musicStartMs.store(timeGetTime());
}

void resumeMusic(int32_t elapsedMs) {
    // The clock first: a wrap right after the device starts must not be overwritten.
    musicStartMs.store(timeGetTime() - uint32_t(elapsedMs));
    passStartFrame.store(audioMixingFrame() - int64_t(elapsedMs) * demoSampleRate / 1000);
    previousPassStartFrame.store(passStartFrame.load());
    audioPlay(currentChannel());
}

// On the audio thread, while the wrap is being mixed: the new pass reaches the device when the
// frames before it in this block have.
void onMusicEnd(uint32_t, uint32_t, uint32_t) {
    previousPassStartFrame.store(passStartFrame.load());
    passStartFrame.store(audioMixingFrame());
    musicStartMs.store(timeGetTime() + uint32_t(audioPendingMs()));
}

void sampleSync() {
    // Unsigned difference first: right across the 49-day wrap of the millisecond timer.
    int64_t heard = audioHeardFrame();
    int32_t elapsedMs = heard >= 0 ? heardElapsedMs(heard) : int32_t(timeGetTime() - musicStartMs.load());
    uint32_t level = audioLevel(currentChannel());
    demoTime = float(elapsedMs * 0.01);
    levelRight = int32_t(level >> 16);
    levelLeft = int32_t(level & 0xFFFF);
}

void freeMusic() {
    audioFree();
    musicStream = 0;
    musicModule = 0;
}

void musicError(const char* text) {
    // Nothing plays yet when this happens, so the device may go before the notice rather than after.
    freeMusic();
    fatalReport("BASS ERROR", text, 3);
}
