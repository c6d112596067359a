// quarzel's command line: one table of options, from which both the reading and the usage text
// come, so that an option cannot be taken without being listed, or listed with bounds it does not
// have. Each value is checked here, once, and what leaves here is a run the later stages can start.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "options/values.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

// The modes an option goes with. A new mode is one more bit and one more word in modeWords.
enum ModeBit : unsigned {
    playBit = 1u << 0,
    captureBit = 1u << 1,
    stillsBit = 1u << 2,
    checkBit = 1u << 3,
    everyMode = playBit | captureBit | stillsBit | checkBit,
    // Not a mode: it keeps the editing options together in refusals, apart from play's others.
    editingGroup = 1u << 4,
};

unsigned bitOf(RunMode mode) {
    switch (mode) {
    case RunMode::play: return playBit;
    case RunMode::capture: return captureBit;
    case RunMode::stills: return stillsBit;
    case RunMode::check: return checkBit;
    }
    return playBit;
}

struct ModeWord {
    unsigned bit;
    const char* word;  // as messages name the mode
};
constexpr ModeWord modeWords[] = {
    {playBit, "playing"}, {captureBit, "--capture"}, {stillsBit, "--stills"}, {checkBit, "--check"}};

enum class ValueKind {
    flag,     // no value
    mode,     // a flag that chooses the mode (--check)
    output,   // a file or folder that chooses the mode (--capture, --stills)
    size,     // WxH within pictureSizes
    drawingSize,  // a size, or "auto": the size follows the frame times
    rate,     // a frame rate
    time,     // seconds or M:SS within longestTimeSeconds
    span,     // A:B, two times, A before B
    integer,  // a whole number from least to most
    choice,   // one of the words in choices, separated by '|'
};

// One option's value, read by its kind, for its entry's setter.
struct OptionValue {
    const char* text = "";
    int width = 0, height = 0;
    FrameRate rate;
    int64_t number = 0;  // a time in ms, a whole number
    int64_t until = 0;   // a span's end in ms
    bool automatic = false;  // a drawing size given as "auto"
};

struct OptionEntry {
    const char* name;
    ValueKind kind;
    unsigned modes;         // the modes that take it
    const char* valueName;  // in the usage: "WxH", "SECONDS"; "" for a flag
    int64_t least, most;    // integer bounds
    const char* choices;    // for a choice: "420|444"
    void (*apply)(CommandLine& line, const OptionValue& value);
    const char* help;       // the usage's text, lines after the first indented by the caller
};

// Every time option is bounded; a capture cannot run longer than the demo anyway.
constexpr double longestTimeSeconds = 1e6;
constexpr SizeRange pictureSizes{16, 8192};

// What the reading notes besides the options' own fields, for the checks across options.
struct Given {
    bool fullScreen = false;
    const char* fromText = nullptr;
    const char* toText = nullptr;
    bool loop = false;
};
Given given;

