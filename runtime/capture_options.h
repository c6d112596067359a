// What --capture and --stills ask for, as the command line reads it, and the demo's span on the
// virtual clock that captures run on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/demo.h"
#include "runtime/virtual_clock.h"

// The bounds of the capture's options, for the command line and the capture alike. --quality is
// x264's constant-quality factor for H.264 (0..51) or VP9's for .webm (0..63); lower is better and
// larger.
constexpr int defaultH264Quality = 18;
constexpr int defaultVp9Quality = 30;
constexpr int highestH264Quality = 51;
constexpr int highestVp9Quality = 63;
constexpr int highestQuality = highestVp9Quality;  // what some container takes
constexpr int mostCaptureJobs = 64;

// The demo's end as messages give it, "226.9 s": the start of its last frame, to a tenth.
inline std::string demoEndText() {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(demoEndMs - 1) / 1000.0);
    return text;
}

struct CaptureOptions {
    std::string output;      // the file or folder, as given
    FrameRate rate;          // --fps, 60 unless told
    int width = 640;         // --size
    int height = 480;
    int64_t fromMs = 0;      // --from: frames that start before it are rendered, not written
    int64_t toMs = -1;       // --to: the capture stops at the first frame that starts at or after
                             // it; -1 runs to the demo's end
    bool lossless = false;   // --lossless: an RGB lossless video codec instead of H.264 4:2:0
    int quality = -1;        // --quality: the video codec's constant-quality factor; -1 its default
    bool chroma444 = false;  // --chroma 444: colour at full resolution in H.264 and VP9
    int jobs = 0;            // --jobs: spans rendered side by side; 0 picks from the machine's cores
};


// The part (1..13) whose draw step presents a frame while the timeline stands at `step`.
inline int partOfStep(int32_t step) {
    int part = (step + 1) / 2;
    return part < 1 ? 1 : part > demoPartCount ? demoPartCount : part;
}
