/*
 * Synthesises single notes and adds them into a stereo buffer that may cover just a part of the
 * song. renderNote picks a voice by the track's instrument; the voice places the note with spanOf,
 * sets up its oscillators, filters and decays, and then produces one frame at a time, which put
 * mixes in. The random generators are seeded from the note's index and a constant that differs for
 * each use, not from the buffer, and every voice computes from its note's first frame even when
 * the buffer begins later. Voices keep no state between calls: all of it lives in locals, and out
 * is the one thing they change.
 */
#include "tools/tidemoss/instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/tidemoss/dsp.h"

namespace tidemoss {

// Both channels must have the same length, because spanOf takes its bounds from the left one alone
// and put writes to both at the same index. The origin is not assigned here, although spanOf
// depends on it.
Stereo makeStereo(size_t frames) {
    Stereo s;
    s.left.assign(frames, 0.0f);
    s.right.assign(frames, 0.0f);
    return s;
}

namespace {

// The part of [start, start + frames) that lies inside the buffer, as a loop over i from
// `first` to `last` (exclusive) with the output frame start + i. `frames` is the note's whole
// length; its last few milliseconds are faded so that cutting a tail never clicks.
struct Span {
    // start is relative to the buffer and is negative when the note began before it. first equals
    // last when nothing of the note falls inside, which is what the voices test before doing any
    // work.
    int64_t start, first, last, frames;
};

// Counted in frames. A note shorter than this is already being faded at its first frame: one of
// 256 frames in total starts at half level.
constexpr int64_t tailFade = 512;

// Takes start as a song position and turns it into a buffer position. For example, a 1000-frame
// note that starts 300 frames before a 500-frame buffer gives first = 300 and last = min(1000, 500
// + 300) = 800, which fills buffer frames 0 to 499.
Span spanOf(const Stereo& out, int64_t start, int64_t frames) {
    start -= out.origin;
    int64_t size = int64_t(out.left.size());
    int64_t first = start < 0 ? -start : 0;
    int64_t last = std::min(frames, size - start);
    // The max covers notes wholly outside the buffer. One that starts past the end has a negative
    // last, and one that ended earlier has last below first; both become an empty range.
    return Span{start, first, std::max(first, last), frames};
}

// Adds to what the buffer holds, so notes and voices can overlap in any order. The index i must
// lie in [first, last) of the span, since there is no bounds check here.
inline void put(Stereo& out, const Span& s, int64_t i, float left, float right) {
    int64_t remaining = s.frames - i;
    if (remaining < tailFade) {
        // Falls in a straight line over the last 512 frames: 0.5 with 256 frames left and 1/512 on
        // the final frame. It counts from the note's own end, not the buffer's, so a note cut by
        // the buffer's edge is not faded there.
        float fade = float(remaining) / float(tailFade);
        left *= fade;
        right *= fade;
    }
    out.left[size_t(s.start + i)] += left;
    out.right[size_t(s.start + i)] += right;
}

// Drops the fraction of a frame.
int64_t seconds(double s) { return int64_t(s * synthRate); }

// Subtracts two song positions instead of converting the length alone, so the key is released
// exactly on the frame that beatFrame gives for the note's end.
int64_t heldFrames(const Note& n) { return beatFrame(n.beat + n.length) - beatFrame(n.beat); }

// ---- drums -----------------------------------------------------------------------------------

void renderKick(const Note& n, uint32_t index, Stereo& out) {
    // Variant 1 starts lower, is driven less and has no click; any other value gives the harder
    // kick.
    bool thump = n.variant == 1;
    double startHz = thump ? 115.0 : 165.0;
    double endHz = thump ? 43.0 : 47.0;
    float pitchDecay = decayPerSample(thump ? 0.05 : 0.03);
    float bodyDecay = decayPerSample(thump ? 0.16 : 0.19);
    float clickDecay = decayPerSample(0.0025);
    int64_t hold = seconds(thump ? 0.02 : 0.03);
    Span s = spanOf(out, beatFrame(n.beat), seconds(0.7));
    if (s.first >= s.last) return;
    Rng rng = seededRng(index, 101);
    Svf click;
    tuneSvf(click, 2500.0, 0.7);
    double phase = 0;
    float pitch = 1, body = 1, clickLevel = thump ? 0.0f : 0.45f;
    const float drive = thump ? 1.1f : 1.7f;
    // Dividing by tanh(drive) evens out the level between the two drive settings. At velocity 1
    // the factor is about 1.07 for a drive of 1.7 and 1.25 for 1.1.
    const float norm = n.velocity / std::tanh(drive);
    // Counts from 0 and not from s.first, because phase, envelopes, filter and noise all depend on
    // the frames before. Starting at s.first would replay the note's beginning in the middle of
    // it, and notes that cross two buffers would not join up. The other voices do the same.
    for (int64_t i = 0; i < s.last; ++i) {
        // The pitch factor shrinks from 1 towards 0, so the frequency starts at startHz and
        // settles at endHz: 165 Hz down to 47 Hz for the default variant.
        double hz = endHz + (startHz - endHz) * pitch;
        pitch *= pitchDecay;
        float tone = sineStep(phase, hz / synthRate);
        // The body stays at full level until hold has passed and only then starts to decay, which
        // gives the drum its weight.
        if (i > hold) body *= bodyDecay;
        float attack = i < 40 ? float(i) / 40.0f : 1.0f;
        runSvf(click, randomFloat(rng));
        float x = tone * body * attack + click.high * clickLevel;
        clickLevel *= clickDecay;
        if (i >= s.first) {
            // Velocity is applied after the clipping, through norm, so a soft hit is quieter but
            // has the same distortion as a loud one.
            float v = softClip(drive * x) * norm;
            put(out, s, i, v, v);
        }
    }
}

void renderSnare(const Note& n, uint32_t index, Stereo& out) {
    // A roll differs from the plain snare only in its shorter noise decay; a rim shot changes the
    // tones, filters and total length as well.
    bool rim = n.variant == 1;
    bool roll = n.variant == 2;
    double hz1 = rim ? 820.0 : 190.0, hz2 = rim ? 1650.0 : 340.0;
    float decay1 = decayPerSample(rim ? 0.012 : 0.055);
    float decay2 = decayPerSample(rim ? 0.008 : 0.03);
    float noiseDecay = decayPerSample(rim ? 0.01 : roll ? 0.055 : 0.13);
    float pitchDecay = decayPerSample(0.012);
    Span s = spanOf(out, beatFrame(n.beat), seconds(rim ? 0.12 : 0.55));
    if (s.first >= s.last) return;
    // One shared generator and one for each side. The 0.8 to 0.2 mix below keeps the noise mostly
    // centred with a little width.
    Rng common = seededRng(index, 201), left = seededRng(index, 202), right = seededRng(index, 203);
    Svf hpL, hpR, bodyL, bodyR;
    tuneSvf(hpL, 1600.0, 0.7);
    tuneSvf(hpR, 1600.0, 0.7);
    tuneSvf(bodyL, rim ? 3000.0 : 5200.0, 0.9);
    tuneSvf(bodyR, rim ? 3000.0 : 5200.0, 0.9);
    double p1 = 0, p2 = 0.25;
    float e1 = rim ? 0.5f : 0.55f, e2 = 0.3f, noise = rim ? 0.3f : 0.75f, pitch = 1;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        // Both tones start 30 % sharp and fall to their nominal pitch: the 190 Hz one begins at
        // 247 Hz.
        float bend = 1.0f + 0.3f * pitch;
        pitch *= pitchDecay;
        float tone = sineStep(p1, hz1 * bend / synthRate) * e1 + sineStep(p2, hz2 * bend / synthRate) * e2;
        e1 *= decay1;
        e2 *= decay2;
        float c = randomFloat(common);
        runSvf(hpL, 0.8f * c + 0.2f * randomFloat(left));
        runSvf(hpR, 0.8f * c + 0.2f * randomFloat(right));
        runSvf(bodyL, hpL.high);
        runSvf(bodyR, hpR.high);
        float nl = (hpL.high * 0.6f + bodyL.band * 0.8f) * noise;
        float nr = (hpR.high * 0.6f + bodyR.band * 0.8f) * noise;
        noise *= noiseDecay;
        // Ramps up from 0 over 20 frames, since the second tone starts a quarter of a cycle in and
        // would otherwise begin with a jump.
        float attack = i < 20 ? float(i) / 20.0f : 1.0f;
        if (i >= s.first) put(out, s, i, (tone + nl) * attack * n.velocity * pl, (tone + nr) * attack * n.velocity * pr);
    }
}

void renderClap(const Note& n, uint32_t index, Stereo& out) {
    Span s = spanOf(out, beatFrame(n.beat), seconds(0.5));
    if (s.first >= s.last) return;
    Rng left = seededRng(index, 301), right = seededRng(index, 302);
    Svf bl, br, hl, hr;
    // The two sides have different centre frequencies as well as separate noise, which makes the
    // clap wide. The note's pan is not read here.
    tuneSvf(bl, 1150.0, 1.6);
    tuneSvf(br, 1250.0, 1.6);
    tuneSvf(hl, 900.0, 0.7);
    tuneSvf(hr, 900.0, 0.7);
    const int64_t burstStart[3] = {0, seconds(0.011), seconds(0.023)};
    const int64_t tailStart = seconds(0.03);
    float burstDecay = decayPerSample(0.006);
    float tailDecay = decayPerSample(0.11);
    float burst = 0, tail = 0;
    for (int64_t i = 0; i < s.last; ++i) {
        // Three quick bursts imitate several hands. Each one sets the envelope back to 1 instead
        // of adding to it, so the peaks are equally high.
        if (i == burstStart[0] || i == burstStart[1] || i == burstStart[2]) burst = 1.0f;
        // The tail is 0 until this frame, and multiplying by its decay keeps it there; it then
        // overlaps what is left of the third burst.
        if (i == tailStart) tail = 0.7f;
        float env = burst + tail;
        burst *= burstDecay;
        tail *= tailDecay;
        runSvf(bl, randomFloat(left));
        runSvf(br, randomFloat(right));
        runSvf(hl, bl.band);
        runSvf(hr, br.band);
        if (i >= s.first) put(out, s, i, hl.high * env * n.velocity * 1.8f, hr.high * env * n.velocity * 1.8f);
    }
}

// Six detuned square waves: the metallic source of hats and cymbals.
struct Metal {
    // Phases are in cycles, from 0 to 1. They are spread out so that the six waves do not all
    // start together. The increments have no initial value, so a Metal has to come from makeMetal.
    double phase[6] = {0.1, 0.3, 0.5, 0.7, 0.2, 0.9};
    double increment[6];
};

// The ratio moves all six waves together and so keeps the spacing that makes them sound metallic.
// At 1.7 the lowest runs at about 349 Hz.
Metal makeMetal(double ratio) {
    static const double hz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Metal m;
    for (int k = 0; k < 6; ++k) m.increment[k] = hz[k] * ratio / synthRate;
    return m;
}

inline float stepMetal(Metal& m) {
    float v = 0;
    for (int k = 0; k < 6; ++k) v += squareStep(m.phase[k], m.increment[k]);
    return v * (1.0f / 6.0f);
}

void renderHat(const Note& n, uint32_t index, Stereo& out) {
    bool open = n.variant == 1;
    Span s = spanOf(out, beatFrame(n.beat), seconds(open ? 0.9 : 0.2));
    if (s.first >= s.last) return;
    Metal metal = makeMetal(1.7);
    Rng rng = seededRng(index, 401);
    Svf hp1, hp2, band;
    // Two high-passes in series cut the low end more steeply than one would; the band filter then
    // adds a peak on top.
    tuneSvf(hp1, 7200.0, 0.7);
    tuneSvf(hp2, 7200.0, 0.7);
    tuneSvf(band, 10500.0, 1.2);
    float decay = decayPerSample(open ? 0.2 : 0.028);
    float env = 1;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        float src = stepMetal(metal) * 0.7f + randomFloat(rng) * 0.45f;
        runSvf(hp1, src);
        runSvf(hp2, hp1.high);
        runSvf(band, hp2.high);
        float v = (hp2.high * 0.7f + band.band * 0.6f) * env * n.velocity;
        env *= decay;
        float attack = i < 10 ? float(i) / 10.0f : 1.0f;
        if (i >= s.first) put(out, s, i, v * attack * pl, v * attack * pr);
    }
}