const OptionEntry options[] = {
    {"-w", ValueKind::flag, everyMode, "", 0, 0, nullptr, [](CommandLine&, const OptionValue&) {},
     "play in a window (any argument does)"},
    {"--fullscreen", ValueKind::flag, playBit, "", 0, 0, nullptr,
     [](CommandLine&, const OptionValue&) { given.fullScreen = true; }, "play full screen whatever the other arguments"},
    {"--from", ValueKind::time, playBit | captureBit, "SECONDS", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.capture.fromMs = value.number;
         given.fromText = value.text;
     },
     "start at this time (95.5 or 1:35.5): the demo runs from its start to there\n"
     "unseen and unheard in a moment, then plays on with the music from that time;\n"
     "with --capture, writing starts there (the demo still runs from its start)"},
    {"--render-size", ValueKind::drawingSize, playBit, "WxH|auto", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.play.renderAuto = value.automatic;
         line.play.renderWidth = value.width;
         line.play.renderHeight = value.height;
     },
     "draw at WxH (16x16 to 8192x8192) and scale it up to the picture, for slow\n"
     "machines; auto draws at the largest 4:3 size that keeps the display's frame\n"
     "rate, measured as it plays (the default full screen on software GL); else it\n"
     "is drawn at the size it shows"},
    {"--av-offset", ValueKind::integer, playBit, "MS", -1000, 1000, nullptr,
     [](CommandLine& line, const OptionValue& value) { line.play.avOffsetMs = int32_t(value.number); },
     "shift the picture against the sound by MS milliseconds (-1000 to 1000):\n"
     "positive shows it later, negative earlier, beyond the output latency the\n"
     "sound device reports"},
    {"--edit", ValueKind::flag, playBit | editingGroup, "", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue&) { line.play.edit = true; },
     "keys that pause, seek and step, a readout, live reload (see README)"},
    {"--loop", ValueKind::span, playBit | editingGroup, "A:B", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.play.loopFromMs = value.number;
         line.play.loopToMs = value.until;
         given.loop = true;
     },
     "with --edit: play A to B over and over"},
    {"--no-dialog", ValueKind::flag, everyMode, "", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue&) { line.noDialog = true; },
     "play in a window and report errors on standard error only, with no message box"},
    {"--check", ValueKind::mode, checkBit, "", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue&) { line.mode = RunMode::check; },
     "read every scene and picture the demo loads from \"3d\", in the order its load\n"
     "steps read them, without a window or music; report the first problem as the\n"
     "demo would, with its exit code, or say that all of them load"},
    {"--capture", ValueKind::output, captureBit, "OUT", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.mode = RunMode::capture;
         line.capture.output = value.text;
     },
     "render offscreen to OUT.mp4 (H.264, AAC), OUT.mkv (H.264, AAC) or OUT.webm\n"
     "(VP9, Opus) through ffmpeg; a name without extension, or a folder, gets\n"
     "numbered PNG frames (frame-000000.png, ...) and music.wav"},
    {"--stills", ValueKind::output, stillsBit, "DIR", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.mode = RunMode::stills;
         line.capture.output = value.text;
     },
     "one PNG per part at the middle of its time, and contact-sheet.png of all the parts"},
    {"--fps", ValueKind::rate, captureBit | stillsBit, "RATE", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) { line.capture.rate = value.rate; },
     "frames per second: 60 (the default), 29.97 or a fraction such as 60000/1001"},
    {"--size", ValueKind::size, captureBit | stillsBit, "WxH", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.capture.width = value.width;
         line.capture.height = value.height;
     },
     "picture size, default 640x480 (16x16 to 8192x8192; even sides for a 4:2:0 video)"},
    {"--to", ValueKind::time, captureBit, "SECONDS", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue& value) {
         line.capture.toMs = value.number;
         given.toText = value.text;
     },
     "stop at this time; SECONDS may be written 95.5 or 1:35.5"},
    {"--lossless", ValueKind::flag, captureBit, "", 0, 0, nullptr,
     [](CommandLine& line, const OptionValue&) { line.capture.lossless = true; },
     "RGB without loss: FFV1 and FLAC in .mkv, H.264 RGB and ALAC in .mp4, VP9 RGB in .webm"},
    {"--quality", ValueKind::integer, captureBit, "Q", 0, highestVp9Quality, nullptr,
     [](CommandLine& line, const OptionValue& value) { line.capture.quality = int(value.number); },
     "constant quality, lower is better: H.264 0-51 (default 18), VP9 0-63 (default 30)"},
    {"--chroma", ValueKind::choice, captureBit, "420|444", 0, 0, "420|444",
     [](CommandLine& line, const OptionValue& value) { line.capture.chroma444 = std::strcmp(value.text, "444") == 0; },
     "444: colour at full resolution (thin coloured lines stay sharp); default 420,\n"
     "which every player takes"},
    {"--jobs", ValueKind::integer, captureBit, "N", 1, mostCaptureJobs, nullptr,
     [](CommandLine& line, const OptionValue& value) { line.capture.jobs = int(value.number); },
     "render N spans side by side, each in a process of its own (1 to 64; the\n"
     "default follows the machine's cores and the size)"},
    {"--help", ValueKind::flag, everyMode, "", 0, 0, nullptr, [](CommandLine&, const OptionValue&) {},
     "print this help and exit"},
};

// "[--fps RATE] [--size WxH]" for the options of one mode, but those of every mode and the one that
// chooses it.
std::string synopsis(unsigned bit) {
    std::string line;
    for (const OptionEntry& entry : options) {
        if (!(entry.modes & bit) || entry.modes == everyMode) continue;
        if (entry.kind == ValueKind::output || entry.kind == ValueKind::mode) continue;
        line += std::string(" [") + entry.name + (*entry.valueName ? std::string(" ") + entry.valueName : "") + "]";
    }
    return line;
}

