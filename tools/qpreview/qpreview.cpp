// qpreview: renders the demo offscreen, exactly as it plays, and writes the frames shown at chosen
// times to PNG files. It is the capture's offscreen run with its exact clock: the timeline runs
// from the start, frame n at exactly n / RATE seconds, so each part starts from the state its
// predecessors leave, as in a real run, and loading takes no demo time. Scenes and pictures come
// from the library "3d" in the current folder. The music "tidemoss.mp3" there is decoded in step
// with the clock, as the capture decodes it: the demo clock restarts where it ends, and the output
// levels the beat-driven parts react to are those of the audio up to each frame. Without it (or
// when asked) a fixed pattern of one beat every half second, or silence, stands in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/capture_session.h"
#include "demo/demo.h"
#include "music/music.h"
#include "options/frame_rate.h"
#include "options/values.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/png_file.h"
#include "runtime/offscreen_run.h"
#include "runtime/runtime.h"
#include "sound/audio.h"
#include "sound/level.h"

namespace qpreview {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr double lastMoment = double(demoEndMs - 1) / 1000.0;  // past it the timeline ends the demo

// Both channels at 100 for the first 100 ms of every 500 ms, silent otherwise.
uint32_t beatPatternLevel() { return offscreenNowMs() % 500 < 100 ? packLevels(100, 100) : 0; }

uint32_t silentLevel() { return 0; }

struct Shot {
    uint32_t ms;  // the demo time asked for
    std::string path;
};

struct Preview {
    FrameRate rate;
    std::vector<Shot> shots;  // by time
    size_t next = 0;          // the first shot not yet written
    std::vector<uint8_t> rgb;
    bool failed = false;
};

void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: qpreview [options] OUT.png TIME [TIME...]\n"
                 "\n"
                 "Plays the demo offscreen from its start on a virtual clock, as a capture does, and writes\n"
                 "the frame shown at each demo time (seconds of music, 95.5 or 1:35.5, from 0 to %.3f) to a\n"
                 "640 x 480 PNG. With one time the picture goes to OUT.png; with several, each gets the\n"
                 "time in seconds as a suffix: OUT-21.5.png.\n"
                 "Reads the library \"3d\" and the music \"tidemoss.mp3\" from the current folder.\n"
                 "\n"
                 "options:\n"
                 "  --fps RATE     frames per second of the virtual clock: 30 (the default), 29.97 or\n"
                 "                 60000/1001; frame n starts at exactly n / RATE seconds\n"
                 "  --levels KIND  music: peak levels measured from tidemoss.mp3 (the default);\n"
                 "                 beat: both channels at 100 for 0.1 s every 0.5 s; silent: always 0.\n"
                 "                 Without tidemoss.mp3, music falls back to beat (and the clock never wraps).\n"
                 "  --help         this text\n"
                 "Values are given as --name VALUE or --name=VALUE, each option once.\n",
                 lastMoment);
}

std::string outputName(const std::string& base, double seconds, bool several) {
    if (!several) return base;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%g", seconds);
    size_t dot = base.rfind('.');
    size_t slash = base.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + suffix + ".png";
    return base.substr(0, dot) + suffix + base.substr(dot);
}

// The frame shown at a time is the one that starts at or before it and is followed by none that does:
// every shot whose time falls before the next frame's start is this frame.
void takeShots(void* user, int64_t frame) {
    Preview& preview = *static_cast<Preview*>(user);
    uint32_t nextStart = frameStartMs(preview.rate, frame + 1);
    bool read = false;
    while (preview.next < preview.shots.size() && preview.shots[preview.next].ms < nextStart && !preview.failed) {
        const Shot& shot = preview.shots[preview.next++];
        if (!read) readFrameRgb(frameWidth, frameHeight, preview.rgb.data());
        read = true;
        std::string error;
        if (!writePngFile(shot.path, PngPixels{frameWidth, frameHeight, 3, preview.rgb.data()}, PngWrite::safely, false,
                          error)) {
            std::fprintf(stderr, "qpreview: %s\n", error.c_str());
            preview.failed = true;
            break;
        }
        std::printf("%s: %.3f s, step %d\n", shot.path.c_str(), frameStartMs(preview.rate, frame) / 1000.0, stepIndex);
    }
}

bool wantsMore(void* user) {
    const Preview& preview = *static_cast<const Preview*>(user);
    return preview.next < preview.shots.size() && !preview.failed;
}

int run(int argc, char** argv) {
    installParts(demoPartTable);
    FrameRate rate{30, 1};
    std::string levels = "music";
    std::vector<std::string> positional;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* value = nullptr;
        if (takeFlag(scan, "--help") || takeFlag(scan, "-h")) {
            printUsage(stdout);
            return standardOutputWritten("qpreview") ? 0 : 1;
        } else if (takeValue(scan, "--fps", value)) {
            readRate(scan, "--fps", value, rate);
        } else if (takeValue(scan, "--levels", value)) {
            levels = value;
            if (scan.error.empty() && levels != "music" && levels != "beat" && levels != "silent")
                scan.error = "--levels " + levels + ": not music, beat or silent";
        } else if (looksLikeOption(currentArgument(scan))) {
            std::fprintf(stderr, "qpreview: unknown option \"%s\" (see --help)\n", currentArgument(scan));
            return 2;
        } else {
            positional.push_back(takeArgument(scan));
        }
    }
    if (!scan.error.empty()) {
        std::fprintf(stderr, "qpreview: %s\n", scan.error.c_str());
        return 2;
    }
    if (positional.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    // Times in the form every program takes, 95.5 or 1:35.5, to the millisecond.
    std::vector<double> times;
    for (size_t i = 1; i < positional.size(); ++i) {
        int64_t ms = 0;
        ArgumentScan time;
        if (!readTime(time, "time", positional[i].c_str(), lastMoment, ms)) {
            std::fprintf(stderr, "qpreview: %s\n", time.error.c_str());
            return 2;
        }
        times.push_back(double(ms) / 1000.0);
    }
    std::sort(times.begin(), times.end());

    Preview preview;
    preview.rate = rate;
    preview.rgb.resize(size_t(frameWidth) * frameHeight * 3);
    bool several = times.size() > 1;
    for (double seconds : times)
        preview.shots.push_back({uint32_t(seconds * 1000.0 + 0.5), outputName(positional[0], seconds, several)});

    OfflineJob job;
    job.run.rate = rate;
    job.run.width = frameWidth;
    job.run.height = frameHeight;
    job.run.user = &preview;
    job.run.onFrame = takeShots;
    job.more = wantsMore;
    if (levels == "music" && pathKind("tidemoss.mp3") == PathKind::missing) {
        std::fprintf(stderr, "qpreview: no tidemoss.mp3 here; levels follow a fixed beat\n");
        levels = "beat";
    }
    if (levels != "music") {
        job.run.musicFile = nullptr;
        setAudioLevelSource(levels == "beat" ? beatPatternLevel : silentLevel);
    }
    CaptureSession session;
    OfflineEnd end = runOfflineJob(session, job);
    setAudioLevelSource(nullptr);
    std::fflush(stdout);
    if (end.code != 0) return end.code == 4 ? 1 : end.code;
    if (preview.failed) return 1;
    if (end.stoppedBy) return 128 + end.stoppedBy;
    return 0;
}

}  // namespace qpreview

int main(int argc, char** argv) { return qpreview::run(argc, argv); }