void renderShaker(const Note& n, uint32_t index, Stereo& out) {
    Span s = spanOf(out, beatFrame(n.beat), seconds(0.18));
    if (s.first >= s.last) return;
    Rng rng = seededRng(index, 501);
    Svf band;
    tuneSvf(band, 6800.0, 1.1);
    float decay = decayPerSample(0.045);
    int64_t attack = seconds(0.012);
    float env = 0;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        // The envelope rises in a straight line to just below 1, and the decay carries on from
        // that last value, so there is no step between the two parts.
        if (i < attack) env = float(i) / float(attack);
        else env *= decay;
        runSvf(band, randomFloat(rng));
        float v = band.band * env * n.velocity * 1.5f;
        if (i >= s.first) put(out, s, i, v * pl, v * pr);
    }
}

void renderCymbal(const Note& n, uint32_t index, Stereo& out) {
    bool ride = n.variant == 1;
    Span s = spanOf(out, beatFrame(n.beat), seconds(ride ? 2.0 : 5.0));
    if (s.first >= s.last) return;
    // One metal source feeds both sides while the noise is separate for each, so the ringing sits
    // in the centre and the hiss spreads out.
    Metal metal = makeMetal(ride ? 2.9 : 1.37);
    Rng left = seededRng(index, 601), right = seededRng(index, 602);
    Svf hl, hr, hl2, hr2;
    double edge = ride ? 3000.0 : 4200.0;
    tuneSvf(hl, edge, 0.7);
    tuneSvf(hr, edge, 0.7);
    tuneSvf(hl2, edge, 0.7);
    tuneSvf(hr2, edge, 0.7);
    float decay = decayPerSample(ride ? 0.35 : 0.95);
    float fast = decayPerSample(0.06);
    float env = 1, burst = 1;
    for (int64_t i = 0; i < s.last; ++i) {
        float m = stepMetal(metal) * (ride ? 0.8f : 0.45f);
        float noise = ride ? 0.25f : 0.7f;
        runSvf(hl, m + randomFloat(left) * noise);
        runSvf(hr, m + randomFloat(right) * noise);
        runSvf(hl2, hl.high);
        runSvf(hr2, hr.high);
        // The gain starts at 1.6, and the burst part dies away quickly to leave the long decay
        // alone. This makes the strike stand out from the ringing.
        float g = (env + 0.6f * burst) * n.velocity;
        env *= decay;
        burst *= fast;
        float attack = i < 30 ? float(i) / 30.0f : 1.0f;
        if (i >= s.first) put(out, s, i, hl2.high * g * attack, hr2.high * g * attack);
    }
}

