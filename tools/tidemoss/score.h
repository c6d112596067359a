// The piece as data: tracks of notes on a beat grid, with per-track mix settings and automation
// curves. composeTidemoss() writes the whole piece; the renderer turns it into samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tidemoss {

constexpr double tempoBpm = 120.0;
constexpr double secondsPerBeat = 60.0 / tempoBpm;

// Piecewise-linear value over the piece: (beat, value) points in increasing beat order. Before
// the first point and after the last the end values hold; an empty curve is `fallback`.
struct Curve {
    std::vector<std::pair<double, float>> points;
};

float curveAt(const Curve& curve, double beat, float fallback = 1.0f);
void addPoint(Curve& curve, double beat, float value);

enum class Instrument {
    kick,    // variant 0: club kick, 1: soft low thump
    snare,   // variant 0: snare, 1: rim click, 2: light roll stroke
    clap,
    hat,     // variant 0: closed, 1: open
    shaker,
    cymbal,  // variant 0: crash, 1: ride bell
    tom,
    riser,   // variant 0: noise sweep up, 1: noise sweep down
    bass,    // variant 0: filtered saw, 1: round sub
    pad,
    arp,
    lead,
    piano,
    bell,
    wash,
};

struct Note {
    double beat;      // start, beats from the top of the piece
    double length;    // beats
    float pitch;      // MIDI note number (drums: tuning where it applies)
    float velocity;   // 0..1
    float pan;        // -1 left .. 1 right
    int variant;      // see Instrument
};

struct Track {
    const char* name;
    Instrument instrument;
    std::vector<Note> notes;
    float gainDb = 0;
    Curve level;       // linear gain over the piece (empty: 1)
    Curve cutoff;      // filter cutoff in Hz for the instruments that filter (empty: their own)
    float reverbSend = 0;
    float delaySend = 0;
    float duck = 0;    // how deep the kick pushes this track down, 0..1
};

// One stretch of the output whose level the demo reads: between `startBeat` and `endBeat` the
// master is shaped into swells of `swellBeats` each, whose 20 ms peak level climbs from
// `lowPeak` to `highPeak` (fractions of full scale).
struct LevelSwells {
    double startBeat = 0, endBeat = 0, swellBeats = 8;
    float lowPeak = 0.1f, highPeak = 0.85f;
    float driveDb = 6;  // how far the music is pushed over the ceiling, so the limiter sets the level
};

struct Score {
    std::vector<Track> tracks;
    std::vector<double> kickBeats;  // where the kick falls, for the ducking of other tracks
    double lengthSeconds = 0;
    double fadeStartSeconds = 0;    // fade to silence from here to fadeEndSeconds
    double fadeEndSeconds = 0;      // silent from here to the end
    float masterGainDb = 0;
    float ceiling = 0.87f;          // true-peak ceiling of the limiter, fraction of full scale
    // The master's tone and width: share of the band under 120 Hz taken out, gain added around
    // 2.5 kHz and above 7 kHz (1 doubles the band), and the side signal's gain against the mid's.
    float lowCut = 0, presenceLift = 0, airLift = 0;
    float width = 1;
    LevelSwells swells;
};

Score composeTidemoss();

// The tempo bends a little inside each section (117.9 to 122.5 BPM) so that every section starts on
// the demo's part change itself, not on the nearest beat of a fixed grid: the impact of a section's
// first beat lands in the frame where the picture changes. Beyond the last section it holds 120.
double beatSeconds(double beat);
double secondsBeat(double seconds);
inline int64_t beatFrame(double beat) { return int64_t(beatSeconds(beat) * 44100.0 + 0.5); }

}  // namespace tidemoss
