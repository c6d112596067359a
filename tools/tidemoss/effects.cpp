#include "tools/tidemoss/effects.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "tools/tidemoss/dsp.h"

namespace tidemoss {

Stereo applyEcho(const Stereo& in, const EchoSettings& settings) {
    size_t frames = in.left.size();
    Stereo out = makeStereo(frames);
    std::vector<float> lineL(settings.delayFrames, 0.0f), lineR(settings.delayFrames, 0.0f);
    OnePole dampL, dampR;
    tuneOnePole(dampL, settings.dampingHz);
    tuneOnePole(dampR, settings.dampingHz);
    // A gentle high-pass in the loop too, so that repeats do not pile up in the bass.
    Svf lowCutL, lowCutR;
    tuneSvf(lowCutL, 280.0, 0.7);
    tuneSvf(lowCutR, 280.0, 0.7);
    size_t at = 0;
    for (size_t i = 0; i < frames; ++i) {
        float l = lineL[at], r = lineR[at];
        out.left[i] = l;
        out.right[i] = r;
        runSvf(lowCutL, runOnePole(dampL, l));
        runSvf(lowCutR, runOnePole(dampR, r));
        float input = 0.5f * (in.left[i] + in.right[i]);
        // The dry input enters on the left; each pass crosses to the other side.
        lineL[at] = input + lowCutR.high * settings.feedback;
        lineR[at] = lowCutL.high * settings.feedback;
        if (++at == settings.delayFrames) at = 0;
    }
    return out;
}

namespace {

struct Comb {
    std::vector<float> buffer;
    size_t at = 0;
    float store = 0;
};

struct Allpass {
    std::vector<float> buffer;
    size_t at = 0;
};

inline float runComb(Comb& c, float input, float feedback, float damping) {
    float output = c.buffer[c.at];
    c.store = output * (1.0f - damping) + c.store * damping;
    c.buffer[c.at] = input + c.store * feedback;
    if (++c.at == c.buffer.size()) c.at = 0;
    return output;
}

inline float runAllpass(Allpass& a, float input) {
    float delayed = a.buffer[a.at];
    a.buffer[a.at] = input + delayed * 0.5f;
    if (++a.at == a.buffer.size()) a.at = 0;
    return delayed - input;
}

}  // namespace

Stereo applyReverb(const Stereo& in, const ReverbSettings& settings) {
    // Mutually prime delay lengths (in samples at 44.1 kHz) keep the echo density smooth; the
    // right channel's lines are a little longer, which decorrelates the two sides.
    static const size_t combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t allpassLengths[4] = {556, 441, 341, 225};
    const size_t spread = 23;
    Comb combs[2][8];
    Allpass allpasses[2][4];
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 8; ++k) combs[side][k].buffer.assign(combLengths[k] + side * spread, 0.0f);
        for (int k = 0; k < 4; ++k) allpasses[side][k].buffer.assign(allpassLengths[k] + side * spread, 0.0f);
    }
    const float feedback = settings.roomSize * 0.28f + 0.7f;
    const float damping = settings.damping * 0.4f;
    const float wet1 = 0.5f * (settings.width + 1.0f);
    const float wet2 = 0.5f * (1.0f - settings.width);
    size_t frames = in.left.size();
    Stereo out = makeStereo(frames);
    std::vector<float> preDelay(settings.preDelayFrames + 1, 0.0f);
    size_t at = 0;
    Svf lowCut;
    tuneSvf(lowCut, 220.0, 0.7);
    for (size_t i = 0; i < frames; ++i) {
        runSvf(lowCut, (in.left[i] + in.right[i]) * 0.015f);
        float input = preDelay[at];
        preDelay[at] = lowCut.high;
        if (++at == preDelay.size()) at = 0;
        float sides[2];
        for (int side = 0; side < 2; ++side) {
            float sum = 0;
            for (int k = 0; k < 8; ++k) sum += runComb(combs[side][k], input, feedback, damping);
            for (int k = 0; k < 4; ++k) sum = runAllpass(allpasses[side][k], sum);
            sides[side] = sum;
        }
        out.left[i] = sides[0] * wet1 + sides[1] * wet2;
        out.right[i] = sides[1] * wet1 + sides[0] * wet2;
    }
    return out;
}

namespace {

constexpr int peakTaps = 16;

// Windowed-sinc taps for the points 1/4, 2/4 and 3/4 of the way from x[n] to x[n + 1], taking
// x[n - 7] .. x[n + 8].
struct PeakFilter {
    float taps[3][peakTaps];
};

PeakFilter makePeakFilter() {
    PeakFilter f;
    for (int phase = 0; phase < 3; ++phase) {
        double offset = (phase + 1) * 0.25;
        double sum = 0;
        for (int k = 0; k < peakTaps; ++k) {
            double x = double(k - 7) - offset;  // distance from the interpolated point
            double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(3.141592653589793 * x) / (3.141592653589793 * x);
            double window = 0.5 + 0.5 * std::cos(3.141592653589793 * x / 8.5);
            f.taps[phase][k] = float(sinc * window);
            sum += sinc * window;
        }
        for (int k = 0; k < peakTaps; ++k) f.taps[phase][k] = float(f.taps[phase][k] / sum);
    }
    return f;
}

}  // namespace

std::vector<float> truePeaks(const std::vector<float>& channel) {
    static const PeakFilter filter = makePeakFilter();
    size_t n = channel.size();
    std::vector<float> peaks(n);
    for (size_t i = 0; i < n; ++i) {
        float peak = std::abs(channel[i]);
        if (i >= 7 && i + 8 < n) {
            const float* x = &channel[i - 7];
            for (int phase = 0; phase < 3; ++phase) {
                float v = 0;
                for (int k = 0; k < peakTaps; ++k) v += filter.taps[phase][k] * x[k];
                peak = std::max(peak, std::abs(v));
            }
        }
        peaks[i] = peak;
    }
    return peaks;
}

void limitChannel(std::vector<float>& channel, const std::vector<float>& ceiling, double releaseSeconds) {
    const size_t lookahead = 96;  // about 2 ms: the gain is down before the peak arrives
    size_t n = channel.size();
    std::vector<float> peaks = truePeaks(channel);
    // The gain each sample needs on its own.
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) need[i] = peaks[i] > ceiling[i] ? ceiling[i] / peaks[i] : 1.0f;
    // Minimum over the next `lookahead` samples (monotonic deque), then instant attack and
    // exponential release, then a moving average over `lookahead`: every average covers the
    // sample's own need, so the gain never exceeds it, and it moves without steps.
    std::vector<float> held(n);
    std::deque<size_t> window;
    for (size_t i = n; i-- > 0;) {
        while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
        window.push_back(i);
        while (window.front() >= i + lookahead) window.pop_front();
        held[i] = need[window.front()];
    }
    const float recover = 1.0f - decayPerSample(releaseSeconds);
    float gain = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        gain += (1.0f - gain) * recover;
        gain = std::min(gain, held[i]);
        held[i] = gain;
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= lookahead) sum -= held[i - lookahead];
        size_t count = std::min(i + 1, lookahead);
        channel[i] *= float(sum / double(count));
    }
}

}  // namespace tidemoss