void renderTom(const Note& n, uint32_t index, Stereo& out) {
    double hz = midiHz(n.pitch);
    Span s = spanOf(out, beatFrame(n.beat), seconds(0.8));
    if (s.first >= s.last) return;
    Rng rng = seededRng(index, 701);
    Svf band;
    tuneSvf(band, 1800.0, 1.0);
    float pitchDecay = decayPerSample(0.045);
    float bodyDecay = decayPerSample(0.24);
    float noiseDecay = decayPerSample(0.015);
    float pitch = 1, body = 1, noise = 0.35f;
    double phase = 0;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        // Starts at 1.6 times the note's pitch and drops to it, so n.pitch is the frequency the
        // tom settles on.
        float tone = sineStep(phase, hz * (1.0 + 0.6 * pitch) / synthRate);
        pitch *= pitchDecay;
        runSvf(band, randomFloat(rng));
        float v = softClip(1.3f * (tone * body + band.band * noise)) * n.velocity;
        body *= bodyDecay;
        noise *= noiseDecay;
        float attack = i < 30 ? float(i) / 30.0f : 1.0f;
        if (i >= s.first) put(out, s, i, v * attack * pl, v * attack * pr);
    }
}

void renderRiser(const Note& n, uint32_t index, Stereo& out) {
    bool falling = n.variant == 1;
    int64_t length = heldFrames(n);
    int64_t tail = seconds(0.3);
    // The tail lies beyond the note's length, so a rising sweep sounds for up to 0.3 s after the
    // beat it leads to.
    Span s = spanOf(out, beatFrame(n.beat), length + tail);
    if (s.first >= s.last) return;
    Rng left = seededRng(index, 801), right = seededRng(index, 802);
    Svf fl, fr;
    const double low = falling ? 180.0 : 260.0, high = falling ? 7000.0 : 9500.0;
    float tailDecay = decayPerSample(0.08);
    float fade = 1;
    for (int64_t i = 0; i < s.last; ++i) {
        double x = std::min(1.0, double(i) / double(length));
        double sweep = falling ? 1.0 - x : x;
        // Retuning every 16 frames saves the cost of pow and of the filter setup. Frame 0 passes
        // the test, so the filters are tuned before they first run; that holds for the other masks
        // in these voices too.
        if ((i & 15) == 0) {
            // Moves by equal ratios and not by equal steps in hertz, which the ear hears as even.
            // Halfway through, the rising sweep is at the square root of 260 * 9500, about 1570
            // Hz.
            double hz = low * std::pow(high / low, sweep);
            tuneSvf(fl, hz, 2.5);
            tuneSvf(fr, hz * 1.03, 2.5);
        }
        float amp = falling ? float((1.0 - x) * (1.0 - x)) : float(x * x);
        // The rising form reaches full level exactly at length and needs this fade to end
        // smoothly. The falling form has already reached 0 there and stays silent.
        if (i >= length) {
            fade *= tailDecay;
            amp = falling ? 0.0f : fade;
        }
        runSvf(fl, randomFloat(left));
        runSvf(fr, randomFloat(right));
        float g = amp * n.velocity;
        if (i >= s.first) put(out, s, i, fl.band * g, fr.band * g);
    }
}

