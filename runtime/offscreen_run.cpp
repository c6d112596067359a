#include "runtime/offscreen_run.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "sound/audio.h"

namespace {

OffscreenRun current;
int64_t framesShown = 0;
uint32_t nowMs = 0;
std::vector<int16_t> frameAudio;
// Frames before this one are the run-up's: drawn and timed, never handed to the hooks.
int64_t quietEnd = 0;
void (*onQuietEnd)() = nullptr;

uint32_t virtualClock() { return nowMs; }

// The audio of one frame. It is pulled in pieces of one millisecond each, with the clock at that
// millisecond, so that a wrap of the music inside the frame restarts the demo clock at the
// millisecond where the track actually ended rather than at the frame's start.
void pullFrameAudio(int64_t frame) {
    int64_t begin = frameStartSample(current.rate, frame);
    int64_t end = frameStartSample(current.rate, frame + 1);
    frameAudio.resize(size_t(2 * (end - begin)));
    int64_t position = begin;
    while (position < end) {
        int64_t ms = msOfSample(position);
        int64_t pieceEnd = std::min(end, firstSampleOfMs(ms + 1));
        nowMs = uint32_t(ms);
        audioRender(frameAudio.data() + 2 * (position - begin), size_t(pieceEnd - position));
        position = pieceEnd;
    }
    if (current.onAudio && frame >= quietEnd)
        current.onAudio(current.user, frame, frameAudio.data(), size_t(end - begin));
}

void presentOffscreen() {
    int64_t frame = framesShown;
    if (current.onFrame && frame >= quietEnd) current.onFrame(current.user, frame);
    ++framesShown;
    pullFrameAudio(frame);
    nowMs = frameStartMs(current.rate, framesShown);
    // Here rather than after the timeline step: one step can present a part's last frame and draw
    // the next part's first, and that one may be the first frame to show.
    if (framesShown == quietEnd && onQuietEnd) {
        void (*reached)() = onQuietEnd;
        onQuietEnd = nullptr;
        reached();
    }
}

}  // namespace

void beginVirtualClock(const OffscreenRun& run) {
    current = run;
    framesShown = 0;
    nowMs = 0;
    quietEnd = 0;
    onQuietEnd = nullptr;
    setMillisecondClock(virtualClock);
    setFramePresenter(presentOffscreen);
}

void endVirtualClock() {
    setMillisecondClock(nullptr);
    setFramePresenter(nullptr);
    quietEnd = 0;
    onQuietEnd = nullptr;
    current = OffscreenRun{};
}

void setQuietFrames(int64_t endFrame, void (*reached)()) {
    quietEnd = endFrame;
    onQuietEnd = reached;
}

const FrameRate& offscreenRate() { return current.rate; }

bool beginOffscreenRun(const OffscreenRun& run) {
    // Mesa's software rasterizer on this thread alone, unless told otherwise: the demo's frames are
    // many small draws, for which llvmpipe's worker threads wait on each other more than they draw
    // (a whole run is no faster with them), and they take the cores a video encoder needs.
    setSoftwareRasteriserThreads(0);
    if (!createOffscreenContext(run.width, run.height)) return false;
    glViewport(0, 0, run.width, run.height);
    beginVirtualClock(run);
    if (run.musicFile) openMusic(run.musicFile);
    stepIndex = 0;
    initGlState();
    startMusic();
    return true;
}

void endOffscreenRun() {
    freeMusic();
    endVirtualClock();
    destroyOffscreenContext();
}

int64_t offscreenFramesShown() { return framesShown; }
uint32_t offscreenNowMs() { return nowMs; }

void readFrameRgb(int width, int height, uint8_t* rgb) {
    size_t row = size_t(width) * 3;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // Flip in place: GL's first row is the bottom one.
    std::vector<uint8_t> swap(row);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgb + size_t(top) * row;
        uint8_t* b = rgb + size_t(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}
