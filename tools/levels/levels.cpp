/*
 * Measures a music file the way the demo hears it. decodeMp3 fills a DecodedAudio, and the rest
 * reads levels from it in two ways: windowLevels cuts it into fixed consecutive windows, while
 * levelBefore takes the window ending at a given frame. countBeats and beatRange build on
 * levelBefore, hitShape on the fixed windows, and bandCoverage on both. The windows passed to
 * bandCoverage should therefore come from the same audio.
 */
#include "tools/levels/levels.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/input_file.h"
#include "sound/decoders.h"
#include "sound/level.h"

namespace tidemoss {

std::string decodeMp3(const std::string& path, DecodedAudio& out) {
    out.samples.clear();
    // The player's own decoder, so that what is measured is what plays: any rate and channel count
    // comes out as 44100 Hz stereo, gapless. A FIFO or a device is refused before mpg123 opens it.
    const char* problem = nullptr;
    // The descriptor serves only for this check and is closed at once; the decoder opens the path
    // again itself.
    int fd = openRegularFile(path.c_str(), &problem);
    if (fd < 0) return path + ": cannot read: " + problem;
    close(fd);
    Mp3Decoder decoder;
    if (!openMp3(decoder, path.c_str())) return path + ": not an MP3 stream the decoder can read";
    constexpr size_t blockFrames = 1 << 14;
    for (;;) {
        size_t at = out.samples.size();
        // The buffer grows by a whole block of two samples per frame, and is then cut back to what
        // was decoded. A block that comes back short marks the end of the stream.
        out.samples.resize(at + 2 * blockFrames);
        size_t frames = decodeMp3(decoder, out.samples.data() + at, blockFrames);
        out.samples.resize(at + 2 * frames);
        if (frames < blockFrames) break;
    }
    if (out.frames() == 0) return path + ": holds no audio";
    return "";
}

std::vector<uint32_t> windowLevels(const DecodedAudio& audio) {
    // The division drops an incomplete window at the end, so audio shorter than one window gives
    // an empty list.
    size_t count = audio.frames() / levelWindowFrames;
    std::vector<uint32_t> levels(count);
    for (size_t w = 0; w < count; ++w) levels[w] = peakLevel(&audio.samples[2 * w * levelWindowFrames], levelWindowFrames);
    return levels;
}

// A frame past the end is read as the end. Near the start the window is shorter, as it cannot
// reach back before frame 0.
uint32_t levelBefore(const DecodedAudio& audio, size_t frame) {
    frame = std::min(frame, audio.frames());
    size_t start = frame >= size_t(levelWindowFrames) ? frame - levelWindowFrames : 0;
    return peakLevel(&audio.samples[2 * start], frame - start);
}

std::vector<double> countBeats(const DecodedAudio& audio, double fps, double phaseSeconds, double endSeconds) {
    std::vector<double> beats;
    bool armed = true;  // the demo starts armed
    for (long k = 0;; ++k) {
        // Computed from k each time, so rounding errors do not add up over a long track.
        double t = phaseSeconds + double(k) / fps;
        int sum = levelSum(levelBefore(audio, size_t(std::llround(t * demoSampleRate))));
        // A sum equal to the threshold changes nothing. The sums 20, 40, 50, 30, 31, 29, 35 give
        // two beats, at 40 and at 35: the 31 is not counted because 30 did not arm again, but 29
        // did.
        if (sum < beatThreshold) {
            armed = true;
        } else if (sum > beatThreshold && armed) {
            beats.push_back(t);
            armed = false;
        }
        if (t > endSeconds) break;
    }
    return beats;
}

// Beats depend on where the frames fall, so the count is repeated with the first frame shifted by
// equal parts of one frame: at 50 fps and 4 phases by 0, 5, 10 and 15 ms. phases must be at least
// 1, or the starting values come back.
BeatRange beatRange(const DecodedAudio& audio, double fps, int phases, double endSeconds) {
    BeatRange range{1 << 30, -1};
    for (int p = 0; p < phases; ++p) {
        int n = int(countBeats(audio, fps, double(p) / (fps * phases), endSeconds).size());
        range.fewest = std::min(range.fewest, n);
        range.most = std::max(range.most, n);
    }
    return range;
}

// The sums 40, 40, 10, 10, 10, 50 make two hits, a shortest hit of one window (0.02 s) and a
// shortest gap of three (0.06 s). A sum equal to the threshold belongs to the gap here.
HitShape hitShape(const std::vector<uint32_t>& windows, double fromSeconds, double toSeconds) {
    const double windowSeconds = double(levelWindowFrames) / demoSampleRate;
    size_t from = size_t(std::max(0.0, fromSeconds / windowSeconds));
    size_t to = std::min(windows.size(), size_t(toSeconds / windowSeconds));
    HitShape shape;
    int run = 0, gap = 0;
    int shortestHit = 1 << 30, shortestGap = 1 << 30;
    bool inHit = false, seenHit = false;
    for (size_t w = from; w < to; ++w) {
        int sum = levelSum(windows[w]);
        if (sum > beatThreshold) {
            if (!inHit) {
                ++shape.hits;
                // A gap counts only once a second hit closes it, so the quiet before the first hit
                // and after the last is left out.
                if (seenHit) shortestGap = std::min(shortestGap, gap);
                inHit = true;
                seenHit = true;
                run = 0;
            }
            ++run;
        } else {
            if (inHit) {
                shortestHit = std::min(shortestHit, run);
                inHit = false;
                gap = 0;
            }
            ++gap;
            // The first 100 ms of a gap are the hit's own decay; after that it should be quiet.
            if (seenHit && gap > 5) shape.loudestGapSum = std::max(shape.loudestGapSum, sum);
        }
    }
    // A hit still sounding at the end of the stretch counts with the length it has reached.
    if (inHit) shortestHit = std::min(shortestHit, run);
    shape.shortestHit = shape.hits ? shortestHit * windowSeconds : 0.0;
    shape.shortestGap = shape.hits > 1 ? shortestGap * windowSeconds : 0.0;
    return shape;
}

// Band 0 holds 36 to 69 and band 1 holds 71 to 104, so 70 is in neither. Sums up to 35 and from
// 245 on give -1.
int meterBand(int sum) {
    for (int b = 0; b < meterBands; ++b)
        if (sum > meterBandWidth * (b + 1) && sum < meterBandWidth * (b + 2)) return b;
    return -1;
}

BandCoverage bandCoverage(const DecodedAudio& audio, const std::vector<uint32_t>& windows, double fromSeconds,
                          double toSeconds, int minRun) {
    const double windowSeconds = double(levelWindowFrames) / demoSampleRate;
    // Rounded up, unlike in hitShape, so that no window starting before fromSeconds is counted.
    size_t from = size_t(std::ceil(fromSeconds / windowSeconds));
    size_t to = std::min(windows.size(), size_t(toSeconds / windowSeconds));
    BandCoverage c;
    int current = -1, run = 0;
    // Books the run that is ending, so it must be called before current and run are reset, and
    // once more after the loop for the last run. Runs outside the bands are skipped.
    auto close = [&] {
        if (current < 0) return;
        if (run >= minRun) ++c.visits[current];
        c.longest[current] = std::max(c.longest[current], run);
    };
    for (size_t w = from; w < to; ++w) {
        int band = meterBand(levelSum(windows[w]));
        if (band >= 0) ++c.windows[band];
        if (band != current) {
            close();
            current = band;
            run = 0;
        }
        ++run;
    }
    close();
    // Frames at 60 fps do not line up with the 20 ms windows, so each one takes its own reading
    // from the audio.
    for (double t = fromSeconds; t < toSeconds; t += 1.0 / 60.0) {
        int band = meterBand(levelSum(levelBefore(audio, size_t(std::llround(t * demoSampleRate)))));
        if (band >= 0) ++c.frames60[band];
    }
    return c;
}

}  // namespace tidemoss