// Wraps a synopsis at 100 columns, continuing at indent.
std::string wrapped(const std::string& head, const std::string& rest, size_t indent) {
    std::string out = head, line = head;
    for (size_t at = 0; at < rest.size();) {
        size_t next = rest.find(" [", at + 1);
        std::string piece = rest.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (line.size() + piece.size() > 100) {
            out += "\n" + std::string(indent, ' ');
            line = std::string(indent, ' ');
        }
        out += piece;
        line += piece;
        at = next == std::string::npos ? rest.size() : next;
    }
    return out + "\n";
}

std::string usageText() {
    std::string play = synopsis(playBit);
    play.replace(play.find(" [--fullscreen]"), std::strlen(" [--fullscreen]"), "");
    std::string text = wrapped("usage: quarzel [-w | --fullscreen]", play + " [--no-dialog] [--help]", 15);
    text += "       quarzel --check [--no-dialog]\n";
    text += wrapped("       quarzel --capture OUT", synopsis(captureBit), 28);
    text += wrapped("       quarzel --stills DIR", synopsis(stillsBit), 27);
    text +=
        "Plays the demo full screen (at 640 x 480 where the screen offers that mode, else at the\n"
        "desktop's mode with black bars around the 4:3 picture). It reads the data library \"3d\" and\n"
        "the music \"tidemoss.mp3\" from the current folder, else from the installed data folder.\n"
        "Any argument but --fullscreen plays it in a 640 x 480 window of any size the user gives it.\n";
    bool captureShown = false;
    for (const OptionEntry& entry : options) {
        if (!captureShown && entry.modes != everyMode && !(entry.modes & playBit) && entry.kind != ValueKind::mode) {
            captureShown = true;
            text += "Escape or a mouse button ends the demo; r prints the demo time in tenths of a second.\n\n"
                    "Capture renders every frame offscreen (no display or sound device needed) on a clock that\n"
                    "advances exactly one frame per frame, and writes them with the music:\n";
        }
        std::string head = std::string("  ") + entry.name + (*entry.valueName ? std::string(" ") + entry.valueName : "");
        const int column = 17;
        text += head;
        if (head.size() + 1 > size_t(column)) {
            text += "\n" + std::string(column, ' ');
        } else {
            text += std::string(column - head.size(), ' ');
        }
        for (const char* c = entry.help; *c; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(column, ' ');
        }
        text += "\n";
    }
    text +=
        "Ctrl+C ends a capture early with a playable file.\n"
        "\n"
        "Values are given as --name VALUE or --name=VALUE, each option once; a separate VALUE that\n"
        "looks like an option is refused.\n"
        "\n"
        "Exit codes: 0 success, 1 scene (.3ds) error, 2 usage or output error, 3 sound error, 4 no window\n"
        "or no offscreen OpenGL, 5 (--check) every step loads but the library would be shown wrongly\n"
        "(an entry cut short, a picture that reads past its entry), 255 data library or picture (.pcx)\n"
        "error; a capture stopped by Ctrl+C ends by that signal.\n";
    return text;
}

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "quarzel: %s\n(quarzel --help lists the options)\n", message.c_str());
    endProcess(2);
}

// "--to, --lossless, --quality, --chroma and --jobs go with --capture, not with playing, ..." for
// every option that shares this one's modes.
[[noreturn]] void refuseMode(const OptionEntry& entry) {
    std::vector<const char*> names;
    for (const OptionEntry& other : options)
        if (other.modes == entry.modes && other.kind != ValueKind::mode && other.kind != ValueKind::output)
            names.push_back(other.name);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    text += names.size() == 1 ? " goes with " : " go with ";
    std::string with, without;
    int withCount = 0, withoutCount = 0;
    for (const ModeWord& mode : modeWords) (entry.modes & mode.bit ? withCount : withoutCount)++;
    int withSeen = 0, withoutSeen = 0;
    for (const ModeWord& mode : modeWords) {
        if (entry.modes & mode.bit) {
            ++withSeen;
            with += std::string(withSeen == 1 ? "" : withSeen == withCount ? " or with " : ", ") + mode.word;
        } else {
            ++withoutSeen;
            without += std::string(withoutSeen == 1 ? "" : withoutSeen == withoutCount ? " or " : ", ") + mode.word;
        }
    }
    refuse(text + with + (without.empty() ? "" : ", not with " + without));
}