// ---- tonal instruments -----------------------------------------------------------------------

void renderBass(const Track& track, const Note& n, Stereo& out) {
    bool sub = n.variant == 1;
    double hz = midiHz(n.pitch);
    int64_t held = heldFrames(n);
    Adsr shape = sub ? Adsr{0.015f, 0.6f, 0.8f, 0.12f} : Adsr{0.003f, 0.22f, 0.7f, 0.03f};
    // The extra time has to outlast the envelope's release, or the end of the note would be cut by
    // the short fade in put.
    Span s = spanOf(out, beatFrame(n.beat), held + seconds(sub ? 0.7 : 0.2));
    if (s.first >= s.last) return;
    Envelope env = startEnvelope(shape);
    // Read once, at the note's start, so later movement of the cutoff curve does not affect a bass
    // note that is already sounding.
    float base = curveAt(track.cutoff, n.beat, sub ? 320.0f : 650.0f);
    float filterDecay = decayPerSample(0.09);
    // Harder notes open the filter further. With a base of 650 Hz and velocity 1 the cutoff starts
    // at 2600 Hz and falls back to 650; the sub variant has no sweep.
    float sweep = sub ? 0.0f : 3.0f * n.velocity;
    Svf f1, f2;
    double saw = 0, sine = 0.25;
    for (int64_t i = 0; i < s.last; ++i) {
        if ((i & 7) == 0) {
            double cutoff = base * (1.0 + sweep);
            tuneSvf(f1, cutoff, sub ? 0.7 : 1.05);
            tuneSvf(f2, cutoff, 0.7);
        }
        // Decays on every frame although the filters are retuned on every eighth, so the sweep's
        // speed does not depend on that interval.
        sweep *= filterDecay;
        float a = stepEnvelope(env, i < held);
        float osc = sawStep(saw, hz / synthRate) * (sub ? 0.15f : 0.75f) + sineStep(sine, hz / synthRate) * 0.8f;
        runSvf(f1, osc);
        runSvf(f2, f1.low);
        float v = softClip(1.4f * f2.low * a) * n.velocity;
        if (i >= s.first) put(out, s, i, v, v);
    }
}

