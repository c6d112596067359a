// tidemoss: D minor, about 120 BPM, 230 seconds. The form follows the demo's parts: each section
// starts exactly on a part change (the tempo bends by up to 2 % per section to get there), and
// bars count from the section's start, so a section that is not a whole number of bars ends on a
// short bar that carries a fill. The piece climbs through part 13 to one last hit at 222.55 s, the
// frame where the closing sunburst first shows, and its ring has faded to silence by 226.1 s,
// before the demo ends at 226.9 s.
#include "tools/tidemoss/score.h"

#include "demo/demo.h"

#include <algorithm>
#include <cmath>

namespace tidemoss {

float curveAt(const Curve& curve, double beat, float fallback) {
    const auto& p = curve.points;
    if (p.empty()) return fallback;
    if (beat <= p.front().first) return p.front().second;
    if (beat >= p.back().first) return p.back().second;
    auto next = std::upper_bound(p.begin(), p.end(), beat,
                                 [](double b, const std::pair<double, float>& q) { return b < q.first; });
    auto prev = next - 1;
    double x = (beat - prev->first) / (next->first - prev->first);
    return float(prev->second + (next->second - prev->second) * x);
}

void addPoint(Curve& curve, double beat, float value) { curve.points.emplace_back(beat, value); }

namespace {

// Section starts in beats and in seconds: section k starts at part k's change of picture and the
// last ends with the demo (226.9 s). Each section starts on the whole beat nearest to its time at
// 120 BPM, so every section holds about its length in beats and the tempo bends by at most 2 %.
constexpr double sectionSecondsAt(int k) { return k == 0 ? 0.0 : demoPartEndTenths[k - 1] / 10.0; }
constexpr double sectionStartAt(int k) { return double(int64_t(sectionSecondsAt(k) * 2.0 + 0.5)); }
constexpr double sectionStart[14] = {
    sectionStartAt(0), sectionStartAt(1), sectionStartAt(2),  sectionStartAt(3),  sectionStartAt(4),
    sectionStartAt(5), sectionStartAt(6), sectionStartAt(7),  sectionStartAt(8),  sectionStartAt(9),
    sectionStartAt(10), sectionStartAt(11), sectionStartAt(12), sectionStartAt(13)};
constexpr double sectionSeconds[14] = {
    sectionSecondsAt(0), sectionSecondsAt(1), sectionSecondsAt(2),  sectionSecondsAt(3),  sectionSecondsAt(4),
    sectionSecondsAt(5), sectionSecondsAt(6), sectionSecondsAt(7),  sectionSecondsAt(8),  sectionSecondsAt(9),
    sectionSecondsAt(10), sectionSecondsAt(11), sectionSecondsAt(12), sectionSecondsAt(13)};
// The harmony and the parts' writing below count in these beats.
static_assert(sectionStart[1] == 42 && sectionStart[7] == 192 && sectionStart[12] == 385 && sectionStart[13] == 454,
              "the score's bars are written for these section starts");
static_assert(demoPartCount == 13, "one section per part");

double sectionBegin(int part) { return sectionStart[part - 1]; }

// The piece: the demo's 226.9 s, the last chord's release, then silence to 230 s, so the track
// outlasts the demo (a shorter one would restart its clock) without sounding after its end.
constexpr double pieceSeconds = 230.0;

}  // namespace

double beatSeconds(double beat) {
    if (beat <= 0) return beat * secondsPerBeat;
    for (int k = 1; k < 14; ++k)
        if (beat < sectionStart[k])
            return sectionSeconds[k - 1] + (beat - sectionStart[k - 1]) * (sectionSeconds[k] - sectionSeconds[k - 1]) /
                                               (sectionStart[k] - sectionStart[k - 1]);
    return sectionSeconds[13] + (beat - sectionStart[13]) * secondsPerBeat;
}

double secondsBeat(double seconds) {
    if (seconds <= 0) return seconds / secondsPerBeat;
    for (int k = 1; k < 14; ++k)
        if (seconds < sectionSeconds[k])
            return sectionStart[k - 1] + (seconds - sectionSeconds[k - 1]) * (sectionStart[k] - sectionStart[k - 1]) /
                                             (sectionSeconds[k] - sectionSeconds[k - 1]);
    return sectionStart[13] + (seconds - sectionSeconds[13]) / secondsPerBeat;
}

namespace {

const double pieceBeats = secondsBeat(pieceSeconds);
// The last hit, 222.55 s: the first frame in which part 13's eye, sinking, sees the rays of the
// sunburst above it. A hit that stands out of the sound before it needs the sound to be there, so
// the groove builds up to it; its ring has a little over three seconds and the fade takes it to
// silence by 226.1 s, so that the demo's last 0.8 s are quiet.
const double finalChordBeat = secondsBeat(222.55);
constexpr double fadeFromSeconds = 224.4, silentFromSeconds = 226.1;
double sectionEnd(int part) { return sectionStart[part]; }

// ---- harmony ---------------------------------------------------------------------------------

struct Chord {
    int bass;        // root in the bass register
    int pad[4];      // pad voicing, close to its neighbours
    int arp[6];      // ascending chord tones for broken chords and arpeggios
};

const Chord Dm{38, {57, 62, 65, 69}, {62, 65, 69, 74, 77, 81}};
const Chord Bb{34, {58, 62, 65, 70}, {58, 62, 65, 70, 74, 77}};
const Chord F{41, {57, 60, 65, 69}, {60, 65, 69, 72, 77, 81}};
const Chord C{36, {55, 60, 64, 67}, {60, 64, 67, 72, 76, 79}};
const Chord Gm{43, {55, 58, 62, 67}, {55, 58, 62, 67, 70, 74}};
const Chord A{45, {57, 61, 64, 69}, {57, 61, 64, 69, 73, 76}};
const Chord A7{45, {55, 61, 64, 67}, {57, 61, 64, 67, 69, 73}};
const Chord Dm9{38, {53, 57, 60, 64}, {62, 65, 69, 72, 76, 81}};
const Chord Bbmaj7{34, {53, 57, 62, 65}, {58, 62, 65, 69, 74, 77}};
const Chord Gm9{43, {53, 58, 62, 69}, {55, 58, 62, 65, 69, 74}};
const Chord Asus4{45, {52, 57, 62, 64}, {57, 62, 64, 69, 74, 76}};

struct Harmony {
    std::vector<std::pair<double, const Chord*>> changes;  // (beat, chord), increasing
};

void chordsEvery(Harmony& h, double from, double beats, std::initializer_list<const Chord*> chords) {
    double at = from;
    for (const Chord* c : chords) {
        h.changes.emplace_back(at, c);
        at += beats;
    }
}

const Chord& chordAt(const Harmony& h, double beat) {
    const Chord* current = h.changes.front().second;
    for (const auto& change : h.changes) {
        if (change.first > beat + 1e-9) break;
        current = change.second;
    }
    return *current;
}

// Where the chord sounding at `beat` ends.
double chordEnd(const Harmony& h, double beat) {
    for (const auto& change : h.changes)
        if (change.first > beat + 1e-9) return change.first;
    return pieceBeats;
}

Harmony tidemossHarmony() {
    Harmony h;
    chordsEvery(h, 0, 8, {&Dm, &Bb, &F, &C, &Dm});
    chordsEvery(h, 40, 2, {&A});
    chordsEvery(h, 42, 4, {&Dm, &Bb, &F, &C, &Dm, &Bb, &A});          // part 2, short last bar
    chordsEvery(h, 67, 4, {&Gm, &Bb, &A});                           // part 3
    chordsEvery(h, 79, 4, {&Dm, &Bb, &F, &C, &Dm, &Bb, &A});          // part 4
    chordsEvery(h, 107, 4, {&Gm, &Bb, &Dm, &A, &Gm, &A});             // part 5 (+1 beat on A)
    chordsEvery(h, 132, 4, {&Bb, &C, &Dm, &F, &C, &A});               // part 6 (last 2 beats)
    chordsEvery(h, 154, 4, {&Dm, &Bb, &F, &C, &Gm, &Bb, &Dm, &A, &Bb, &A});  // part 7
    chordsEvery(h, 192, 8, {&Dm9, &Bbmaj7, &Gm9});                    // part 8
    chordsEvery(h, 216, 4, {&Asus4, &A7});
    chordsEvery(h, 225, 4, {&Dm, &Bb, &F, &C, &Dm, &Bb, &F, &C, &A});  // part 9
    chordsEvery(h, 261, 4, {&Dm, &Bb, &Gm, &A7, &Dm, &Bb, &Gm, &A7, &Bb, &A7});  // part 10
    chordsEvery(h, 300, 8, {&Dm9, &Bbmaj7, &Gm9});                    // part 11
    chordsEvery(h, 324, 4, {&Asus4, &A7, &Dm9, &Bbmaj7, &Gm9, &Asus4, &A7});
    chordsEvery(h, 352, 4, {&Dm, &Bb, &F, &C, &Gm, &Bb, &Dm, &A});    // part 12 (+1 beat on A)
    chordsEvery(h, 385, 4, {&Dm, &Bb, &F, &C, &Dm, &Bb, &F, &C, &Gm, &Bb, &Dm, &A});  // part 13
    chordsEvery(h, 433, 4, {&Gm, &Bb, &A});                            // the climb to the last hit
    h.changes.emplace_back(finalChordBeat, &Dm9);                      // the last chord
    return h;
}

// ---- melodies --------------------------------------------------------------------------------

struct Phrase {
    double at, length;
    int pitch;
};

// The theme over Dm Bb F C, four bars.
const std::vector<Phrase> themeA = {
    {0, 1, 74},  {1, 0.5, 69},  {1.5, 0.5, 74}, {2, 0.5, 76}, {2.5, 1, 77}, {3.5, 0.5, 76},
    {4, 1.5, 74}, {5.5, 0.5, 72}, {6, 1, 74},    {7, 1, 77},
    {8, 1.5, 81}, {9.5, 0.5, 79}, {10, 1, 77},   {11, 1, 72},
    {12, 1, 76}, {13, 0.5, 74}, {13.5, 0.5, 72}, {14, 1, 74}, {15, 1, 76},
};

// Its answer over Gm Bb Dm A.
const std::vector<Phrase> themeB = {
    {0, 1, 74},  {1, 0.5, 70},  {1.5, 0.5, 74}, {2, 1, 79},  {3, 1, 77},
    {4, 1.5, 74}, {5.5, 0.5, 77}, {6, 2, 77},
    {8, 1, 81},  {9, 0.5, 79},  {9.5, 0.5, 77}, {10, 1.5, 76}, {11.5, 0.5, 74},
    {12, 2, 73}, {14, 1, 76},   {15, 1, 69},
};

// The second calm flight's melody, over Gm9 Asus4 A7 Dm9 Bbmaj7 Gm9 Asus4, eight bars.
const std::vector<Phrase> slowMelody = {
    {0, 2, 74},  {2, 1, 77},   {3, 3, 81},  {6, 2, 79},  {8, 3, 76},  {11, 1, 74}, {12, 2, 73}, {14, 2, 76},
    {16, 2, 77}, {18, 1, 76},  {19, 1, 74}, {20, 3, 81}, {23, 1, 77}, {24, 2, 79}, {26, 2, 74}, {28, 4, 76},
};

// The opening: one bell every second, walking through the chords of the first 21 seconds.
const int openingBells[20] = {69, 74, 77, 77, 74, 70, 74, 72, 77, 81, 79, 76, 72, 67, 72, 74, 69, 77, 76, 73};

// ---- writing helpers -------------------------------------------------------------------------

void note(Track& t, double beat, double length, float pitch, float velocity, float pan = 0, int variant = 0) {
    t.notes.push_back(Note{beat, length, pitch, velocity, pan, variant});
}

// Calls f(beat, step) for every `step` beats in [from, to), counting from `from`.
template <typename F>
void every(double from, double to, double step, F f) {
    int count = int(std::floor((to - from) / step + 1e-9));
    for (int k = 0; k < count; ++k) f(from + k * step, k);
}

void playPhrase(Track& t, const std::vector<Phrase>& phrase, double at, int transpose, float velocity,
                double lengthScale = 0.92) {
    for (const Phrase& p : phrase) note(t, at + p.at, p.length * lengthScale, float(p.pitch + transpose), velocity);
}

// The diatonic step of D minor (D E F G A Bb C) `steps` away from a pitch of that scale: a third
// below is -2. A pitch off the scale is first taken to the scale note under it.
int scaleStep(int pitch, int steps) {
    static const int degrees[7] = {0, 2, 3, 5, 7, 8, 10};  // from D
    int octave = (pitch - 2) / 12, within = (pitch - 2) % 12, degree = 0;
    for (int k = 0; k < 7; ++k)
        if (degrees[k] <= within) degree = k;
    int index = octave * 7 + degree + steps;
    int o = index >= 0 ? index / 7 : (index - 6) / 7;
    return 2 + 12 * o + degrees[index - 7 * o];
}

// The theme as it comes back: the same notes, told another way each time, so that the seventh
// return is still a return and not a loop.
//   0  as written
//   1  the long notes broken into a repeat, the last bar an octave up: lighter
//   2  every bar's first note anticipated by half a beat: pushed, syncopated
//   3  with a second voice a third below: fuller
//   4  2 and 3 together, for the last return
std::vector<Phrase> themeVariation(const std::vector<Phrase>& theme, int variation) {
    std::vector<Phrase> out;
    double end = 0;
    for (const Phrase& p : theme) end = std::max(end, p.at + p.length);
    for (Phrase p : theme) {
        bool pushed = (variation == 2 || variation == 4) && p.at > 0 && std::fmod(p.at, 4.0) == 0.0;
        if (pushed) p.at -= 0.5, p.length += 0.5;
        if (variation == 1 && p.length >= 1.5) {
            out.push_back({p.at, p.length - 0.5, p.pitch});
            out.push_back({p.at + p.length - 0.5, 0.5, p.pitch});
            continue;
        }
        if (variation == 1 && p.at >= end - 4) p.pitch += 12;
        out.push_back(p);
        if (variation == 3 || variation == 4) out.push_back({p.at, p.length, scaleStep(p.pitch, -2)});
    }
    return out;
}

// Bar `bar` (4 beats) of a phrase, placed at `at`.
void playBar(Track& t, const std::vector<Phrase>& phrase, int bar, double at, int transpose, float velocity) {
    for (const Phrase& p : phrase)
        if (p.at >= bar * 4.0 && p.at < bar * 4.0 + 4.0)
            note(t, at + p.at - bar * 4.0, p.length * 0.92, float(p.pitch + transpose), velocity);
}

void padChords(Track& t, const Harmony& h, double from, double to, float velocity, int variant = 0) {
    double at = from;
    while (at < to - 1e-9) {
        const Chord& c = chordAt(h, at);
        double end = std::min(chordEnd(h, at), to);
        for (int k = 0; k < 4; ++k) note(t, at, end - at, float(c.pad[k]), velocity, 0, variant);
        at = end;
    }
}

// Bass patterns over the harmony.
enum class BassStyle { offbeat, rolling, pulse, sustained };

void bassLine(Track& t, const Harmony& h, double from, double to, BassStyle style, float velocity) {
    switch (style) {
        case BassStyle::offbeat:  // the off-beat eighths of trance, with a root on the one
            every(from, to, 0.5, [&](double b, int k) {
                const Chord& c = chordAt(h, b);
                bool onBeat = k % 2 == 0;
                if (onBeat && k % 8 != 0) return;
                note(t, b, 0.4, float(c.bass + (onBeat ? 0 : 12)), velocity * (onBeat ? 0.9f : 1.0f));
            });
            break;
        case BassStyle::rolling:  // sixteenths: root, octave, fifth
            every(from, to, 0.25, [&](double b, int k) {
                const Chord& c = chordAt(h, b);
                static const int shape[8] = {0, 0, 12, 0, 0, 7, 12, 0};
                if (k % 4 == 0 && k % 16 != 0 && k % 8 == 0) return;  // breathing room on beat 3
                note(t, b, 0.2, float(c.bass + shape[k % 8]), velocity * (k % 2 ? 0.8f : 1.0f));
            });
            break;
        case BassStyle::pulse:  // eighths on the root, accent on the beat
            every(from, to, 0.5, [&](double b, int k) {
                const Chord& c = chordAt(h, b);
                note(t, b, 0.42, float(c.bass), velocity * (k % 2 ? 0.75f : 1.0f));
            });
            break;
        case BassStyle::sustained:
            for (double at = from; at < to - 1e-9;) {
                const Chord& c = chordAt(h, at);
                double end = std::min(chordEnd(h, at), to);
                note(t, at, end - at - 0.05, float(c.bass), velocity, 0, 1);
                at = end;
            }
            break;
    }
}

// Arpeggio over the chord tones, `step` beats per note, with a given order.
void arpeggio(Track& t, const Harmony& h, double from, double to, double step, const std::vector<int>& order,
              int transpose, float velocity, double gate = 0.8) {
    every(from, to, step, [&](double b, int k) {
        const Chord& c = chordAt(h, b);
        int tone = c.arp[order[size_t(k) % order.size()]];
        float accent = (k % 4 == 0) ? 1.0f : 0.78f;
        float pan = (k % 2 ? 0.35f : -0.35f);
        note(t, b, step * gate, float(tone + transpose), velocity * accent, pan);
    });
}

// Broken chords for the piano: bass-up figure in eighths.
void brokenChords(Track& t, const Harmony& h, double from, double to, float velocity) {
    static const int order[8] = {0, 2, 3, 1, 4, 2, 3, 5};
    every(from, to, 0.5, [&](double b, int k) {
        const Chord& c = chordAt(h, b);
        float pan = float(std::sin(k * 0.7)) * 0.4f;
        note(t, b, 0.9, float(c.arp[order[k % 8]]), velocity * (k % 2 ? 0.75f : 1.0f), pan);
    });
}

void fourOnTheFloor(Track& kick, double from, double to, float velocity) {
    every(from, to, 1.0, [&](double b, int) { note(kick, b, 0.5, 0, velocity); });
}

void backbeat(Track& t, double from, double to, float velocity, int variant = 0) {
    every(from + 1, to, 2.0, [&](double b, int) { note(t, b, 0.5, 0, velocity, 0.05f, variant); });
}

void offbeatHats(Track& hat, double from, double to, float velocity, bool open) {
    every(from + 0.5, to, 1.0, [&](double b, int) { note(hat, b, 0.3, 0, velocity, 0.25f, open ? 1 : 0); });
}

void sixteenthHats(Track& hat, double from, double to, float velocity) {
    static const float accent[4] = {0.55f, 0.4f, 1.0f, 0.45f};
    every(from, to, 0.25, [&](double b, int k) { note(hat, b, 0.1, 0, velocity * accent[k % 4], 0.3f); });
}

void shakerSixteenths(Track& shaker, double from, double to, float velocity) {
    static const float accent[4] = {0.5f, 0.7f, 1.0f, 0.7f};
    every(from, to, 0.25, [&](double b, int k) { note(shaker, b, 0.1, 0, velocity * accent[k % 4], -0.3f); });
}

// A snare roll that thickens toward `to`: eighths, then sixteenths, growing louder.
void snareRoll(Track& snare, double from, double to, float velocity) {
    double length = to - from;
    for (double b = from; b < to - 1e-9;) {
        double x = (b - from) / length;
        note(snare, b, 0.2, 0, velocity * float(0.35 + 0.65 * x), float(std::sin(b * 3.0) * 0.2), 2);
        b += x < 0.5 ? 0.5 : 0.25;
    }
}

void tomFill(Track& tom, double from, double to, float velocity) {
    static const int pitches[4] = {50, 47, 43, 40};
    static const float pans[4] = {0.4f, 0.15f, -0.15f, -0.4f};
    every(from, to, 0.25, [&](double b, int k) {
        int step = std::min(3, int(k * 4 / std::max(1, int((to - from) / 0.25))));
        note(tom, b, 0.3, float(pitches[step]), velocity, pans[step]);
    });
}

Track makeTrack(const char* name, Instrument instrument, float gainDb) {
    Track t;
    t.name = name;
    t.instrument = instrument;
    t.gainDb = gainDb;
    return t;
}

void crash(Track& cymbal, double beat, float velocity) { note(cymbal, beat, 4, 0, velocity, 0, 0); }

}  // namespace

namespace {

// The tracks a section writes to, by instrument, and the harmony it plays over.
struct Band {
    const Harmony& h;
    Track &kick, &snare, &clap, &hat, &shaker, &cymbal, &tom, &riser, &bass, &pad, &arp, &lead, &piano, &bell, &wash;
};

// Leaves out a track's notes that start in [from, to): the breaks inside a section.
void rest(Track& t, double from, double to) {
    t.notes.erase(std::remove_if(t.notes.begin(), t.notes.end(),
                                 [&](const Note& n) { return n.beat >= from - 1e-9 && n.beat < to - 1e-9; }),
                  t.notes.end());
}

// Half a beat without drums or risers before a change of picture, so that its hit stands out of
// the sound before it instead of landing on the top of a roll.
void breath(Band& b, double at) {
    for (Track* t : {&b.snare, &b.clap, &b.hat, &b.shaker, &b.tom, &b.kick}) rest(*t, at - 0.5, at);
    for (Note& n : b.riser.notes)
        if (n.beat < at - 0.5 && n.beat + n.length > at - 0.5) n.length = at - 0.5 - n.beat;
}

// Everything the band plays stops for [from, to): notes starting there are left out and notes
// sounding into it are cut at its start, so only the releases ring on into the gap.
void hush(Band& b, double from, double to) {
    for (Track* t : {&b.kick, &b.snare, &b.clap, &b.hat, &b.shaker, &b.cymbal, &b.tom, &b.riser, &b.bass, &b.pad,
                     &b.arp, &b.lead, &b.piano, &b.bell, &b.wash}) {
        rest(*t, from, to);
        for (Note& n : t->notes)
            if (n.beat < from && n.beat + n.length > from) n.length = from - n.beat;
    }
}

// A hit that marks a change of picture: crash, kick and a low boom under it.
void impact(Band& b, double beat, float velocity) {
    crash(b.cymbal, beat, velocity);
    note(b.kick, beat, 0.5, 0, velocity);
    note(b.tom, beat, 0.6, 33, velocity * 0.8f, 0);
}

// Part 1, 0-21 s: twenty bells, one a second, each with a low thump under it, over a faint
// tide and pad. Between the hits everything stays far under the level the demo counts.
void opening(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    for (int k = 0; k < 20; ++k) {
        double b = 2.0 + 2.0 * k;
        float pan = (k % 2 ? 0.2f : -0.2f);
        // at 0.7: the brighter master lifts the bell's ring, which must fall through the level the
        // demo counts at once rather than hover at it and count twice
        note(bell, b, 1, float(openingBells[k]), 0.7f, pan);
        note(kick, b, 0.5, 0, 0.4f, 0, 1);
    }
    note(wash, 0, 48, 0, 1.0f);
    padChords(pad, h, 0, 42, 0.05f, 1);
    addPoint(wash.level, 0, 0.35f);
    addPoint(wash.level, 40, 1.0f);
    addPoint(wash.level, 48, 0.4f);
}

// Part 2, 21-33.5 s: the pad swells in, the groove assembles bar by bar.
void groove(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p2 = sectionBegin(2), p2e = sectionEnd(2);
    impact(band, p2, 0.8f);
    addPoint(pad.level, p2 - 0.01, 1.0f);
    addPoint(pad.level, p2, 0.3f);
    addPoint(pad.level, p2 + 8, 1.0f);
    padChords(pad, h, p2, p2e, 0.55f);
    fourOnTheFloor(kick, p2 + 4, p2e - 1, 0.9f);
    bassLine(bass, h, p2 + 4, p2e - 1, BassStyle::offbeat, 0.85f);
    offbeatHats(hat, p2 + 8, p2e - 1, 0.6f, false);
    shakerSixteenths(shaker, p2 + 4, p2e - 1, 0.5f);
    backbeat(clap, p2 + 12, p2e - 1, 0.75f);
    arpeggio(arp, h, p2 + 12, p2e - 1, 0.5, {0, 2, 4, 2, 1, 3, 5, 3}, 0, 0.6f);
    brokenChords(piano, h, p2, p2 + 12, 0.45f);
    note(riser, p2 + 20, 5, 0, 0.7f);
    note(snare, p2e - 1, 0.5, 0, 0.8f);
    note(snare, p2e - 0.5, 0.5, 0, 0.6f, 0, 2);
}

// Part 3, 33.5-39.5 s: a three-bar climb into the first swarm.
void climb(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p3 = sectionBegin(3), p3e = sectionEnd(3);
    impact(band, p3, 0.7f);
    padChords(pad, h, p3, p3e, 0.6f);
    fourOnTheFloor(kick, p3, p3e - 1, 0.9f);
    bassLine(bass, h, p3, p3e - 1, BassStyle::pulse, 0.85f);
    sixteenthHats(hat, p3, p3e - 1, 0.55f);
    snareRoll(snare, p3, p3e - 1, 0.7f);
    arpeggio(arp, h, p3, p3e, 0.25, {0, 1, 2, 3, 4, 3, 2, 1}, 0, 0.55f);
    note(riser, p3, 12, 0, 0.9f);
    tomFill(tom, p3e - 1, p3e, 0.8f);
}

// Part 4, 39.5-53.4 s: the swarm. Everything plays, except in the stretch after the camera's first
// cut (46 s): the drums drop out under the theme and a roll brings them back on the second cut
// (52 s). Both cuts fall between beats, so their hits sit on the cuts themselves.
void swarm(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p4 = sectionBegin(4), p4e = sectionEnd(4);
    const double cut1 = secondsBeat(46.0), cut2 = secondsBeat(52.0);
    impact(band, p4, 0.9f);
    padChords(pad, h, p4, p4e, 0.6f);
    fourOnTheFloor(kick, p4, p4e, 1.0f);
    backbeat(clap, p4, p4e - 2, 0.9f);
    backbeat(snare, p4, p4e - 2, 0.5f);
    sixteenthHats(hat, p4, p4e, 0.7f);
    offbeatHats(hat, p4, p4e, 0.35f, true);
    bassLine(bass, h, p4, p4e, BassStyle::rolling, 0.9f);
    arpeggio(arp, h, p4, p4e, 0.25, {0, 2, 4, 5, 3, 1, 4, 2}, 12, 0.5f);
    playPhrase(lead, themeA, p4, 0, 0.8f);
    playBar(lead, themeA, 0, p4 + 16, 0, 0.85f);
    playBar(lead, themeA, 1, p4 + 20, 0, 0.85f);
    playBar(lead, themeB, 3, p4 + 24, 0, 0.85f);  // over A, into the answer of part 5
    for (Track* t : {&kick, &clap, &snare, &hat, &bass}) rest(*t, std::floor(cut1), cut2);
    impact(band, cut1, 0.85f);
    bassLine(bass, h, std::ceil(cut1), cut2 - 1, BassStyle::sustained, 0.6f);
    snareRoll(snare, cut2 - 4, cut2, 0.75f);
    note(riser, cut2 - 6, 6, 0, 0.8f);
    impact(band, cut2, 1.0f);
    snareRoll(snare, p4e - 2, p4e, 0.75f);
}

// Part 5, 53.5-66 s: the answer, one notch calmer: snare instead of clap, piano stabs.
void answer(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p5 = sectionBegin(5), p5e = sectionEnd(5);
    impact(band, p5, 0.75f);
    padChords(pad, h, p5, p5e, 0.5f);
    fourOnTheFloor(kick, p5, p5e - 1, 0.95f);
    backbeat(snare, p5, p5e - 1, 0.85f);
    offbeatHats(hat, p5, p5e - 1, 0.7f, false);
    shakerSixteenths(shaker, p5, p5e - 1, 0.55f);
    bassLine(bass, h, p5, p5e - 1, BassStyle::offbeat, 0.9f);
    playPhrase(lead, themeB, p5, 0, 0.75f);
    arpeggio(arp, h, p5 + 16, p5e, 0.5, {0, 2, 4, 3}, 12, 0.5f);
    every(p5, p5e - 1, 2.0, [&](double b, int k) {
        const Chord& c = chordAt(h, b + 0.5);
        for (int i = 1; i < 4; ++i) note(piano, b + 1.5, 0.4, float(c.arp[i]), k % 2 ? 0.4f : 0.5f, 0.2f);
    });
    tomFill(tom, p5e - 1, p5e, 0.7f);
}

// Part 6, 66-77 s: the orbit. A glittering high arpeggio over half-time drums, then a fall
// into the quiet start of the level swells.
void orbit(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p6 = sectionBegin(6), p6e = sectionEnd(6);
    impact(band, p6, 0.7f);
    padChords(pad, h, p6, p6e, 0.5f);
    every(p6, p6e - 2, 2.0, [&](double b, int) { note(kick, b, 0.5, 0, 0.9f); });
    backbeat(snare, p6, p6e - 2, 0.7f, 1);
    sixteenthHats(hat, p6, p6e - 2, 0.45f);
    bassLine(bass, h, p6, p6e - 2, BassStyle::sustained, 0.8f);
    arpeggio(arp, h, p6, p6e - 2, 0.25, {0, 3, 5, 3, 1, 4, 2, 4}, 12, 0.55f, 0.6);
    every(p6, p6e - 2, 4.0, [&](double b, int k) {
        const Chord& c = chordAt(h, b);
        note(bell, b + 0.75, 1, float(c.arp[5] + 12), 0.22f, k % 2 ? 0.5f : -0.5f, 1);
    });
    note(riser, p6e - 4, 4, 0, 0.6f, 0, 1);
}

// Part 7, 77-96 s: the tide. Five swells (four of two bars, one of a bar and a half); the
// master shapes their level, the arrangement thickens inside each one.
void tide(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p7 = sectionBegin(7), p7e = sectionEnd(7);
    padChords(pad, h, p7, p7e, 0.65f);
    fourOnTheFloor(kick, p7, p7e, 0.95f);
    bassLine(bass, h, p7, p7e, BassStyle::offbeat, 0.9f);
    sixteenthHats(hat, p7, p7e, 0.6f);
    arpeggio(arp, h, p7, p7e, 0.25, {0, 2, 4, 5, 4, 2, 1, 3}, 12, 0.55f);
    for (double s = p7; s < p7e - 1e-9; s += 8) {
        double e = std::min(s + 8, p7e);
        backbeat(clap, s + 4, e, 0.85f);
        snareRoll(snare, e - 2, e, 0.6f);
        note(riser, s, e - s, 0, 0.45f);
    }
    playPhrase(lead, themeVariation(themeA, 1), p7, 0, 0.6f);
    playPhrase(lead, themeVariation(themeB, 1), p7 + 16, 0, 0.6f, 0.9);
    for (Track* t : {&arp, &bass, &lead}) rest(*t, p7e - 0.5, p7e);
}

// Part 8, 96-112.5 s: a calm flight. Slow pad, piano, a round sub bass, the tide.
void flight(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p8 = sectionBegin(8), p8e = sectionEnd(8);
    impact(band, p8, 0.6f);
    padChords(pad, h, p8, p8e, 0.55f, 1);
    brokenChords(piano, h, p8, p8e - 1, 0.5f);
    bassLine(bass, h, p8, p8e, BassStyle::sustained, 0.4f);
    note(wash, p8, p8e - p8 + 4, 0, 0.9f);
    every(p8 + 16, p8e - 1, 0.5, [&](double b, int k) { note(shaker, b, 0.1, 0, k % 2 ? 0.35f : 0.2f, -0.4f); });
    every(p8 + 2, p8e - 4, 8.0, [&](double b, int k) {
        const Chord& c = chordAt(h, b);
        note(bell, b + 1.5, 1, float(c.arp[4 + k % 2] + 12), 0.18f, k % 2 ? 0.6f : -0.6f, 1);
    });
    note(riser, p8e - 5, 5, 0, 0.5f);
}

// Part 9, 112.5-130.5 s: the plasma returns; the groove with the theme in the piano's
// register.
void plasma(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p9 = sectionBegin(9), p9e = sectionEnd(9);
    impact(band, p9, 0.8f);
    padChords(pad, h, p9, p9e, 0.5f);
    fourOnTheFloor(kick, p9, p9e, 0.95f);
    offbeatHats(hat, p9, p9e, 0.7f, false);
    shakerSixteenths(shaker, p9, p9e, 0.5f);
    backbeat(clap, p9 + 8, p9e - 4, 0.8f);
    bassLine(bass, h, p9, p9e, BassStyle::offbeat, 0.9f);
    arpeggio(arp, h, p9, p9e, 0.5, {0, 2, 4, 2, 1, 3, 5, 3}, 0, 0.55f);
    playPhrase(lead, themeVariation(themeA, 2), p9 + 16, -12, 0.7f);
    brokenChords(piano, h, p9, p9 + 16, 0.35f);
    snareRoll(snare, p9e - 4, p9e, 0.7f);
}

// Part 10, 130.5-150 s: dense fog. Darker chords, rolling low bass, toms in the groove.
void fog(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p10 = sectionBegin(10), p10e = sectionEnd(10);
    impact(band, p10, 0.75f);
    padChords(pad, h, p10, p10e, 0.55f);
    fourOnTheFloor(kick, p10, p10e - 3, 1.0f);
    backbeat(snare, p10, p10e - 3, 0.85f);
    sixteenthHats(hat, p10, p10e - 3, 0.5f);
    bassLine(bass, h, p10, p10e - 3, BassStyle::rolling, 0.9f);
    every(p10, p10e - 3, 4.0, [&](double b, int) {
        note(tom, b + 2.75, 0.3, 45, 0.5f, -0.3f);
        note(tom, b + 3.5, 0.3, 41, 0.55f, 0.3f);
    });
    // The answer's bars reordered to fit Dm Bb Gm A, in the low register.
    for (int pass = 0; pass < 2; ++pass) {
        static const int bars[4] = {2, 1, 0, 3};
        for (int k = 0; k < 4; ++k) playBar(lead, themeB, bars[k], p10 + 16 * pass + 4 * k, -12, 0.75f);
    }
    arpeggio(arp, h, p10, p10e - 3, 0.25, {0, 1, 2, 1}, 0, 0.4f);
    note(riser, p10e - 3, 3, 0, 0.55f, 0, 1);
}

// Part 11, 150-176 s: the second calm flight, with the theme slowed down over the pad.
void slowFlight(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p11 = sectionBegin(11), p11e = sectionEnd(11);
    impact(band, p11, 0.6f);
    padChords(pad, h, p11, p11e, 0.55f, 1);
    brokenChords(piano, h, p11, p11e - 4, 0.45f);
    bassLine(bass, h, p11, p11e - 4, BassStyle::sustained, 0.4f);
    note(wash, p11, p11e - p11, 0, 0.8f);
    playPhrase(lead, slowMelody, p11 + 16, 0, 0.5f, 0.95);
    every(p11 + 32, p11e - 4, 0.5, [&](double b, int k) { note(shaker, b, 0.1, 0, k % 2 ? 0.35f : 0.2f, -0.4f); });
    every(p11 + 32, p11e - 4, 2.0, [&](double b, int) { note(snare, b + 1, 0.3, 0, 0.35f, 0.1f, 1); });
    note(riser, p11e - 8, 8, 0, 0.9f);
    snareRoll(snare, p11e - 4, p11e, 0.75f);
}

// Part 12, 176-192.5 s: the swarm returns, the theme an octave up.
void swarmReturn(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p12 = sectionBegin(12), p12e = sectionEnd(12);
    impact(band, p12, 1.0f);
    crash(cymbal, p12 + 16, 0.8f);
    padChords(pad, h, p12, p12e, 0.65f);
    fourOnTheFloor(kick, p12, p12e, 1.0f);
    backbeat(clap, p12, p12e, 0.95f);
    backbeat(snare, p12, p12e, 0.55f);
    sixteenthHats(hat, p12, p12e, 0.75f);
    offbeatHats(hat, p12, p12e, 0.4f, true);
    bassLine(bass, h, p12, p12e, BassStyle::rolling, 0.95f);
    arpeggio(arp, h, p12, p12e, 0.25, {0, 2, 4, 5, 3, 1, 4, 2}, 12, 0.5f);
    playPhrase(lead, themeVariation(themeA, 3), p12, 12, 0.7f);
    playPhrase(lead, themeVariation(themeB, 2), p12 + 16, 12, 0.75f);
    // a bar's stop before the answer: the swarm hangs in the air for four beats
    for (Track* t : {&kick, &clap, &snare, &hat, &bass, &arp}) rest(*t, p12 + 12, p12 + 16);
    tomFill(tom, p12 + 14, p12 + 16, 0.75f);
    note(kick, p12 + 16, 0.5, 0, 1.0f);
    snareRoll(snare, p12e - 1, p12e, 0.8f);
}

// Part 13, 192.5-226.9 s: the closing orbit. Two phrases of groove, the second thinner; a
// build from 208 s through a last climb over Gm, Bb and A; and as the sunburst opens, at
// 222.55 s, the piece resolves onto D minor: one last hit whose chord rings out and has faded by
// 226.1 s, before the demo's last frame.
void ending(Band& band) {
    [[maybe_unused]] auto& [h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash] = band;
    double p13 = sectionBegin(13);
    const double last = finalChordBeat;
    impact(band, p13, 0.85f);
    padChords(pad, h, p13, last, 0.6f);
    fourOnTheFloor(kick, p13, last - 1, 0.95f);
    backbeat(clap, p13, p13 + 16, 0.85f);
    backbeat(clap, p13 + 32, last - 2, 0.9f);
    offbeatHats(hat, p13, last - 1, 0.65f, false);
    sixteenthHats(hat, p13, p13 + 16, 0.5f);
    sixteenthHats(hat, p13 + 32, last - 1, 0.6f);
    bassLine(bass, h, p13, p13 + 16, BassStyle::offbeat, 0.9f);
    bassLine(bass, h, p13 + 16, p13 + 32, BassStyle::sustained, 0.75f);
    bassLine(bass, h, p13 + 32, last - 1, BassStyle::rolling, 0.9f);
    arpeggio(arp, h, p13, last - 1, 0.5, {0, 2, 4, 2, 1, 3, 5, 3}, 12, 0.5f);
    playPhrase(lead, themeVariation(themeA, 4), p13, 0, 0.65f);
    playPhrase(lead, themeVariation(themeB, 3), p13 + 32, 0, 0.7f);
    brokenChords(piano, h, p13 + 16, p13 + 32, 0.45f);
    note(riser, last - 8, 7, 0, 0.9f);
    snareRoll(snare, last - 4, last - 1, 0.8f);
    note(wash, p13 + 40, last + 8 - p13 - 40, 0, 0.6f);
    // a beat of near-silence before the hit, so that it arrives out of the quiet and not on the
    // top of the climb
    hush(band, last - 1, last);
    // the last chord: D minor with its ninth, everything on one hit, then only the ring; two more
    // crashes far left and right and the bells an octave up and wide make it the brightest and
    // widest sound of the piece
    impact(band, last, 1.0f);
    note(cymbal, last, 4, 0, 0.8f, -0.85f, 0);
    note(cymbal, last, 4, 0, 0.8f, 0.85f, 0);
    note(riser, last, 2, 0, 0.6f, -0.7f, 1);
    note(riser, last, 2, 0, 0.6f, 0.7f, 1);
    for (int k = 0; k < 4; ++k) note(pad, last, 4, float(Dm9.pad[k]), 0.7f, 0, 1);
    note(bass, last, 4, 38, 0.85f, 0, 1);
    for (int pitch : {50, 57, 62, 65, 69, 74, 81, 86})
        note(piano, last, 4, float(pitch), 0.6f, std::clamp(float(pitch - 66) / 20.0f, -0.9f, 0.9f));
    note(bell, last, 1, 86, 0.45f, -0.8f, 1);
    note(bell, last + 0.25, 1, 93, 0.35f, 0.8f, 1);
    note(bell, last + 0.5, 1, 81, 0.3f, -0.5f, 1);
    note(wash, last, 8, 0, 0.6f);
}

}  // namespace

Score composeTidemoss() {
    Score score;
    score.lengthSeconds = pieceSeconds;
    score.fadeStartSeconds = fadeFromSeconds;
    score.fadeEndSeconds = silentFromSeconds;
    score.masterGainDb = -7.8;
    score.lowCut = 0.3f;
    score.presenceLift = 0.8f;
    score.airLift = 1.0f;
    score.width = 2.0f;
    score.ceiling = 0.80f;
    score.swells.startBeat = sectionBegin(7);
    // the last half beat of the meter part is a breath before the calm flight's first hit
    score.swells.endBeat = sectionEnd(7) - 0.5;
    score.swells.swellBeats = 8;
    score.swells.lowPeak = 0.15f;
    score.swells.highPeak = 0.845f;
    score.swells.driveDb = 7.5;

    const Harmony h = tidemossHarmony();

    // Track order is mix order; it never changes between runs.
    score.tracks.resize(15);
    Track& kick = score.tracks[0];
    Track& snare = score.tracks[1];
    Track& clap = score.tracks[2];
    Track& hat = score.tracks[3];
    Track& shaker = score.tracks[4];
    Track& cymbal = score.tracks[5];
    Track& tom = score.tracks[6];
    Track& riser = score.tracks[7];
    Track& bass = score.tracks[8];
    Track& pad = score.tracks[9];
    Track& arp = score.tracks[10];
    Track& lead = score.tracks[11];
    Track& piano = score.tracks[12];
    Track& bell = score.tracks[13];
    Track& wash = score.tracks[14];

    kick = makeTrack("kick", Instrument::kick, -3.0f);
    snare = makeTrack("snare", Instrument::snare, -3.0f);
    snare.reverbSend = 0.35f;
    clap = makeTrack("clap", Instrument::clap, -2.0f);
    clap.reverbSend = 0.4f;
    hat = makeTrack("hat", Instrument::hat, -4.0f);
    hat.delaySend = 0.08f;
    shaker = makeTrack("shaker", Instrument::shaker, -17.0f);
    cymbal = makeTrack("cymbal", Instrument::cymbal, -14.0f);
    cymbal.reverbSend = 0.2f;
    tom = makeTrack("tom", Instrument::tom, -6.0f);
    tom.reverbSend = 0.3f;
    riser = makeTrack("riser", Instrument::riser, -12.0f);
    riser.reverbSend = 0.4f;
    bass = makeTrack("bass", Instrument::bass, -5.0f);
    bass.duck = 0.55f;
    pad = makeTrack("pad", Instrument::pad, -10.0f);
    pad.reverbSend = 0.45f;
    pad.duck = 0.45f;
    arp = makeTrack("arp", Instrument::arp, -9.0f);
    arp.delaySend = 0.35f;
    arp.reverbSend = 0.2f;
    arp.duck = 0.35f;
    lead = makeTrack("lead", Instrument::lead, -8.0f);
    lead.delaySend = 0.3f;
    lead.reverbSend = 0.3f;
    piano = makeTrack("piano", Instrument::piano, -9.0f);
    piano.delaySend = 0.3f;
    piano.reverbSend = 0.4f;
    bell = makeTrack("bell", Instrument::bell, -4.0f);
    bell.reverbSend = 0.15f;
    wash = makeTrack("wash", Instrument::wash, -20.0f);
    wash.reverbSend = 0.3f;

    // Filter cutoffs over the piece: the pad opens toward the busy parts and closes for the calm.
    for (auto [b, hz] : std::initializer_list<std::pair<double, float>>{
             {0, 900}, {42, 1100}, {66, 2600}, {67, 1500}, {78.5, 6500}, {79, 5200}, {107, 3600},
             {132, 2600}, {154, 3000}, {192, 1300}, {225, 2200}, {261, 1200}, {300, 1400},
             {348, 1500}, {352, 6500}, {385, 4200}, {433, 1800}, {470, 900}})
        addPoint(pad.cutoff, b, hz);
    for (auto [b, hz] : std::initializer_list<std::pair<double, float>>{
             {42, 420}, {66, 650}, {79, 850}, {107, 700}, {132, 500}, {154, 700}, {192, 300},
             {225, 650}, {261, 380}, {300, 300}, {352, 900}, {385, 700}, {433, 400}})
        addPoint(bass.cutoff, b, hz);
    for (auto [b, hz] : std::initializer_list<std::pair<double, float>>{
             {42, 900}, {66, 1400}, {79, 2200}, {107, 1600}, {132, 2600}, {154, 1800}, {192, 1200},
             {225, 1500}, {261, 900}, {300, 1100}, {352, 2600}, {385, 1800}, {433, 1000}})
        addPoint(arp.cutoff, b, hz);
    // The lead is softer in the calm flights, brightest in the returning swarm.
    for (auto [b, hz] : std::initializer_list<std::pair<double, float>>{
             {79, 3400}, {107, 3000}, {154, 3000}, {225, 2600}, {261, 2200}, {300, 1500}, {348, 1500},
             {352, 4200}, {385, 3000}})
        addPoint(lead.cutoff, b, hz);

    Band band{h, kick, snare, clap, hat, shaker, cymbal, tom, riser, bass, pad, arp, lead, piano, bell, wash};
    opening(band);
    groove(band);
    climb(band);
    swarm(band);
    answer(band);
    orbit(band);
    tide(band);
    flight(band);
    plasma(band);
    fog(band);
    slowFlight(band);
    swarmReturn(band);
    ending(band);

    for (int part = 2; part <= 13; ++part) breath(band, sectionBegin(part));
    for (const Note& n : kick.notes)
        if (n.variant == 0 && n.velocity > 0) score.kickBeats.push_back(n.beat);
    std::sort(score.kickBeats.begin(), score.kickBeats.end());
    return score;
}

}  // namespace tidemoss
