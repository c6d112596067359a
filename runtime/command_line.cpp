#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "options/values.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

const char usage[] =
    "usage: quarzel [-w | --fullscreen] [--from SECONDS] [--render-size WxH] [--av-offset MS]\n"
    "               [--no-dialog] [--check] [--help]\n"
    "       quarzel --capture OUT [--fps RATE] [--size WxH] [--from SECONDS] [--to SECONDS] [--lossless]\n"
    "                     [--quality Q] [--chroma 420|444] [--jobs N]\n"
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
    "  --quality Q      constant quality, lower is better: H.264 0-51 (default 18), VP9 0-63 (default 30)\n"
    "  --chroma 444     colour at full resolution (thin coloured lines stay sharp); default 420, which\n"
    "                   every player takes\n"
    "  --jobs N         render N spans side by side, each in a process of its own (1 to 64; the\n"
    "                   default follows the machine's cores and the size)\n"
    "  --stills DIR     one PNG per part at the middle of its time, and contact-sheet.png of all 13\n"
    "Ctrl+C ends a capture early with a playable file.\n"
    "\n"
    "Values are given as --name VALUE or --name=VALUE; a separate VALUE that looks like an option\n"
    "is refused.\n"
    "\n"
    "Exit codes: 0 success, 1 scene (.3ds) error, 2 usage or output error, 3 sound error, 4 no window\n"
    "or no offscreen OpenGL, 5 (--check) every step loads but the library would be shown wrongly\n"
    "(an entry cut short, a picture that reads past its entry), 255 data library or picture (.pcx)\n"
    "error; a capture stopped by Ctrl+C ends by that signal.\n";

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "quarzel: %s\n(quarzel --help lists the options)\n", message.c_str());
    endProcess(2);
}

// Every time option is bounded; a capture cannot run longer than the demo anyway.
constexpr double longestTimeSeconds = 1e6;
constexpr SizeRange pictureSizes{16, 8192};

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine options;
    options.windowed = argc > 1;
    bool rateOrSize = false;
    bool spanOrLossless = false;
    bool fromGiven = false;
    bool fullScreenAsked = false;
    bool playOnly = false;
    const char* toText = nullptr;
    const char* fromText = nullptr;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* argument = currentArgument(scan);
        const char* value = nullptr;
        if (takeFlag(scan, "--help")) {
            std::fputs(usage, stdout);
            endProcess(standardOutputWritten("quarzel") ? 0 : 2);
        } else if (takeFlag(scan, "--fullscreen")) {
            fullScreenAsked = true;
        } else if (takeValue(scan, "--render-size", value)) {
            readSize(scan, "--render-size", value, pictureSizes, options.play.renderWidth, options.play.renderHeight);
            playOnly = true;
        } else if (takeValue(scan, "--av-offset", value)) {
            int64_t ms = 0;
            if (readInteger(scan, "--av-offset", value, -1000, 1000, ms)) options.play.avOffsetMs = int32_t(ms);
            playOnly = true;
        } else if (takeFlag(scan, "--no-dialog")) {
            options.noDialog = true;
        } else if (takeValue(scan, "--capture", value) || takeValue(scan, "--stills", value)) {
            RunMode mode = argument[2] == 'c' ? RunMode::capture : RunMode::stills;
            if (options.mode != RunMode::play) refuse("give one of --capture, --stills and --check, once");
            if (scan.error.empty() && *value == '\0')
                refuse(std::string(mode == RunMode::capture ? "--capture" : "--stills") + " needs a file or folder name");
            options.mode = mode;
            options.capture.output = value;
        } else if (takeValue(scan, "--fps", value)) {
            readRate(scan, "--fps", value, options.capture.rate);
            rateOrSize = true;
        } else if (takeValue(scan, "--size", value)) {
            readSize(scan, "--size", value, pictureSizes, options.capture.width, options.capture.height);
            rateOrSize = true;
        } else if (takeValue(scan, "--from", value)) {
            readTime(scan, "--from", value, longestTimeSeconds, options.capture.fromMs);
            fromGiven = true;
            fromText = value;
        } else if (takeValue(scan, "--to", value)) {
            readTime(scan, "--to", value, longestTimeSeconds, options.capture.toMs);
            toText = value;
            spanOrLossless = true;
        } else if (takeValue(scan, "--quality", value)) {
            // The codec's own range (51 for H.264) is checked with the output, which names the codec.
            int64_t quality = 0;
            if (readInteger(scan, "--quality", value, 0, highestQuality, quality)) options.capture.quality = int(quality);
            spanOrLossless = true;
        } else if (takeValue(scan, "--chroma", value)) {
            if (scan.error.empty() && std::strcmp(value, "420") != 0 && std::strcmp(value, "444") != 0)
                scan.error = std::string("--chroma ") + value + ": not 420 or 444";
            options.capture.chroma444 = std::strcmp(value, "444") == 0;
            spanOrLossless = true;
        } else if (takeValue(scan, "--jobs", value)) {
            int64_t jobs = 0;
            if (readInteger(scan, "--jobs", value, 1, mostCaptureJobs, jobs)) options.capture.jobs = int(jobs);
            spanOrLossless = true;
        } else if (takeFlag(scan, "--lossless")) {
            options.capture.lossless = true;
            spanOrLossless = true;
        } else if (takeFlag(scan, "--check")) {
            if (options.mode != RunMode::play) refuse("give one of --capture, --stills and --check, once");
            options.mode = RunMode::check;
        } else if (std::strncmp(argument, "--", 2) == 0) {
            // A mistyped option must not quietly start the demo.
            std::fprintf(stderr, "quarzel: unknown option %s\n%s", argument, usage);
            endProcess(2);
        } else {
            takeArgument(scan);  // any other argument only asks for a window
        }
    }
    if (!scan.error.empty()) refuse(scan.error);
    if (rateOrSize && options.mode != RunMode::capture && options.mode != RunMode::stills) refuse("--fps and --size go with --capture or --stills");
    if (spanOrLossless && options.mode != RunMode::capture) refuse("--to, --lossless, --quality, --chroma and --jobs go with --capture");
    if (fromGiven && options.mode != RunMode::capture && options.mode != RunMode::play)
        refuse("--from goes with playing or with --capture");
    if ((playOnly || fullScreenAsked) && options.mode != RunMode::play)
        refuse("--fullscreen, --render-size and --av-offset go with playing, not with --capture, --stills or --check");
    if (options.mode == RunMode::play) {
        if (fromGiven && options.capture.fromMs >= demoEndMs)
            refuse(std::string("--from ") + fromText + ": past the demo's end at " + demoEndText());
        options.play.fromMs = options.capture.fromMs;
        options.capture.fromMs = 0;
        if (fullScreenAsked) options.windowed = false;
        return options;
    }
    if (toText && options.capture.toMs <= options.capture.fromMs) {
        if (fromGiven)
            refuse(std::string("--to ") + toText + " must come after --from " + fromText);
        refuse(std::string("--to ") + toText + ": the capture would end before it begins (at 0 s)");
    }
    return options;
}
