// Play from a later time: the run-up on a virtual clock in the demo's own window and GL context,
// with the music decoded along on this thread while the output device waits, then the device
// started and the demo clock handed to the real timer without a jump.
#include <cstdio>

#include "music/music.h"
#include "platform/platform.h"
#include "runtime/offscreen_run.h"
#include "runtime/run_up.h"
#include "runtime/runtime.h"

void startMusicFrom(int64_t ms) {
    if (ms <= 0) {
        startMusic();
        return;
    }
    // A run-up deep into the demo takes a few seconds on a slow machine: say what the wait is.
    std::fprintf(stderr, "quarzel: running the demo up to %.2f s unseen\n", double(ms) / 1000.0);
    int32_t startedMs = frameClockMs();
    FramePresenter presenter = framePresenterInUse();
    OffscreenRun clock;
    clock.rate = playRunUpRate(ms);
    beginVirtualClock(clock);
    cueMusic();
    runUpTo(ms);
    // The music time the run-up reached: the decoder stands at the start of the frame that is next.
    int32_t elapsedMs = int32_t(timeGetTime() - musicStartMs.load());
    int64_t frames = offscreenFramesShown();
    endVirtualClock();
    setFramePresenter(presenter);
    resumeMusic(elapsedMs);
    // The frame rate reported at the end is that of the frames played, not of the run-up.
    startFrameRate();
    std::fprintf(stderr, "quarzel: playing from %.2f s (run up through %lld frames in %.2f s)\n", elapsedMs / 1000.0,
                 static_cast<long long>(frames), (frameClockMs() - startedMs) / 1000.0);
}
