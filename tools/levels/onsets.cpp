#include "tools/levels/onsets.h"

#include <cmath>
#include <cstdio>

namespace tidemoss {

namespace {

constexpr size_t hopFrames = 220;   // 5 ms
constexpr size_t lookBack = 30;     // 150 ms of history
constexpr size_t leadIn = 2;        // the history stops 10 ms before the hop, past a slow rise

}  // namespace

std::vector<Onset> findOnsets(const DecodedAudio& audio, double minStrengthDb) {
    // Energy of the first difference of the mono sum: a high-pass that keeps the clicks of
    // attacks and drops the held low notes that would mask them.
    // The whole band is read too, for attacks that come through a closed low-pass (the meter
    // part's swells start muffled).
    const size_t hops = audio.frames() / hopFrames;
    std::vector<double> bright(hops, 0.0), whole(hops, 0.0);
    double previous = 0;
    for (size_t h = 0; h < hops; ++h) {
        double sumBright = 0, sumWhole = 0;
        for (size_t i = h * hopFrames; i < (h + 1) * hopFrames; ++i) {
            double mono = (double(audio.samples[2 * i]) + double(audio.samples[2 * i + 1])) / 65536.0;
            double d = mono - previous;
            previous = mono;
            sumBright += d * d;
            sumWhole += mono * mono;
        }
        bright[h] = sumBright / double(hopFrames);
        whole[h] = sumWhole / double(hopFrames);
    }
    // Strength: the hop against the mean of its history, the larger of the two bands; the floor
    // keeps silence from making attacks out of dither.
    const double floor = 1e-9;
    std::vector<double> strength(hops, 0.0);
    auto rise = [&](const std::vector<double>& energy, size_t h) {
        double history = 0;
        for (size_t k = h - lookBack - leadIn; k < h - leadIn; ++k) history += energy[k];
        history /= double(lookBack);
        return 10.0 * std::log10((energy[h] + floor) / (history + floor));
    };
    for (size_t h = lookBack + leadIn; h < hops; ++h) strength[h] = std::max(rise(bright, h), rise(whole, h));
    std::vector<Onset> onsets;
    const size_t spacing = 10;  // 50 ms
    for (size_t h = 1; h + 1 < hops; ++h) {
        if (strength[h] < minStrengthDb) continue;
        // the first hop of a rise that peaks within the next 15 ms
        if (strength[h - 1] >= minStrengthDb) continue;
        if (!onsets.empty() && h * hopFrames < size_t(onsets.back().seconds * 44100.0) + spacing * hopFrames) continue;
        double peak = strength[h];
        for (size_t k = h; k < std::min(hops, h + 3); ++k) peak = std::max(peak, strength[k]);
        onsets.push_back({double(h * hopFrames) / 44100.0, peak});
    }
    return onsets;
}

const Onset* onsetNear(const std::vector<Onset>& onsets, double seconds, double toleranceSeconds) {
    const Onset* best = nullptr;
    for (const Onset& o : onsets) {
        double d = std::fabs(o.seconds - seconds);
        if (d <= toleranceSeconds && (!best || d < std::fabs(best->seconds - seconds))) best = &o;
    }
    return best;
}

int printPartOnsets(const DecodedAudio& audio) {
    std::vector<Onset> onsets = findOnsets(audio);
    std::printf("\npart changes: the nearest attack within %.0f ms (the jump of the sound over the 150 ms before)\n",
                onsetTolerance * 1000);
    int found = 0;
    for (int part = 1; part < demoParts; ++part) {
        double at = demoPartEnds[part - 1];
        const Onset* o = onsetNear(onsets, at, onsetTolerance);
        if (o) {
            ++found;
            std::printf("  %6.1f s  part %2d to %2d  attack at %8.3f s (%+4.0f ms, %4.1f dB)\n", at, part, part + 1,
                        o->seconds, (o->seconds - at) * 1000, o->strengthDb);
        } else {
            std::printf("  %6.1f s  part %2d to %2d  no attack\n", at, part, part + 1);
        }
    }
    std::printf("  %d of %d part changes have an attack; %zu attacks in all\n", found, demoParts - 1, onsets.size());
    return found;
}

}  // namespace tidemoss