void renderPad(const Track& track, const Note& n, uint32_t index, Stereo& out) {
    // Neighbouring detunings are placed on opposite sides, so both channels get flat and sharp
    // voices and the pad stays in tune on each side. At 440 Hz the outer two are about 436.2 and
    // 444.0 Hz.
    static const float cents[7] = {-15, -9.5f, -4, 0, 4.5f, 10, 15.5f};
    static const float pans[7] = {-0.85f, 0.6f, -0.35f, 0.0f, 0.35f, -0.6f, 0.85f};
    double hz = midiHz(n.pitch);
    int64_t held = heldFrames(n);
    Adsr shape{n.variant == 1 ? 1.6f : 0.45f, 1.5f, 0.85f, n.variant == 1 ? 1.6f : 0.9f};
    Span s = spanOf(out, beatFrame(n.beat), held + seconds(shape.release * 5.0));
    if (s.first >= s.last) return;
    Envelope env = startEnvelope(shape);
    Rng rng = seededRng(index, 901);
    double phase[7], increment[7];
    float gl[7], gr[7];
    for (int k = 0; k < 7; ++k) {
        // Random starting phases keep the seven waves from lining up at the attack. The order of
        // the draws matters: adding one before these or before lfoPhase changes how every pad note
        // sounds.
        phase[k] = randomUnit(rng);
        increment[k] = hz * std::exp2(cents[k] / 1200.0) / synthRate;
        panGains(pans[k], gl[k], gr[k]);
    }
    Svf fl, fr;
    double lfoPhase = randomUnit(rng);
    const double lfoIncrement = 0.17 / synthRate;
    for (int64_t i = 0; i < s.last; ++i) {
        if ((i & 31) == 0) {
            // Unlike the bass, arp and lead, the pad follows the cutoff curve while it sounds,
            // release included. The position goes through seconds because i counts time and the
            // curve is read by beat.
            double beat = secondsBeat(beatSeconds(n.beat) + double(i) / synthRate);
            double lfo = std::sin(twoPi * lfoPhase);
            // The slow wave moves the cutoff by 18 % either way: 2400 Hz swings between 1968 and
            // 2832.
            double cutoff = curveAt(track.cutoff, beat, 2400.0f) * (1.0 + 0.18 * lfo);
            tuneSvf(fl, cutoff, 0.85);
            tuneSvf(fr, cutoff * 1.02, 0.85);
        }
        lfoPhase += lfoIncrement;
        float a = stepEnvelope(env, i < held);
        float l = 0, r = 0;
        for (int k = 0; k < 7; ++k) {
            float v = sawStep(phase[k], increment[k]);
            l += v * gl[k];
            r += v * gr[k];
        }
        runSvf(fl, l);
        runSvf(fr, r);
        float g = a * n.velocity * 0.2f;
        if (i >= s.first) put(out, s, i, fl.low * g, fr.low * g);
    }
}

