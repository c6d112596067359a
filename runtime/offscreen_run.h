// The demo as it plays, with no window and no sound device: an offscreen GL context of any size, a
// virtual millisecond clock that moves only when a frame is presented, by exactly one frame's
// length (so load steps take no time), and the music decoded in step with that clock, so that its
// wrap and the output levels fall where they are heard. The timeline runs on it unchanged, one
// timelineStep() after the other. Capture and stills are built on it, and so can any tool that
// wants the demo's frames at given times: the frame hook sees every picture with its time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/virtual_clock.h"

struct OffscreenRun {
    FrameRate rate;
    int width = 640;
    int height = 480;
    const char* musicFile = "tidemoss.mp3";  // nullptr: silence, and the demo clock never restarts
    // Handed to both hooks: the record of whoever runs the demo, so that the hooks need no globals.
    void* user = nullptr;
    // Each presented frame, while its picture is still in the colour buffer; `frame` counts from 0
    // and the frame started at frameStartMs(rate, frame).
    void (*onFrame)(void* user, int64_t frame) = nullptr;
    // The music of each presented frame, pulled once the frame has been shown: the samples from its
    // start up to the next frame's start (interleaved stereo, 44100 Hz). The level that the next
    // frame reads is that of the audio up to its own start.
    void (*onAudio)(void* user, int64_t frame, const int16_t* interleaved, size_t frames) = nullptr;
};

// Makes the context current with the viewport at the run's size, puts the clock at 0 in place of
// the millisecond timer, opens the music and starts it, and sets the standing GL state, so that
// the next timelineStep() is the demo's first. False, with a message on standard error, when there
// is no offscreen GL; a music file that no decoder takes ends the process as in play.
bool beginOffscreenRun(const OffscreenRun& run);
// The millisecond timer and the frame presentation back to their defaults, the music released, the
// context gone.
void endOffscreenRun();

// The virtual clock and the presentation alone, for a run that brings its own context and music (the
// window's run-up before play): timeGetTime reads the virtual clock, presentFrame advances it by
// one frame and pulls that frame's music. endVirtualClock puts the millisecond timer and the frame
// presentation back to their defaults.
void beginVirtualClock(const OffscreenRun& run);
void endVirtualClock();

// Frames before `endFrame` are run-up frames: presented on the clock as every other frame, but the
// run's frame and audio hooks do not see them. `reached` runs once, as soon as the frame before
// `endFrame` has been presented (inside the timeline step that presents it, which may go on to
// draw frame `endFrame` itself).
void setQuietFrames(int64_t endFrame, void (*reached)());

const FrameRate& offscreenRate();
int64_t offscreenFramesShown();
uint32_t offscreenNowMs();

// The colour buffer as RGB rows, top row first (GL reads them bottom first).
void readFrameRgb(int width, int height, uint8_t* rgb);
