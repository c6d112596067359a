// qlevels: shows what the demo's level-driven parts will see of a music file. See --help.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/values.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "tools/levels/levels.h"
#include "tools/levels/onsets.h"
#include "tools/levels/plot.h"

using namespace tidemoss;

namespace {

// Finer than the 20 ms the level is measured over says nothing more; an hour is longer than any
// track the demo plays.
const NumberRange everyRange{0.01, 3600, "a number of seconds"};

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: qlevels [options] MUSIC.mp3\n"
                 "Decodes MUSIC.mp3 as the demo does and reports its output level (peak per 20 ms,\n"
                 "0..128 per channel; the demo reads the sum of both, 0..256): a summary per part,\n"
                 "the beats part 1 counts in 0-21 s, and the time part 7's meter spends in each band.\n"
                 "  --plot FILE.png   also draw both channels over the whole piece\n"
                 "  --every SECONDS   also print the level sum every SECONDS (0.01 to 3600, e.g. 0.5)\n"
                 "  --help            show this text\n"
                 "Exit status: 0 when read, 1 when the file cannot be read or the plot written, 2 on\n"
                 "bad arguments.\n");
}

// Takes the values by copy because nth_element reorders them. The rank is rounded down, without
// interpolation: for 10 values and q = 0.9, 0.9 * 9 = 8.1 picks index 8, the ninth smallest. q
// must lie in 0..1, or the index leaves the vector. An empty list gives 0.
int percentile(std::vector<int> values, double q) {
    if (values.empty()) return 0;
    size_t at = size_t(q * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

}  // namespace

// Settles all arguments first, claims the plot's file, then decodes the music once. Every section
// of the report is computed from that one decoded piece or from its 20 ms windows, and the plot is
// drawn last, so the report is printed even when the plot then fails.
int main(int argc, char** argv) {
    std::string input;
    const char* plot = nullptr;
    // Stays 0 without --every, which switches the periodic listing off; the accepted range starts
    // above 0.
    double every = 0;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* value = nullptr;
        if (takeFlag(scan, "--help") || takeFlag(scan, "-h")) {
            usage(stdout);
            return standardOutputWritten("qlevels") ? 0 : 1;
        } else if (takeValue(scan, "--plot", value)) {
            plot = value;
        } else if (takeValue(scan, "--every", value)) {
            readNumber(scan, "--every", value, everyRange, every);
        } else if (looksLikeOption(currentArgument(scan))) {
            std::fprintf(stderr, "qlevels: unknown option %s\n", currentArgument(scan));
            usage(stderr);
            return 2;
        } else if (input.empty()) {
            input = takeArgument(scan);
        } else {
            std::fprintf(stderr, "qlevels: more than one input file given\n");
            return 2;
        }
    }
    if (!scan.error.empty()) {
        std::fprintf(stderr, "qlevels: %s\n", scan.error.c_str());
        return 2;
    }
    if (input.empty()) {
        usage(stderr);
        return 2;
    }

    // The plot's file is taken before the music is decoded, so that a name that cannot be written
    // is told at once; it is written beside its name and renamed over it only once complete.
    removeOutputsOnTermination();
    // Stays unbegun without --plot, yet a failed decode still passes it to abandonOutput.
    OutputFile plotFile;
    std::string error;
    if (plot && !beginOutput(plotFile, plot, error)) {
        std::fprintf(stderr, "qlevels: %s\n", error.c_str());
        return 1;
    }

    DecodedAudio audio;
    // decodeMp3 returns its message, and an empty one means success.
    error = decodeMp3(input, audio);
    if (!error.empty()) {
        abandonOutput(plotFile);
        std::fprintf(stderr, "qlevels: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> windows = windowLevels(audio);
    // Has to match the window length of windowLevels, as times are divided by it to get window
    // indices.
    const double windowSeconds = 0.02;
    std::printf("%s: %.3f s (%zu frames at %d Hz, gapless)\n", input.c_str(), audio.seconds(), audio.frames(), demoSampleRate);

    std::printf("\nlevel sum per part, 20 ms windows (0..256):\n  part    from      to   min   10%%  median   90%%   max\n");
    // The extra round after the last part covers what is left of the music, from the end of that
    // part to the end of the audio, and is labelled "end".
    for (int part = 1; part <= demoParts + 1; ++part) {
        double from = part <= demoParts ? demoPartStart(part) : demoPartEnds[demoParts - 1];
        double to = part <= demoParts ? demoPartEnds[part - 1] : audio.seconds();
        std::vector<int> sums;
        // Both bounds round down and the upper one is excluded, so neighbouring parts share no
        // window: a boundary at 21 s is 21 / 0.02 = window 1050, which belongs to the later part.
        // The min keeps a piece shorter than the demo within its windows.
        for (size_t w = size_t(from / windowSeconds); w < std::min(windows.size(), size_t(to / windowSeconds)); ++w)
            sums.push_back(levelSum(windows[w]));
        // A part the music does not reach has no windows; it is left out, since min_element and
        // max_element need at least one value to point at.
        if (sums.empty()) continue;
        std::printf("  %4s  %6.1f  %6.1f  %4d  %4d  %6d  %4d  %4d\n", part <= demoParts ? std::to_string(part).c_str() : "end",
                    from, to, *std::min_element(sums.begin(), sums.end()), percentile(sums, 0.1),
                    percentile(sums, 0.5), percentile(sums, 0.9), *std::max_element(sums.begin(), sums.end()));
    }

    const double part1End = demoPartEnds[0];
    std::printf("\npart 1 (0-21 s), beats: the sum rising above %d after falling below it\n", beatThreshold);
    // Beats are counted once per frame rate because the count can depend on which moments the
    // frames sample; the range over 16 phases shows how much. The times are listed for 60 fps
    // only.
    for (double fps : {60.0, 30.0}) {
        std::vector<double> beats = countBeats(audio, fps, 0.0, part1End);
        BeatRange range = beatRange(audio, fps, 16, part1End);
        std::printf("  %2.0f fps: %zu beats (over 16 frame phases: %d to %d)\n", fps, beats.size(), range.fewest, range.most);
        if (fps == 60.0) {
            std::printf("          at");
            for (double t : beats) std::printf(" %.2f", t);
            std::printf("\n");
        }
    }
    // Works on the windows rather than on frames, so it is independent of the frame rate. Its
    // durations are in seconds and are printed in milliseconds.
    HitShape shape = hitShape(windows, 0.0, part1End);
    std::printf("  hits: %d; shortest above %d: %.0f ms; shortest gap below it: %.0f ms; loudest sum 100 ms into a gap: %d\n",
                shape.hits, beatThreshold, shape.shortestHit * 1000, shape.shortestGap * 1000, shape.loudestGapSum);

    // demoPartStart takes the part number counted from 1, while demoPartEnds is indexed from 0, so
    // part 7 ends at index 6.
    const double from7 = demoPartStart(7), to7 = demoPartEnds[6];
    const int minRun = 3;
    BandCoverage coverage = bandCoverage(audio, windows, from7, to7, minRun);
    std::printf("\npart 7 (%.0f-%.0f s), meter bands: time with the sum strictly inside each band\n", from7, to7);
    std::printf("  band       windows  visits>=%d  longest  frames@60\n", minRun);
    // Band b runs from (b + 1) to (b + 2) widths, so sums up to one width fall in no band. With a
    // width of 10, band 0 would be 10-20, and a sum of exactly 20 would count in neither it nor
    // the next.
    for (int b = 0; b < meterBands; ++b)
        std::printf("  %3d-%3d  %8d  %10d  %7d  %9d\n", meterBandWidth * (b + 1), meterBandWidth * (b + 2),
                    coverage.windows[b], coverage.visits[b], coverage.longest[b], coverage.frames60[b]);

    printPartOnsets(audio);

    if (every > 0) {
        std::printf("\nlevel sum every %.3g s (peak of the 20 ms before):\n", every);
        // Starts at the first step, not at 0, because each value looks back over the 20 ms before
        // t. The end is excluded: a piece of 3 s with a step of 0.5 gives five lines, 0.5 to 2.5.
        for (double t = every; t < audio.seconds(); t += every)
            std::printf("  %8.3f  %3d\n", t, levelSum(levelBefore(audio, size_t(t * demoSampleRate))));
    }

    if (plot) {
        std::string font = findPlotFont();
        // A missing font costs only the labels; the plot is still written and the exit status is
        // unaffected.
        if (font.empty()) std::fprintf(stderr, "qlevels: no DejaVu Sans font found; the plot has no labels\n");
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept; "music/a.mp3" becomes "a.mp3".
        std::string name = input.substr(input.find_last_of('/') + 1);
        error = writeLevelPlot(windows, name + ": output level over time, with the demo's parts", font,
                               plotFile.temporary);
        if (!error.empty()) {
            // The plot writer names the temporary file; the user knows the plot by its own name.
            for (size_t at; (at = error.find(plotFile.temporary)) != std::string::npos;)
                error.replace(at, plotFile.temporary.size(), plot);
            abandonOutput(plotFile);
        } else {
            // The result is not looked at here: a failed commit leaves its message in error, which
            // was empty until now, and the test below handles it together with a failed drawing.
            commitOutput(plotFile, error);
        }
        if (!error.empty()) {
            std::fprintf(stderr, "qlevels: %s\n", error.c_str());
            return 1;
        }
        std::printf("\nplot written to %s\n", plot);
    }
    // Output is buffered, so a failed write may show only now; it turns the exit status into 1
    // even if the plot is already in place.
    return standardOutputWritten("qlevels") ? 0 : 1;
}