void renderArp(const Track& track, const Note& n, Stereo& out) {
    double hz = midiHz(n.pitch);
    int64_t held = heldFrames(n);
    Adsr shape{0.002f, 0.16f, 0.22f, 0.09f};
    Span s = spanOf(out, beatFrame(n.beat), held + seconds(0.5));
    if (s.first >= s.last) return;
    Envelope env = startEnvelope(shape);
    float base = curveAt(track.cutoff, n.beat, 1800.0f);
    // Opens the filter to five times the base at the start, for example 9000 Hz for 1800, which
    // gives each note its pluck. Velocity has no part in it here.
    float sweep = 4.0f;
    float filterDecay = decayPerSample(0.07);
    Svf f;
    double saw = 0, square = 0.5, detuned = 0.3;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        if ((i & 7) == 0) tuneSvf(f, base * (1.0 + sweep), 1.5);
        sweep *= filterDecay;
        float a = stepEnvelope(env, i < held);
        float osc = sawStep(saw, hz / synthRate) * 0.45f + squareStep(square, hz / synthRate) * 0.35f +
                    sawStep(detuned, hz * 1.004 / synthRate) * 0.3f;
        runSvf(f, osc);
        float v = f.low * a * n.velocity;
        if (i >= s.first) put(out, s, i, v * pl, v * pr);
    }
}

