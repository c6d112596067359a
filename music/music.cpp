#include "music/music.h"

#include "platform/platform.h"

AudioChannel musicStream = 0;
AudioChannel musicModule = 0;
std::atomic<uint32_t> musicStartMs{0};
float demoTime = 0.0f;
int32_t levelLeft = 0;
int32_t levelRight = 0;

namespace {

AudioChannel currentChannel() { return musicStream ? musicStream : musicModule; }

}  // namespace

void initMusic(const char* fileName) {
    if (!audioInit()) musicError("Can't initialize device");
    openMusic(fileName);
}

void openMusic(const char* name) {
    std::string path = dataFilePath(name);
    const char* fileName = path.c_str();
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
    audioPlay(currentChannel());
}

// On the audio thread, while the wrap is being mixed: the new pass reaches the device when the
// frames before it in this block have.
void onMusicEnd(uint32_t, uint32_t, uint32_t) { musicStartMs.store(timeGetTime() + uint32_t(audioPendingMs())); }

void sampleSync() {
    // Unsigned difference first: right across the 49-day wrap of the millisecond timer.
    int32_t elapsedMs = int32_t(timeGetTime() - musicStartMs.load()) - audioOutputLatencyMs();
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
