// What the demo hears of a music file: the MP3 decoded as the player decodes it (mpg123,
// gapless), its output level every 20 ms, and the two readings the demo's parts take of it: the
// beats of the opening part and the level bands of the meter part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo.h"

namespace tidemoss {

// The demo's part changes in seconds of music: part k ends at demoPartEnds[k - 1]. Made from
// demo/demo.h's table, however many parts it lists.
constexpr int demoParts = demoPartCount;
constexpr double demoPartEndSeconds(int part) { return demoPartEndTenths[part - 1] / 10.0; }
template <size_t... Index>
constexpr std::array<double, sizeof...(Index)> demoPartEndsOf(std::index_sequence<Index...>) {
    return {{demoPartEndSeconds(int(Index) + 1)...}};
}
constexpr std::array<double, demoParts> demoPartEndArray = demoPartEndsOf(std::make_index_sequence<demoParts>());
inline const double* const demoPartEnds = demoPartEndArray.data();
inline double demoPartStart(int part) { return part == 1 ? 0.0 : demoPartEnds[part - 2]; }

// The opening part counts a beat when the level sum rises above this after falling below it.
constexpr int beatThreshold = 30;
// The meter part: band b (0..5) holds sums strictly between 35 (b + 1) and 35 (b + 2).
constexpr int meterBands = 6;
constexpr int meterBandWidth = 35;

struct DecodedAudio {
    std::vector<int16_t> samples;  // interleaved left/right, 44 100 Hz
    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return double(frames()) / demoSampleRate; }
};

// Decodes `path` to 44 100 Hz 16-bit stereo with the player's own decoder (gapless; other rates
// resampled, mono doubled). Returns an empty string on success, else what is wrong with the file.
std::string decodeMp3(const std::string& path, DecodedAudio& out);

// Packed level (sound/level.h) of each consecutive 20 ms window from the start.
std::vector<uint32_t> windowLevels(const DecodedAudio& audio);

// Packed level of the 20 ms that end at `frame`, what the player reports at that moment.
uint32_t levelBefore(const DecodedAudio& audio, size_t frame);

inline int levelSum(uint32_t packed) { return int(packed & 0xFFFFu) + int(packed >> 16); }

// The opening part's beat logic on frames sampled `fps` times a second, the first at
// `phaseSeconds`: armed below the threshold, a beat when above it while armed. Frames run up
// to `endSeconds` and one past it, since the part's last frame runs the logic before its end
// test. Returns the times of the beats.
std::vector<double> countBeats(const DecodedAudio& audio, double fps, double phaseSeconds, double endSeconds);

// Fewest and most beats over `phases` evenly spread frame phases.
struct BeatRange {
    int fewest, most;
};
BeatRange beatRange(const DecodedAudio& audio, double fps, int phases, double endSeconds);

// The hits of a stretch of 20 ms windows: runs above the beat threshold and the gaps between.
struct HitShape {
    int hits = 0;
    double shortestHit = 0;   // seconds above the threshold, shortest run
    double shortestGap = 0;   // seconds below it between two hits, shortest run
    int loudestGapSum = 0;    // highest sum in the gaps, from 100 ms after a hit on
};
HitShape hitShape(const std::vector<uint32_t>& windows, double fromSeconds, double toSeconds);

// Time the level sum spends in each meter band over [from, to).
struct BandCoverage {
    int windows[meterBands] = {};     // 20 ms windows with the sum in the band
    int visits[meterBands] = {};      // runs of at least `minRun` consecutive windows in the band
    int longest[meterBands] = {};     // longest run, windows
    int frames60[meterBands] = {};    // frames at 60 fps whose reading lies in the band
};
BandCoverage bandCoverage(const DecodedAudio& audio, const std::vector<uint32_t>& windows, double fromSeconds,
                          double toSeconds, int minRun);

// Band of a level sum, or -1 when it lies in none (edges belong to no band).
int meterBand(int sum);

}  // namespace tidemoss