void renderLead(const Track& track, const Note& n, Stereo& out) {
    double hz = midiHz(n.pitch);
    int64_t held = heldFrames(n);
    Adsr shape{0.012f, 0.45f, 0.72f, 0.16f};
    Span s = spanOf(out, beatFrame(n.beat), held + seconds(0.9));
    if (s.first >= s.last) return;
    Envelope env = startEnvelope(shape);
    float base = curveAt(track.cutoff, n.beat, 3200.0f);
    float sweep = 1.2f;
    float filterDecay = decayPerSample(0.16);
    Svf fl, fr;
    double p1 = 0, p2 = 0.37, p3 = 0.71, vib = 0;
    const int64_t vibDelay = seconds(0.22), vibRamp = seconds(0.35);
    float l1, r1, l2, r2;
    // The two detuned saws sit on either side of the note's pan, while the square an octave below
    // goes equally to both channels.
    panGains(n.pan - 0.3f, l1, r1);
    panGains(n.pan + 0.3f, l2, r2);
    for (int64_t i = 0; i < s.last; ++i) {
        if ((i & 7) == 0) {
            tuneSvf(fl, base * (1.0 + sweep), 1.1);
            tuneSvf(fr, base * (1.0 + sweep), 1.1);
        }
        sweep *= filterDecay;
        // Depth is in semitones. It is 0 for the first 0.22 s and reaches 0.16 at 0.57 s, so short
        // notes stay steady and long ones gain vibrato. At full depth a 440 Hz note peaks near
        // 444.1 Hz.
        double depth = i < vibDelay ? 0.0 : std::min(1.0, double(i - vibDelay) / double(vibRamp)) * 0.16;
        // The vibrato phase advances even while the depth is 0. Bending by a power of two gives
        // the same musical interval at every pitch.
        double bend = std::exp2(depth * sineStep(vib, 5.3 / synthRate) / 12.0);
        double f = hz * bend / synthRate;
        float a = stepEnvelope(env, i < held);
        float s1 = sawStep(p1, f * 0.996);
        float s2 = sawStep(p2, f * 1.004);
        float low = squareStep(p3, f * 0.5) * 0.3f;
        runSvf(fl, s1 * l1 + s2 * l2 + low);
        runSvf(fr, s1 * r1 + s2 * r2 + low);
        float g = a * n.velocity * 0.45f;
        if (i >= s.first) put(out, s, i, fl.low * g, fr.low * g);
    }
}

// Two-operator FM with a decaying index: a soft electric piano.
void renderPiano(const Note& n, Stereo& out) {
    double hz = midiHz(n.pitch);
    int64_t held = heldFrames(n);
    Span s = spanOf(out, beatFrame(n.beat), held + seconds(1.6));
    if (s.first >= s.last) return;
    float indexDecay = decayPerSample(0.32);
    float bodyDecay = decayPerSample(1.5);
    float shineDecay = decayPerSample(0.25);
    float releaseDecay = decayPerSample(0.22);
    float index = 1, body = 1, shine = 0.18f;
    double carrier = 0, modulator = 0, octave = 0;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        float m = sineStep(modulator, hz / synthRate);
        // The modulation is in radians, and dividing by twoPi turns it into cycles like carrier.
        // It is added to a copy, because adding it to carrier itself would build up and pull the
        // note off pitch. Velocity raises the depth, so harder notes are brighter as well as
        // louder.
        double phase = carrier + (0.35 + 1.9 * index * n.velocity) * m / twoPi;
        carrier += hz / synthRate;
        if (carrier >= 1.0) carrier -= 1.0;
        float c = float(std::sin(twoPi * phase));
        float o = sineStep(octave, 2.0 * hz / synthRate) * shine;
        index *= indexDecay;
        body *= bodyDecay;
        shine *= shineDecay;
        // After release this multiplies on top of the normal body decay, so the note dies faster
        // but without a jump.
        if (i >= held) body *= releaseDecay;
        float attack = i < 60 ? float(i) / 60.0f : 1.0f;
        float v = (c + o) * body * attack * n.velocity * 0.5f;
        if (i >= s.first) put(out, s, i, v * pl, v * pr);
    }
}