// A:B, A and B as --from takes them. A time may hold a colon of its own, so the span's colon is the
// one where both halves read as times; where two would, it is refused rather than guessed.
bool readSpan(ArgumentScan& scan, const char* name, const char* text, int64_t& fromMs, int64_t& toMs) {
    int splits = 0;
    for (const char* colon = std::strchr(text, ':'); colon; colon = std::strchr(colon + 1, ':')) {
        ArgumentScan trial;
        int64_t a = 0, b = 0;
        std::string first(text, size_t(colon - text));
        if (readTime(trial, name, first.c_str(), longestTimeSeconds, a) &&
            readTime(trial, name, colon + 1, longestTimeSeconds, b))
            ++splits, fromMs = a, toMs = b;
    }
    if (splits != 1 || fromMs >= toMs || fromMs >= demoEndMs) {
        scan.error = std::string(name) + " " + text + ": not one span A:B of two times (95.5 or 1:35.5), " +
                     "A before B and before the demo's end at " + demoEndText();
        return false;
    }
    return true;
}

// Reads the value of an option that has one, by its kind; false with scan.error set on refusal.
bool readValue(ArgumentScan& scan, const OptionEntry& entry, OptionValue& value) {
    if (!scan.error.empty()) return false;
    const char* text = value.text;
    switch (entry.kind) {
    case ValueKind::flag:
    case ValueKind::mode: return true;
    case ValueKind::output:
        if (*text == '\0') scan.error = std::string(entry.name) + " needs a file or folder name";
        return scan.error.empty();
    case ValueKind::size: return readSize(scan, entry.name, text, pictureSizes, value.width, value.height);
    case ValueKind::drawingSize:
        value.automatic = std::strcmp(text, "auto") == 0;
        return value.automatic || readSize(scan, entry.name, text, pictureSizes, value.width, value.height);
    case ValueKind::span: return readSpan(scan, entry.name, text, value.number, value.until);
    case ValueKind::rate: return readRate(scan, entry.name, text, value.rate);
    case ValueKind::time: return readTime(scan, entry.name, text, longestTimeSeconds, value.number);
    case ValueKind::integer: return readInteger(scan, entry.name, text, entry.least, entry.most, value.number);
    case ValueKind::choice: {
        std::string choices = entry.choices;
        for (size_t at = 0; at <= choices.size();) {
            size_t bar = std::min(choices.find('|', at), choices.size());
            if (choices.compare(at, bar - at, text) == 0) return true;
            at = bar + 1;
        }
        std::string words = choices;
        size_t bar = words.rfind('|');
        if (bar != std::string::npos) words.replace(bar, 1, " or ");
        for (size_t b; (b = words.find('|')) != std::string::npos;) words.replace(b, 1, ", ");
        scan.error = std::string(entry.name) + " " + text + ": not " + words;
        return false;
    }
    }
    return false;
}

// The first frame that starts at or after fromMs, and whether it starts before endMs.
bool frameStartsWithin(const FrameRate& rate, int64_t fromMs, int64_t endMs) {
    // Frame k starts at k * denominator / numerator seconds.
    int64_t k = (fromMs * rate.numerator + 1000 * rate.denominator - 1) / (1000 * rate.denominator);
    return k * 1000 * rate.denominator < endMs * rate.numerator;
}

