#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

const char usage[] =
    "usage: quarzel [-w | --fullscreen] [--from SECONDS] [--render-size WxH] [--av-offset MS]\n"
    "               [--no-dialog] [--check] [--help]\n"
    "       quarzel --capture OUT [--fps RATE] [--size WxH] [--from SECONDS] [--to SECONDS] [--lossless]\n"
    "       quarzel --stills DIR [--fps RATE] [--size WxH]\n"
    "Plays the demo full screen (at 640 x 480 where the screen offers that mode, else at the\n"
    "desktop's mode with black bars around the 4:3 picture). It reads the data library \"3d\" and\n"
    "the music \"tidemoss.mp3\" from the current folder, else from the installed data folder.\n"
    "Any argument but --fullscreen plays it in a 640 x 480 window of any size the user gives it.\n"
    "  -w           play in a window (any argument does)\n"
    "  --fullscreen play full screen whatever the other arguments\n"
    "  --from SECONDS\n"
    "               start at this time (95.5 or 1:35.5): the demo runs from its start to there\n"
    "               unseen and unheard in a moment, then plays on with the music from that time\n"
    "  --render-size WxH\n"
    "               draw at WxH (16x16 to 8192x8192) and scale it up to the picture, for slow\n"
    "               machines; by default it is drawn at the size it shows\n"
    "  --av-offset MS\n"
    "               shift the picture against the sound by MS milliseconds (-1000 to 1000):\n"
    "               positive shows it later, negative earlier, beyond the output latency the\n"
    "               sound device reports\n"
    "  --no-dialog  play in a window and report errors on standard error only, with no message box\n"
    "  --check      read every scene and picture the demo loads from \"3d\", in the order its load\n"
    "               steps read them, without a window or music; report the first problem as the\n"
    "               demo would, with its exit code, or say that all of them load\n"
    "  --help       print this help and exit\n"
    "Escape or a mouse button ends the demo; r prints the demo time in tenths of a second.\n"
    "\n"
    "Capture renders every frame offscreen (no display or sound device needed) on a clock that\n"
    "advances exactly one frame per frame, and writes them with the music:\n"
    "  --capture OUT    OUT.mp4 (H.264, AAC), OUT.mkv (H.264, AAC) or OUT.webm (VP9, Opus) through\n"
    "                   ffmpeg; a name without extension, or a folder, gets numbered PNG frames\n"
    "                   (frame-000000.png, ...) and music.wav\n"
    "  --fps RATE       frames per second: 60 (the default), 29.97 or a fraction such as 60000/1001\n"
    "  --size WxH       picture size, default 640x480\n"
    "  --from SECONDS   start writing at this time (the demo still runs from its start)\n"
    "  --to SECONDS     stop at this time; SECONDS may be written 95.5 or 1:35.5\n"
    "  --lossless       RGB without loss: FFV1 and FLAC in .mkv, H.264 RGB and ALAC in .mp4, VP9 RGB in .webm\n"
    "  --stills DIR     one PNG per part at the middle of its time, and contact-sheet.png of all 13\n"
    "Ctrl+C ends a capture early with a playable file.\n"
    "\n"
    "Exit codes: 0 success, 1 scene (.3ds) error, 2 usage or output error, 3 sound error, 4 no window\n"
    "or no offscreen OpenGL, 255 data library or picture (.pcx) error; a capture stopped by Ctrl+C\n"
    "ends by that signal.\n";

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "quarzel: %s\n(quarzel --help lists the options)\n", message.c_str());
    endProcess(2);
}

// Seconds as 95.5 or 1:35.5, to the millisecond.
bool parseSeconds(const char* text, int64_t& ms) {
    double minutes = 0;
    const char* colon = std::strchr(text, ':');
    std::string secondsText = text;
    if (colon) {
        std::string minutesText(text, colon);
        if (minutesText.empty() || minutesText.find_first_not_of("0123456789") != std::string::npos) return false;
        minutes = std::atof(minutesText.c_str());
        secondsText = colon + 1;
    }
    if (secondsText.empty() || secondsText.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    double seconds = std::strtod(secondsText.c_str(), &end);
    if (*end != '\0' || !std::isfinite(seconds) || (colon && seconds >= 60)) return false;
    double total = minutes * 60 + seconds;
    if (total > 1e6) return false;
    ms = std::llround(total * 1000);
    return true;
}

bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = int(w);
    height = int(h);
    return true;
}

// Whole milliseconds, with a sign, from -1000 to 1000.
bool parseOffset(const char* text, int32_t& ms) {
    const char* digits = *text == '-' || *text == '+' ? text + 1 : text;
    if (*digits == '\0' || std::strlen(digits) > 4 || std::strspn(digits, "0123456789") != std::strlen(digits)) return false;
    long value = std::strtol(text, nullptr, 10);
    if (value < -1000 || value > 1000) return false;
    ms = int32_t(value);
    return true;
}

