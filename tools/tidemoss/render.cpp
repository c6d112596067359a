#include "tools/tidemoss/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "tools/tidemoss/dsp.h"
#include "tools/tidemoss/effects.h"
#include "tools/tidemoss/instruments.h"

namespace tidemoss {

namespace {

constexpr int64_t sliceFrames = 4 * synthRate;

// How far the kick pushes the ducked tracks down at each frame, 0..1: a fast dip at each kick
// that recovers over about a tenth of a second.
std::vector<float> kickDucking(const Score& score, size_t frames) {
    std::vector<float> duck(frames, 0.0f);
    const int64_t dip = int64_t(0.006 * synthRate), span = int64_t(0.45 * synthRate);
    const float recover = decayPerSample(0.09);
    for (double beat : score.kickBeats) {
        int64_t start = beatFrame(beat);
        float v = 1.0f;
        for (int64_t i = 0; i < span && start + i < int64_t(frames); ++i) {
            float x = i < dip ? float(i) / float(dip) : (v *= recover);
            float& d = duck[size_t(start + i)];
            d = std::max(d, x);
        }
    }
    return duck;
}

struct Buses {
    Stereo dry, reverb, echo;
};

// Renders frames [start, start + frames) of every track and adds them, in track order, to the
// three buses.
void renderSlice(const Score& score, const RenderOptions& options, const std::vector<float>& duck, int64_t start,
                 int64_t frames, Buses& buses) {
    Stereo trackBuffer = makeStereo(size_t(frames));
    trackBuffer.origin = start;
    for (const Track& track : score.tracks) {
        if (!options.solo.empty() && std::find(options.solo.begin(), options.solo.end(), track.name) == options.solo.end())
            continue;
        std::fill(trackBuffer.left.begin(), trackBuffer.left.end(), 0.0f);
        std::fill(trackBuffer.right.begin(), trackBuffer.right.end(), 0.0f);
        for (size_t k = 0; k < track.notes.size(); ++k) renderNote(track, track.notes[k], uint32_t(k), trackBuffer);
        const float base = dbGain(track.gainDb);
        float gain = base;
        for (int64_t i = 0; i < frames; ++i) {
            int64_t frame = start + i;
            if ((i & 63) == 0) {
                double beat = secondsBeat(double(frame) / synthRate);
                gain = base * curveAt(track.level, beat, 1.0f);
            }
            float g = gain * (1.0f - track.duck * duck[size_t(frame)]);
            float l = trackBuffer.left[size_t(i)] * g, r = trackBuffer.right[size_t(i)] * g;
            size_t at = size_t(frame);
            buses.dry.left[at] += l;
            buses.dry.right[at] += r;
            buses.reverb.left[at] += l * track.reverbSend;
            buses.reverb.right[at] += r * track.reverbSend;
            buses.echo.left[at] += l * track.delaySend;
            buses.echo.right[at] += r * track.delaySend;
        }
    }
}

// Within the swells: where in the current swell `beat` lies, 0..1. False outside them.
bool swellPhase(const LevelSwells& s, double beat, double& phase) {
    if (beat < s.startBeat || beat >= s.endBeat) return false;
    double begin = s.startBeat + std::floor((beat - s.startBeat) / s.swellBeats) * s.swellBeats;
    double length = std::min(s.swellBeats, s.endBeat - begin);
    phase = (beat - begin) / length;
    return true;
}

// The shape of a swell, 0..1: a rise linear in level (the demo's bands are linear), a short
// hold at the top so the top band is held too, and a quick fall back (60 ms on a two-bar
// swell) rather than a cut, which would click.
float swellShape(double phase) {
    if (phase < 0.88) return float(phase / 0.88);
    if (phase < 0.985) return 1.0f;
    return float((1.0 - phase) / 0.015);
}

}  // namespace

std::vector<int16_t> renderScore(const Score& score, const RenderOptions& options) {
    double seconds = options.untilSeconds >= 0 ? std::min(options.untilSeconds, score.lengthSeconds) : score.lengthSeconds;
    const size_t frames = size_t(std::llround(seconds * synthRate));
    std::vector<float> duck = kickDucking(score, frames);

    Buses buses{makeStereo(frames), makeStereo(frames), makeStereo(frames)};
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const int64_t slices = (int64_t(frames) + sliceFrames - 1) / sliceFrames;
    std::atomic<int64_t> nextSlice{0};
    auto worker = [&] {
        for (int64_t s; (s = nextSlice.fetch_add(1)) < slices;) {
            int64_t start = s * sliceFrames;
            renderSlice(score, options, duck, start, std::min(sliceFrames, int64_t(frames) - start), buses);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    // Echo of a dotted eighth; its repeats feed the reverb a little, so they sit in the room.
    Stereo echo = applyEcho(buses.echo, EchoSettings{size_t(beatFrame(0.75)), 0.42f, 3800.0f});
    for (size_t i = 0; i < frames; ++i) {
        buses.reverb.left[i] += echo.left[i] * 0.3f;
        buses.reverb.right[i] += echo.right[i] * 0.3f;
    }
    Stereo room = applyReverb(buses.reverb, ReverbSettings{0.78f, 0.45f, 0.9f, size_t(0.025 * synthRate)});

    // Master: sum, remove the inaudible lows, then shape the swells.
    Stereo master = makeStereo(frames);
    const float masterGain = dbGain(score.masterGainDb);
    Svf lowCutL, lowCutR;
    tuneSvf(lowCutL, 24.0, 0.7);
    tuneSvf(lowCutR, 24.0, 0.7);
    // The tone of the whole mix: a little less of the lowest octave, a broad lift around 2.5 kHz
    // where a party's loudspeakers carry the lead and the snare, and a shelf of air above 7 kHz.
    Svf lowL, lowR, presenceL, presenceR, airL, airR;
    for (Svf* f : {&lowL, &lowR}) tuneSvf(*f, 120.0, 0.7);
    for (Svf* f : {&presenceL, &presenceR}) tuneSvf(*f, 2500.0, 0.55);
    for (Svf* f : {&airL, &airR}) tuneSvf(*f, 7000.0, 0.7);
    auto shape = [&](Svf& low, Svf& presence, Svf& air, float x) {
        runSvf(low, x);
        runSvf(presence, x);
        runSvf(air, x);
        return x - score.lowCut * low.low + score.presenceLift * presence.k * presence.band + score.airLift * air.high;
    };
    std::vector<float> ceiling(frames, score.ceiling);
    Svf swellL, swellR;
    const LevelSwells& sw = score.swells;
    for (size_t i = 0; i < frames; ++i) {
        float l = (buses.dry.left[i] + echo.left[i] + room.left[i]) * masterGain;
        float r = (buses.dry.right[i] + echo.right[i] + room.right[i]) * masterGain;
        runSvf(lowCutL, l);
        runSvf(lowCutR, r);
        l = shape(lowL, presenceL, airL, lowCutL.high);
        r = shape(lowR, presenceR, airR, lowCutR.high);
        double beat = secondsBeat(double(i) / synthRate);
        double phase;
        if (swellPhase(sw, beat, phase)) {
            // The tide: each swell opens a low-pass from muffled to bright while the limiter's
            // ceiling climbs from the low to the high peak level. The signal is driven above
            // the ceiling so the limiter, not the arrangement, sets the 20 ms peak level.
            float rise = swellShape(phase);
            if ((i & 15) == 0) {
                double hz = 380.0 * std::pow(16000.0 / 380.0, std::pow(double(rise), 0.7));
                tuneSvf(swellL, hz, 0.9);
                tuneSvf(swellR, hz, 0.9);
            }
            runSvf(swellL, l);
            runSvf(swellR, r);
            float peak = sw.lowPeak + (sw.highPeak - sw.lowPeak) * rise;
            float drive = peak / sw.highPeak * dbGain(sw.driveDb);
            l = swellL.low * drive;
            r = swellR.low * drive;
            ceiling[i] = peak;
        } else {
            // Width: the difference of the channels, which the panning and the echoes make, is
            // raised against their sum, so the mix stands wide on two loudspeakers and still sums
            // to mono. Not in the swells: driven into the limiter at the top band's level, a wide
            // signal's peaks would come back from the MP3 encoder above the ceiling.
            float mid = 0.5f * (l + r), side = 0.5f * (l - r) * score.width;
            l = mid + side;
            r = mid - side;
        }
        master.left[i] = l;
        master.right[i] = r;
    }
    buses = Buses{};

    std::thread right([&] { limitChannel(master.right, ceiling, 0.06); });
    limitChannel(master.left, ceiling, 0.06);
    right.join();

    // Fade to silence from fadeStart to fadeEnd (a raised cosine, so it starts without a kink);
    // after fadeEnd the piece is silent to its end.
    const size_t fadeStart = size_t(score.fadeStartSeconds * synthRate);
    const size_t end = size_t(std::llround(score.fadeEndSeconds * synthRate));
    std::vector<int16_t> pcm(frames * 2);
    Rng dither{0x7A1D3055u};
    for (size_t i = 0; i < frames; ++i) {
        float fade = 1.0f;
        if (i >= fadeStart) {
            double x = double(i - fadeStart) / double(std::max<size_t>(1, end - fadeStart));
            fade = float(0.5 + 0.5 * std::cos(3.141592653589793 * std::min(1.0, x)));
        }
        float values[2] = {master.left[i] * fade, master.right[i] * fade};
        for (int c = 0; c < 2; ++c) {
            // Triangular dither of one step keeps the quiet tail free of quantisation buzz.
            float d = (randomFloat(dither) + randomFloat(dither)) * 0.5f;
            float v = std::round(values[c] * 32767.0f + d);
            pcm[2 * i + size_t(c)] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
        }
    }
    return pcm;
}

}  // namespace tidemoss