// The output's extension in lower case, as the capture reads it: "" for none, and for a hidden
// name such as ".frames".
std::string extensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The checks that take more than one option: the span, and what the video's codec takes.
void checkCapture(const CommandLine& line) {
    const CaptureOptions& capture = line.capture;
    if (given.toText && capture.toMs <= capture.fromMs) {
        if (given.fromText) refuse(std::string("--to ") + given.toText + " must come after --from " + given.fromText);
        refuse(std::string("--to ") + given.toText + ": the capture would end before it begins (at 0 s)");
    }
    int64_t endMs = given.toText && capture.toMs < demoEndMs ? capture.toMs : demoEndMs;
    if (given.fromText && !frameStartsWithin(capture.rate, capture.fromMs, endMs))
        refuse(std::string("--from ") + given.fromText + (given.toText ? std::string(" --to ") + given.toText : "") +
               ": no frame starts in that span, so there is nothing to capture");
    // A name with an extension is a video, unless it is a folder already: then it gets frames.
    const std::string extension = extensionOf(capture.output);
    bool frames = extension.empty() || isFolder(capture.output);
    if (!frames && extension != "mp4" && extension != "mkv" && extension != "webm")
        refuse(capture.output + ": unknown container \"." + extension +
               "\"; a video is .mp4, .mkv or .webm, a name without extension is a folder of frames");
    bool vp9 = extension == "webm";
    if (capture.lossless && (capture.quality >= 0 || capture.chroma444))
        refuse(std::string(capture.quality >= 0 ? "--quality" : "--chroma") +
               " has no meaning with --lossless, which keeps every pixel in RGB");
    if (frames && (capture.quality >= 0 || capture.chroma444))
        refuse(std::string(capture.quality >= 0 ? "--quality" : "--chroma") +
               " goes with a video (.mp4, .mkv, .webm); PNG frames are kept without loss");
    if (!frames && !vp9 && capture.quality > highestH264Quality)
        refuse("--quality " + std::to_string(capture.quality) + ": H.264 takes 0 to " +
               std::to_string(highestH264Quality));
    bool subsampled = !frames && !capture.lossless && !capture.chroma444;
    if (subsampled && (capture.width % 2 || capture.height % 2))
        refuse("--size " + std::to_string(capture.width) + "x" + std::to_string(capture.height) +
               ": a 4:2:0 video needs an even width and height (--chroma 444 and --lossless take any)");
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    line.windowed = argc > 1;
    given = Given();
    std::vector<const OptionEntry*> taken;  // in the order given
    bool modeChosen = false;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* argument = currentArgument(scan);
        const OptionEntry* found = nullptr;
        OptionValue value;
        for (const OptionEntry& entry : options) {
            bool flag = entry.kind == ValueKind::flag || entry.kind == ValueKind::mode;
            if (flag ? takeFlag(scan, entry.name) : takeValue(scan, entry.name, value.text)) {
                found = &entry;
                break;
            }
        }
        if (!found) {
            if (std::strncmp(argument, "--", 2) == 0) {
                // A mistyped option must not quietly start the demo.
                std::fprintf(stderr, "quarzel: unknown option %s\n%s", argument, usageText().c_str());
                endProcess(2);
            }
            takeArgument(scan);  // any other argument only asks for a window
            continue;
        }
        if (std::strcmp(found->name, "--help") == 0 && scan.error.empty()) {
            endProcess(writeStandardOutput("quarzel", usageText().c_str()) ? 0 : 2);
        }
        if (found->kind == ValueKind::mode || found->kind == ValueKind::output) {
            if (modeChosen) refuse("give one of --capture, --stills and --check, once");
            modeChosen = true;
        }
        if (!readValue(scan, *found, value)) break;
        found->apply(line, value);
        taken.push_back(found);
    }
    if (!scan.error.empty()) refuse(scan.error);
    // An option that does not go with the mode chosen is named with the others of its kind.
    for (const OptionEntry* entry : taken)
        if (!(entry->modes & bitOf(line.mode))) refuseMode(*entry);
    // The last part ends at the first frame past its end, so a start at or after it shows nothing.
    if (given.fromText && line.capture.fromMs > demoPartEndMs(demoPartCount))
        refuse(std::string("--from ") + given.fromText + ": past the demo's end at " + demoEndText());
    if (given.fromText && line.capture.fromMs == demoPartEndMs(demoPartCount))
        refuse(std::string("--from ") + given.fromText + ": the demo's end at " + demoEndText() +
               ", which leaves nothing to " + (line.mode == RunMode::play ? "play" : "capture"));
    if (given.loop && !line.play.edit) refuse("--loop goes with --edit");
    if (line.mode == RunMode::play) {
        if (given.loop && !given.fromText) line.capture.fromMs = line.play.loopFromMs;
        line.play.fromMs = line.capture.fromMs;
        line.capture.fromMs = 0;
        if (given.fullScreen) line.windowed = false;
        return line;
    }
    if (line.mode == RunMode::capture) checkCapture(line);
    return line;
}
