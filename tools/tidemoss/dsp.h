// Building blocks of the tidemoss synthesiser: noise, band-limited oscillators, filters and
// envelopes. Everything runs at 44 100 Hz on floats; state lives in small records that the
// instruments keep per voice. Nothing here reads the clock or the machine: the same calls give
// the same samples everywhere.
#pragma once

#include <cmath>
#include <cstdint>

namespace tidemoss {

constexpr int synthRate = 44100;
constexpr double twoPi = 6.283185307179586;

// Equal temperament, A4 = MIDI 69 = 440 Hz.
inline double midiHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }
inline float dbGain(float db) { return std::pow(10.0f, db / 20.0f); }

// xorshift32: a fixed seed gives a fixed stream of noise.
struct Rng {
    uint32_t state;
};

inline uint32_t nextRandom(Rng& rng) {
    uint32_t x = rng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng.state = x;
    return x;
}

// Uniform in [-1, 1).
inline float randomFloat(Rng& rng) { return float(int32_t(nextRandom(rng))) * (1.0f / 2147483648.0f); }

// Uniform in [0, 1).
inline double randomUnit(Rng& rng) { return double(nextRandom(rng)) * (1.0 / 4294967296.0); }

// Seeds derived from a note's identity, so that a voice's noise does not depend on what the
// other voices drew before it.
inline Rng seededRng(uint32_t a, uint32_t b = 0) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return Rng{h ? h : 0x1234567u};
}

// PolyBLEP correction for a unit step at phase 0; t is the phase in [0, 1), dt the increment.
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        double x = t / dt;
        return float(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        double x = (t - 1.0) / dt;
        return float(x * x + x + x + 1.0);
    }
    return 0.0f;
}

// Band-limited sawtooth, -1..1; advances the phase by increment (cycles per sample).
inline float sawStep(double& phase, double increment) {
    double t = phase;
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
    return float(2.0 * t - 1.0) - polyBlep(t, increment);
}

// Band-limited square (50 % duty), -1..1.
inline float squareStep(double& phase, double increment) {
    double t = phase;
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
    float v = t < 0.5 ? 1.0f : -1.0f;
    v += polyBlep(t, increment);
    double t2 = t + 0.5;
    if (t2 >= 1.0) t2 -= 1.0;
    v -= polyBlep(t2, increment);
    return v;
}

inline float sineStep(double& phase, double increment) {
    double t = phase;
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
    return float(std::sin(twoPi * t));
}

// State-variable filter in the trapezoidal (TPT) form: stable while its cutoff moves every
// few samples, which the filter sweeps rely on.
struct Svf {
    float a1 = 0, a2 = 0, a3 = 0, k = 1;
    float ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;
};

inline void tuneSvf(Svf& f, double hz, double q) {
    if (hz > synthRate * 0.45) hz = synthRate * 0.45;
    if (hz < 10.0) hz = 10.0;
    double g = std::tan(3.141592653589793 * hz / synthRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    f.k = float(k);
    f.a1 = float(a1);
    f.a2 = float(g * a1);
    f.a3 = float(g * g * a1);
}

inline void runSvf(Svf& f, float in) {
    float v3 = in - f.ic2;
    float v1 = f.a1 * f.ic1 + f.a2 * v3;
    float v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
    f.ic1 = 2.0f * v1 - f.ic1;
    f.ic2 = 2.0f * v2 - f.ic2;
    f.low = v2;
    f.band = v1;
    f.high = in - f.k * v1 - v2;
}

// One-pole low-pass, for damping in feedback loops and smoothing control signals.
struct OnePole {
    float coefficient = 0;
    float state = 0;
};

inline void tuneOnePole(OnePole& f, double hz) { f.coefficient = float(1.0 - std::exp(-twoPi * hz / synthRate)); }
inline float runOnePole(OnePole& f, float in) {
    f.state += f.coefficient * (in - f.state);
    return f.state;
}

// Attack-decay-sustain-release amplitude: linear attack, exponential decay and release, given
// as time constants in seconds. Stepped once per sample, so that no voice calls exp per sample.
struct Adsr {
    float attack, decay, sustain, release;
};

struct Envelope {
    float level = 0;
    float attackStep = 1;
    float decayFactor = 0;
    float releaseFactor = 0;
    float sustain = 1;
    bool decaying = false;
};

inline Envelope startEnvelope(const Adsr& shape) {
    Envelope e;
    e.attackStep = shape.attack > 0 ? float(1.0 / (shape.attack * synthRate)) : 1.0f;
    e.decayFactor = float(std::exp(-1.0 / (shape.decay * synthRate)));
    e.releaseFactor = float(std::exp(-1.0 / (shape.release * synthRate)));
    e.sustain = shape.sustain;
    return e;
}

// One sample; `held` is false from the note's release on.
inline float stepEnvelope(Envelope& e, bool held) {
    if (!held) {
        e.level *= e.releaseFactor;
    } else if (!e.decaying) {
        e.level += e.attackStep;
        if (e.level >= 1.0f) {
            e.level = 1.0f;
            e.decaying = true;
        }
    } else {
        e.level = e.sustain + (e.level - e.sustain) * e.decayFactor;
    }
    return e.level;
}

// Factor that makes a value fall to 1/e in `seconds` when applied once per sample.
inline float decayPerSample(double seconds) { return float(std::exp(-1.0 / (seconds * synthRate))); }

// Equal-power pan, pan -1 (left) .. 1 (right); the centre gives unity on both sides.
inline void panGains(float pan, float& left, float& right) {
    double angle = (pan + 1.0) * 0.7853981633974483;
    left = float(std::cos(angle) * 1.4142135623730951);
    right = float(std::sin(angle) * 1.4142135623730951);
}

// Soft saturation that keeps unity slope at zero.
inline float softClip(float x) { return std::tanh(x); }

}  // namespace tidemoss
