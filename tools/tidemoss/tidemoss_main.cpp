// tidemoss: composes the demo's music and encodes it to MP3. Run by the build; see --help.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tidemoss/encode.h"
#include "tools/tidemoss/render.h"
#include "tools/tidemoss/score.h"

using namespace tidemoss;

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: tidemoss [options] OUTPUT.mp3\n"
                 "Synthesises the music of quarzel and encodes it to OUTPUT.mp3 (44.1 kHz stereo, VBR,\n"
                 "with the LAME tag for gapless playback). The same sources give the same file.\n"
                 "  --wav FILE      also write the PCM as a 16-bit WAV file\n"
                 "  --until SECONDS render only the first SECONDS of the piece\n"
                 "  --threads N     render on N threads (default: one per core)\n"
                 "  --solo NAMES    render only these tracks (comma-separated: kick,bass,...), to listen\n"
                 "                  to or measure parts of the mix\n"
                 "  --help          show this text\n");
}

void put32(FILE* f, uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put16(FILE* f, uint16_t v) {
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

bool writeWav(const std::vector<int16_t>& pcm, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint32_t bytes = uint32_t(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);           // PCM
    put16(f, 2);           // channels
    put32(f, 44100);
    put32(f, 44100 * 4);   // bytes per second
    put16(f, 4);           // bytes per frame
    put16(f, 16);          // bits
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (int16_t s : pcm) put16(f, uint16_t(s));
    return std::fclose(f) == 0;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, wav;
    RenderOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tidemoss: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--wav") {
            wav = value("--wav");
        } else if (arg == "--until") {
            char* end;
            const char* text = value("--until");
            options.untilSeconds = std::strtod(text, &end);
            if (*end || options.untilSeconds <= 0) {
                std::fprintf(stderr, "tidemoss: --until wants a positive number of seconds, not \"%s\"\n", text);
                return 2;
            }
        } else if (arg == "--threads") {
            const char* text = value("--threads");
            options.threads = unsigned(std::atoi(text));
            if (options.threads == 0) {
                std::fprintf(stderr, "tidemoss: --threads wants a positive count, not \"%s\"\n", text);
                return 2;
            }
        } else if (arg == "--solo") {
            std::string names = value("--solo");
            for (size_t at = 0; at <= names.size();) {
                size_t comma = std::min(names.find(',', at), names.size());
                if (comma > at) options.solo.push_back(names.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "tidemoss: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else if (output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "tidemoss: more than one output file given\n");
            return 2;
        }
    }
    if (output.empty()) {
        usage(stderr);
        return 2;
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
            return 2;
        }
    }
    std::vector<int16_t> pcm = renderScore(score, options);
    double rendered = since(start);
    if (!wav.empty() && !writeWav(pcm, wav)) {
        std::fprintf(stderr, "tidemoss: cannot write %s\n", wav.c_str());
        return 1;
    }
    std::string error = encodeMp3(pcm, output);
    if (!error.empty()) {
        std::fprintf(stderr, "tidemoss: %s\n", error.c_str());
        return 1;
    }
    std::printf("tidemoss: %.1f s of music to %s (render %.1f s, total %.1f s)\n", double(pcm.size() / 2) / 44100.0,
                output.c_str(), rendered, since(start));
    return 0;
}