// "--name value" or "--name=value"; advances i past the value.
bool optionValue(int argc, char** argv, int& i, const char* name, const char*& value) {
    const char* argument = argv[i];
    size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0) return false;
    if (argument[length] == '=') {
        value = argument + length + 1;
        return true;
    }
    if (argument[length] != '\0') return false;
    if (i + 1 >= argc) refuse(std::string(name) + " needs a value");
    value = argv[++i];
    return true;
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine options;
    options.windowed = argc > 1;
    bool fullScreenAsked = false;
    bool rateOrSize = false;
    bool spanOrLossless = false;
    bool fromGiven = false;
    bool playOnly = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* value = nullptr;
        if (std::strcmp(argument, "--help") == 0) {
            std::fputs(usage, stdout);
            endProcess(0);
        }
        if (std::strcmp(argument, "--fullscreen") == 0) {
            fullScreenAsked = true;
        } else if (optionValue(argc, argv, i, "--render-size", value)) {
            if (!parseSize(value, options.play.renderWidth, options.play.renderHeight))
                refuse(std::string("--render-size ") + value + ": not a size WxH from 16x16 to 8192x8192");
            playOnly = true;
        } else if (optionValue(argc, argv, i, "--av-offset", value)) {
            if (!parseOffset(value, options.play.avOffsetMs))
                refuse(std::string("--av-offset ") + value + ": not a whole number of milliseconds from -1000 to 1000");
            playOnly = true;
        } else if (std::strcmp(argument, "--no-dialog") == 0) {
            options.noDialog = true;
        } else if (optionValue(argc, argv, i, "--capture", value) || optionValue(argc, argv, i, "--stills", value)) {
            RunMode mode = argument[2] == 'c' ? RunMode::capture : RunMode::stills;
            if (options.mode != RunMode::play) refuse("give one of --capture, --stills and --check, once");
            if (*value == '\0') refuse(std::string(mode == RunMode::capture ? "--capture" : "--stills") + " needs a file or folder name");
            options.mode = mode;
            options.capture.output = value;
        } else if (optionValue(argc, argv, i, "--fps", value)) {
            if (!parseFrameRate(value, options.capture.rate))
                refuse(std::string("--fps ") + value + ": not a frame rate from 1 to 1000 (60, 29.97 or 60000/1001)");
            rateOrSize = true;
        } else if (optionValue(argc, argv, i, "--size", value)) {
            if (!parseSize(value, options.capture.width, options.capture.height))
                refuse(std::string("--size ") + value + ": not a size WxH from 16x16 to 8192x8192");
            rateOrSize = true;
        } else if (optionValue(argc, argv, i, "--from", value)) {
            if (!parseSeconds(value, options.capture.fromMs)) refuse(std::string("--from ") + value + ": not a time in seconds");
            fromGiven = true;
        } else if (optionValue(argc, argv, i, "--to", value)) {
            if (!parseSeconds(value, options.capture.toMs)) refuse(std::string("--to ") + value + ": not a time in seconds");
            spanOrLossless = true;
        } else if (std::strcmp(argument, "--lossless") == 0) {
            options.capture.lossless = true;
            spanOrLossless = true;
        } else if (std::strcmp(argument, "--check") == 0) {
            if (options.mode != RunMode::play) refuse("give one of --capture, --stills and --check, once");
            options.mode = RunMode::check;
        } else if (std::strncmp(argument, "--", 2) == 0) {
            // A mistyped option must not quietly start the demo.
            std::fprintf(stderr, "quarzel: unknown option %s\n%s", argument, usage);
            endProcess(2);
        }
    }
    if (rateOrSize && options.mode != RunMode::capture && options.mode != RunMode::stills) refuse("--fps and --size go with --capture or --stills");
    if (spanOrLossless && options.mode != RunMode::capture) refuse("--to and --lossless go with --capture");
    if (fromGiven && options.mode != RunMode::capture && options.mode != RunMode::play)
        refuse("--from goes with playing or with --capture");
    if ((playOnly || fullScreenAsked) && options.mode != RunMode::play)
        refuse("--fullscreen, --render-size and --av-offset go with playing, not with --capture, --stills or --check");
    if (options.mode == RunMode::play) {
        if (fromGiven && options.capture.fromMs >= demoEndMs) refuse("--from is past the demo's end at 226.9 s");
        options.play.fromMs = options.capture.fromMs;
        options.capture.fromMs = 0;
        if (fullScreenAsked) options.windowed = false;
    }
    return options;
}
