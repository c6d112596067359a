// qpreview: renders the demo offscreen, exactly as it plays, and writes the frames shown at chosen
// times to PNG files. The timeline runs from the start on a virtual millisecond clock that moves
// in fixed frame steps, so each part starts from the state its predecessors leave, as in a real
// run; loading takes no demo time. Scenes and pictures come from the library "3d" in the current
// folder. The output levels the beat-driven parts react to are measured from "tidemoss.mp3" there
// (the peak of the 20 ms before the clock, as the player measures what it outputs); without a
// readable music file a fixed pattern of one beat every half second stands in.
#include <GL/gl.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "sound/audio.h"
#include "sound/level.h"
#include "tools/png/png_file.h"

namespace {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr double lastMoment = demoPartEndTenths[demoPartCount - 1] / 10.0;  // past it the timeline ends the process

uint32_t virtualMs = 0;
uint32_t virtualClock() { return virtualMs; }

std::vector<int16_t> musicSamples;  // interleaved stereo at 44100 Hz

uint32_t musicLevel() {
    size_t end = size_t(uint64_t(virtualMs) * demoSampleRate / 1000);
    size_t frames = musicSamples.size() / 2;
    if (end > frames) return 0;  // after the end of the music: silence
    size_t begin = end > size_t(levelWindowFrames) ? end - levelWindowFrames : 0;
    return peakLevel(musicSamples.data() + 2 * begin, end - begin);
}

// Both channels at 100 for the first 100 ms of every 500 ms, silent otherwise.
uint32_t beatPatternLevel() { return virtualMs % 500 < 100 ? packLevels(100, 100) : 0; }

uint32_t silentLevel() { return 0; }

bool decodeMusic(const char* path) {
    if (mpg123_init() != MPG123_OK) return false;
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return false;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);  // our own message says what failed
    mpg123_format_none(decoder);
    mpg123_format(decoder, demoSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_open(decoder, path) == MPG123_OK;
    if (ok) {
        std::vector<unsigned char> block(65536);
        for (;;) {
            size_t done = 0;
            int result = mpg123_read(decoder, block.data(), block.size(), &done);
            const int16_t* samples = reinterpret_cast<const int16_t*>(block.data());
            musicSamples.insert(musicSamples.end(), samples, samples + done / 2);
            if (result == MPG123_DONE) break;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                ok = false;
                break;
            }
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return ok && !musicSamples.empty();
}

void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: qpreview [options] OUT.png SECONDS [SECONDS...]\n"
                 "\n"
                 "Plays the demo offscreen from its start on a virtual clock and writes the frame shown\n"
                 "at each demo time (seconds of music, 0 to %.1f) to a 640 x 480 PNG. With one time the\n"
                 "picture goes to OUT.png; with several, each gets the time as a suffix: OUT-21.5.png.\n"
                 "Reads the library \"3d\" and the music \"tidemoss.mp3\" from the current folder.\n"
                 "\n"
                 "options:\n"
                 "  --fps N        frames per second of the virtual clock (default 30)\n"
                 "  --levels KIND  music: peak levels measured from tidemoss.mp3 (the default);\n"
                 "                 beat: both channels at 100 for 0.1 s every 0.5 s; silent: always 0.\n"
                 "                 Without a readable tidemoss.mp3, music falls back to beat.\n"
                 "  --help         this text\n",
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

bool writeFrame(const std::string& path) {
    PngImage image;
    image.width = frameWidth;
    image.height = frameHeight;
    image.rgba.resize(size_t(frameWidth) * frameHeight * 4);
    std::vector<uint8_t> bottomUp(image.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    size_t row = size_t(frameWidth) * 4;
    for (int y = 0; y < frameHeight; ++y) {
        std::memcpy(&image.rgba[y * row], &bottomUp[(frameHeight - 1 - y) * row], row);
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window shows no alpha
    std::string error;
    if (!writePng(path, image, &error)) {
        std::fprintf(stderr, "qpreview: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    installParts(demoPartTable);
    double fps = 30.0;
    std::string levels = "music";
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if ((arg == "--fps" || arg == "--levels") && i + 1 < argc) {
            if (arg == "--fps" && (!parseNumber(argv[++i], fps) || fps < 1.0 || fps > 1000.0)) {
                std::fprintf(stderr, "qpreview: --fps takes a number from 1 to 1000, not \"%s\"\n", argv[i]);
                return 2;
            }
            if (arg == "--levels") levels = argv[++i];
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.') {
            std::fprintf(stderr, "qpreview: unknown option \"%s\" (see --help)\n", arg.c_str());
            return 2;
        }
        positional.push_back(arg);
    }
    if (levels != "music" && levels != "beat" && levels != "silent") {
        std::fprintf(stderr, "qpreview: --levels takes music, beat or silent, not \"%s\"\n", levels.c_str());
        return 2;
    }
    if (positional.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    std::vector<double> times;
    for (size_t i = 1; i < positional.size(); ++i) {
        double seconds = 0.0;
        if (!parseNumber(positional[i].c_str(), seconds) || seconds < 0.0 || seconds > lastMoment) {
            std::fprintf(stderr, "qpreview: \"%s\" is not a demo time from 0 to %.1f seconds\n",
                         positional[i].c_str(), lastMoment);
            return 2;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());

    uint32_t (*levelSource)() = silentLevel;
    if (levels == "music") {
        if (decodeMusic("tidemoss.mp3")) {
            levelSource = musicLevel;
        } else {
            std::fprintf(stderr, "qpreview: cannot decode tidemoss.mp3; levels follow a fixed beat\n");
            levelSource = beatPatternLevel;
        }
    } else if (levels == "beat") {
        levelSource = beatPatternLevel;
    }

    setNoticeDialogs(false);
    if (!createOffscreenContext(frameWidth, frameHeight)) return 1;
    setMillisecondClock(virtualClock);
    setAudioLevelSource(levelSource);
    musicStartMs = 0;
    initGlState();

    const uint32_t stepMs = std::max<uint32_t>(1, uint32_t(1000.0 / fps + 0.5));
    bool several = times.size() > 1;
    bool first = true;
    for (double seconds : times) {
        uint32_t targetMs = uint32_t(seconds * 1000.0 + 0.5);
        // The frame shown at a time is the last one drawn at or before it.
        while (first || virtualMs < targetMs) {
            if (!first) virtualMs = std::min(virtualMs + stepMs, targetMs);
            first = false;
            timelineStep();
        }
        std::string path = outputName(positional[0], seconds, several);
        if (!writeFrame(path)) return 1;
        std::printf("%s: %.3f s, step %d\n", path.c_str(), virtualMs / 1000.0, stepIndex);
    }
    return 0;
}
