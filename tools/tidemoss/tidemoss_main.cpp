// tidemoss: composes the demo's music and encodes it to MP3. Run by the build; see --help.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "options/values.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "tools/tidemoss/encode.h"
#include "tools/tidemoss/render.h"
#include "tools/tidemoss/score.h"

using namespace tidemoss;

namespace {

// Far past the piece, which is rendered to its end whatever is asked beyond it.
constexpr double longestUntilSeconds = 3600;
// More threads than slices of time gain nothing; the bound keeps a slip from exhausting the machine.
constexpr int64_t mostThreads = 256;

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: tidemoss [options] OUTPUT.mp3\n"
                 "Synthesises the music of quarzel and encodes it to OUTPUT.mp3 (44.1 kHz stereo, VBR,\n"
                 "with the LAME tag for gapless playback). The same sources give the same file.\n"
                 "  --wav FILE      also write the PCM as a 16-bit WAV file\n"
                 "  --until SECONDS render only the first SECONDS of the piece (95.5 or 1:35.5)\n"
                 "  --threads N     render on N threads, 1 to 256 (default: one per core)\n"
                 "  --solo NAMES    render only these tracks (comma-separated: kick,bass,...), to listen\n"
                 "                  to or measure parts of the mix\n"
                 "  --help          show this text\n"
                 "Values are given as --name VALUE or --name=VALUE. OUTPUT.mp3 and the WAV are written\n"
                 "beside their names and renamed over them once complete; a device, FIFO or folder in\n"
                 "their place is refused.\n");
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putText(std::vector<uint8_t>& out, const char* text) {
    while (*text) out.push_back(uint8_t(*text++));
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> wav;
    uint32_t bytes = uint32_t(pcm.size() * 2);
    wav.reserve(44 + bytes);
    putText(wav, "RIFF");
    put32(wav, 36 + bytes);
    putText(wav, "WAVEfmt ");
    put32(wav, 16);
    put16(wav, 1);           // PCM
    put16(wav, 2);           // channels
    put32(wav, 44100);
    put32(wav, 44100 * 4);   // bytes per second
    put16(wav, 4);           // bytes per frame
    put16(wav, 16);          // bits
    putText(wav, "data");
    put32(wav, bytes);
    for (int16_t s : pcm) put16(wav, uint16_t(s));
    return wav;
}

// The whole file through the shared output helper: written beside its name and renamed over it once
// complete, so a full disk or a Ctrl+C leaves the old file whole, and a device, FIFO or folder at
// the name is refused rather than replaced or blocked on.
bool writeWhole(OutputFile& out, const std::vector<uint8_t>& bytes, std::string& error) {
    if (writeOutput(out, bytes.data(), bytes.size(), error) && commitOutput(out, error)) return true;
    abandonOutput(out);
    return false;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, wav;
    RenderOptions options;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* value = nullptr;
        if (takeFlag(scan, "--help") || takeFlag(scan, "-h")) {
            usage(stdout);
            return standardOutputWritten("tidemoss") ? 0 : 1;
        } else if (takeValue(scan, "--wav", value)) {
            wav = value;
            if (scan.error.empty() && wav.empty()) scan.error = "--wav needs a file name";
        } else if (takeValue(scan, "--until", value)) {
            int64_t ms = 0;
            if (readTime(scan, "--until", value, longestUntilSeconds, ms)) {
                if (ms == 0) scan.error = std::string("--until ") + value + ": nothing to render; give a time above 0";
                options.untilSeconds = double(ms) / 1000.0;
            }
        } else if (takeValue(scan, "--threads", value)) {
            int64_t threads = 0;
            if (readInteger(scan, "--threads", value, 1, mostThreads, threads)) options.threads = unsigned(threads);
        } else if (takeValue(scan, "--solo", value)) {
            std::string names = value;
            for (size_t at = 0; at <= names.size();) {
                size_t comma = std::min(names.find(',', at), names.size());
                if (comma > at) options.solo.push_back(names.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (looksLikeOption(currentArgument(scan))) {
            std::fprintf(stderr, "tidemoss: unknown option %s\n", currentArgument(scan));
            usage(stderr);
            return 2;
        } else if (output.empty()) {
            output = takeArgument(scan);
        } else {
            std::fprintf(stderr, "tidemoss: more than one output file given\n");
            return 2;
        }
    }
    if (!scan.error.empty()) {
        std::fprintf(stderr, "tidemoss: %s\n", scan.error.c_str());
        return 2;
    }
    if (output.empty()) {
        usage(stderr);
        return 2;
    }

    // Both outputs are taken before the music is rendered, so that a name that cannot be written
    // is told at once, not after the render.
    removeOutputsOnTermination();
    std::string error;
    OutputFile mp3File, wavFile;
    if (!beginOutput(mp3File, output, error) || (!wav.empty() && !beginOutput(wavFile, wav, error))) {
        abandonOutput(mp3File);
        std::fprintf(stderr, "tidemoss: %s\n", error.c_str());
        return 1;
    }

    auto start = std::chrono::steady_clock::now();
    Score score = composeTidemoss();
    for (const std::string& name : options.solo) {
        bool known = false;
        for (const Track& t : score.tracks) known = known || name == t.name;
        if (!known) {
            std::fprintf(stderr, "tidemoss: --solo: no track is named \"%s\"; the tracks are", name.c_str());
            for (const Track& t : score.tracks) std::fprintf(stderr, " %s", t.name);
            std::fprintf(stderr, "\n");
            abandonOutput(mp3File);
            abandonOutput(wavFile);
            return 2;
        }
    }
    std::vector<int16_t> pcm = renderScore(score, options);
    double rendered = since(start);
    if (!wav.empty() && !writeWhole(wavFile, wavBytes(pcm), error)) {
        abandonOutput(mp3File);
        std::fprintf(stderr, "tidemoss: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> mp3;
    error = encodeMp3(pcm, mp3);
    if (error.empty()) writeWhole(mp3File, mp3, error);
    if (!error.empty()) {
        abandonOutput(mp3File);
        std::fprintf(stderr, "tidemoss: %s\n", error.c_str());
        return 1;
    }
    std::printf("tidemoss: %.1f s of music to %s (render %.1f s, total %.1f s)\n", double(pcm.size() / 2) / 44100.0,
                output.c_str(), rendered, since(start));
    return 0;
}