// FM with an inharmonic ratio: a glassy bell, short (variant 0) or ringing (variant 1).
void renderBell(const Note& n, Stereo& out) {
    double hz = midiHz(n.pitch);
    bool ringing = n.variant == 1;
    // The length depends on the variant alone; how long the note is held makes no difference to a
    // bell.
    Span s = spanOf(out, beatFrame(n.beat), seconds(ringing ? 5.0 : 1.4));
    if (s.first >= s.last) return;
    float indexDecay = decayPerSample(0.11);
    float bodyDecay = decayPerSample(ringing ? 0.9 : 0.15);
    float partialDecay = decayPerSample(ringing ? 1.6 : 0.16);
    float index = 1, body = 1, partial = 1;
    double carrier = 0, modulator = 0, fifth = 0.5;
    float pl, pr;
    panGains(n.pan, pl, pr);
    for (int64_t i = 0; i < s.last; ++i) {
        // At 3.5 times the carrier, the side tones miss the harmonic series: a 440 Hz note gets
        // one at 1980 Hz, which is 4.5 times its pitch.
        float m = sineStep(modulator, 3.5 * hz / synthRate);
        double phase = carrier + (0.25 + 2.4 * index) * m / twoPi;
        carrier += hz / synthRate;
        if (carrier >= 1.0) carrier -= 1.0;
        float c = float(std::sin(twoPi * phase)) * body;
        // This partial runs at the note's own frequency with its own decay, and in the ringing
        // variant it outlasts the modulated tone.
        float p = sineStep(fifth, hz / synthRate) * partial * 0.35f;
        index *= indexDecay;
        body *= bodyDecay;
        partial *= partialDecay;
        float attack = i < 25 ? float(i) / 25.0f : 1.0f;
        float v = (c + p) * attack * n.velocity * 0.6f;
        if (i >= s.first) put(out, s, i, v * pl, v * pr);
    }
}

// Slowly breathing filtered noise: the tide under the calm passages.
void renderWash(const Track& track, const Note& n, uint32_t index, Stereo& out) {
    int64_t length = heldFrames(n);
    Span s = spanOf(out, beatFrame(n.beat), length);
    if (s.first >= s.last) return;
    Rng left = seededRng(index, 1001), right = seededRng(index, 1002);
    Svf fl, fr;
    const double period = 8.0 * secondsPerBeat * synthRate;  // one wave every two bars
    const int64_t edge = seconds(1.5);
    float base = curveAt(track.cutoff, n.beat, 700.0f);
    for (int64_t i = 0; i < s.last; ++i) {
        // Starts at 0 with the note, so each wash begins at the low point of its wave, wherever it
        // lies in the song.
        double wave = 0.5 - 0.5 * std::cos(twoPi * double(i) / period);
        if ((i & 31) == 0) {
            // The sides differ most in the trough and meet at the crest: with a base of 700 Hz the
            // left goes from 385 to 1015 Hz, the right from 420 to 1015.
            tuneSvf(fl, base * (0.55 + 0.9 * wave), 0.8);
            tuneSvf(fr, base * (0.6 + 0.85 * wave), 0.8);
        }
        // Takes the smallest of full level, the fade-in and the fade-out, so overlapping ramps
        // need no special case. A 2 s note never reaches full level: it peaks at 1 / 1.5, about
        // 0.67.
        float ramp = float(std::min({1.0, double(i) / double(edge), double(length - i) / double(edge)}));
        float g = float(0.25 + 0.75 * wave * wave) * ramp * n.velocity;
        runSvf(fl, randomFloat(left));
        runSvf(fr, randomFloat(right));
        if (i >= s.first) put(out, s, i, fl.low * g, fr.low * g);
    }
}

}  // namespace

// Adds the note to out and keeps what is there. The index goes to the voices that draw random
// numbers, and should stay the same for a note in every buffer it touches, or its noise would
// change at the seam. The switch has no default, so a compiler can warn when an instrument is
// added without a case.
void renderNote(const Track& track, const Note& note, uint32_t index, Stereo& out) {
    switch (track.instrument) {
        case Instrument::kick: renderKick(note, index, out); break;
        case Instrument::snare: renderSnare(note, index, out); break;
        case Instrument::clap: renderClap(note, index, out); break;
        case Instrument::hat: renderHat(note, index, out); break;
        case Instrument::shaker: renderShaker(note, index, out); break;
        case Instrument::cymbal: renderCymbal(note, index, out); break;
        case Instrument::tom: renderTom(note, index, out); break;
        case Instrument::riser: renderRiser(note, index, out); break;
        case Instrument::bass: renderBass(track, note, out); break;
        case Instrument::pad: renderPad(track, note, index, out); break;
        case Instrument::arp: renderArp(track, note, out); break;
        case Instrument::lead: renderLead(track, note, out); break;
        case Instrument::piano: renderPiano(note, out); break;
        case Instrument::bell: renderBell(note, out); break;
        case Instrument::wash: renderWash(track, note, index, out); break;
    }
}

}  // namespace tidemoss
