// The twelve pictures. Each is drawn for the rectangle the demo lays it on: the horizontal squeeze
// undoes that rectangle's stretch (a picture whose rectangle is three times as wide as high shows
// twice as wide as drawn), and content stays inside the part of the rectangle that lies on screen.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/content/content.h"
#include "tools/content/pixel_font.h"

namespace content {

namespace {

constexpr int pictureWidth = 512, pictureHeight = 256;
constexpr float pi = 3.14159265358979f;

// Horizontal squeezes of the three overlay shapes, and the columns that reach the screen.
constexpr float wideSqueeze = 0.5f;     // 300 x 100 rectangles: title, credits, strips
constexpr float mediumSqueeze = 0.75f;  // 400 x 200 at depth 110: parts 2, 5, 6
constexpr float squareSqueeze = 0.94f;  // 320 x 200 at depth 110: parts 7, 9, 10, 11, 13
constexpr float mediumLeft = 72, mediumRight = 440;

const Rgb white{1, 1, 1};

PixelStyle pixels(float cell, float squeeze, float tracking = 1) {
    PixelStyle p;
    p.cell = cell;
    p.xScale = squeeze;
    p.tracking = tracking;
    return p;
}

// Draws `mask` with a soft glow of itself underneath.
void addGlowing(Canvas& canvas, const Mask& mask, Rgb colour, int radius, float glow) {
    Mask halo = mask;
    blurMask(halo, radius);
    addMask(canvas, halo, {colour.r * glow, colour.g * glow, colour.b * glow});
    addMask(canvas, mask, colour);
}

// The logo: QUARZEL in the demo's pixel face at full height, every cell a bevelled block of chrome
// (bright top edge, a dark band across the middle row as a horizon reflected in metal, a warm
// lower half), an outline of one dim cell's edge around the word, a tag [29] at the end of the
// line above it and two glints of light on the first and fifth letters. The overlay is added,
// so dark is transparent: the bevel and the chrome are all brightness.
// The logo's letterforms: strokes on a 5 x 7 grid in units, y down, each a round-capped line or
// an arc (centre, radii, from and to in degrees, 0 pointing right, 90 down).
struct LogoStroke {
    bool arc;
    float a, b, c, d, from = 0, to = 0;
};

const std::vector<LogoStroke>& logoLetter(char ch) {
    static const std::vector<LogoStroke> q = {{true, 2.5f, 3.5f, 1.8f, 2.8f, 0, 360}, {false, 3.0f, 4.9f, 4.6f, 6.8f}};
    static const std::vector<LogoStroke> u = {{false, 0.7f, 0.7f, 0.7f, 4.5f}, {false, 4.3f, 0.7f, 4.3f, 4.5f},
                                              {true, 2.5f, 4.5f, 1.8f, 1.8f, 0, 180}};
    static const std::vector<LogoStroke> a = {{false, 0.6f, 6.3f, 2.5f, 0.7f}, {false, 2.5f, 0.7f, 4.4f, 6.3f},
                                              {false, 1.5f, 4.4f, 3.5f, 4.4f}};
    static const std::vector<LogoStroke> r = {{false, 0.7f, 0.7f, 0.7f, 6.3f}, {false, 0.7f, 0.7f, 3.0f, 0.7f},
                                              {true, 3.0f, 2.1f, 1.4f, 1.4f, -90, 90}, {false, 3.0f, 3.5f, 0.7f, 3.5f},
                                              {false, 2.4f, 3.6f, 4.3f, 6.3f}};
    static const std::vector<LogoStroke> z = {{false, 0.7f, 0.7f, 4.3f, 0.7f}, {false, 4.3f, 0.8f, 0.7f, 6.2f},
                                              {false, 0.7f, 6.3f, 4.3f, 6.3f}};
    static const std::vector<LogoStroke> e = {{false, 0.7f, 0.7f, 0.7f, 6.3f}, {false, 0.7f, 0.7f, 4.3f, 0.7f},
                                              {false, 0.7f, 3.5f, 3.5f, 3.5f}, {false, 0.7f, 6.3f, 4.3f, 6.3f}};
    static const std::vector<LogoStroke> l = {{false, 0.7f, 0.7f, 0.7f, 6.3f}, {false, 0.7f, 6.3f, 4.3f, 6.3f}};
    static const std::vector<LogoStroke> none;
    switch (ch) {
        case 'Q': return q;
        case 'U': return u;
        case 'A': return a;
        case 'R': return r;
        case 'Z': return z;
        case 'E': return e;
        case 'L': return l;
        default: return none;
    }
}

// Draws `word` in the logo's strokes at `unit` rows per grid unit, centred on `centreX`, into a
// mask twice as wide as the picture, then halves it: the overlay shows twice as wide as drawn, and
// strokes drawn round before the squeeze come back round on screen.
Mask logoMask(const char* word, float centreX, float top, float unit, float stroke) {
    const int wide = pictureWidth * 2;
    Mask big = makeMask(wide, pictureHeight);
    const float advance = 6.2f * unit;
    float left = 2 * centreX - (advance * float(std::strlen(word)) - 1.2f * unit) / 2;
    for (const char* p = word; *p; ++p, left += advance) {
        for (const LogoStroke& st : logoLetter(*p)) {
            if (!st.arc) {
                maskLine(big, left + st.a * unit, top + st.b * unit, left + st.c * unit, top + st.d * unit, stroke);
                continue;
            }
            const int steps = 48;
            for (int k = 0; k < steps; ++k) {
                float t0 = (st.from + (st.to - st.from) * float(k) / steps) * pi / 180;
                float t1 = (st.from + (st.to - st.from) * float(k + 1) / steps) * pi / 180;
                maskLine(big, left + (st.a + st.c * std::cos(t0)) * unit, top + (st.b + st.d * std::sin(t0)) * unit,
                         left + (st.a + st.c * std::cos(t1)) * unit, top + (st.b + st.d * std::sin(t1)) * unit, stroke);
            }
        }
    }
    Mask m = makeMask(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            size_t i = size_t(y) * wide + size_t(2 * x);
            m.value[size_t(y) * pictureWidth + size_t(x)] = (big.value[i] + big.value[i + 1]) / 2;
        }
    return m;
}

// Grows a mask by about `radius` pixels: a blur read with a low threshold.
Mask grownMask(const Mask& mask, int radius) {
    Mask grown = mask;
    blurMask(grown, radius);
    for (float& v : grown.value) v = std::clamp(v * 4.0f, 0.0f, 1.0f);
    return grown;
}

// The picture value that shows as `seen` where the title lies on part 1's bare sky (153, 51, 26):
// the overlay is added to the frame after being multiplied by the colour of the last mesh drawn,
// which is the scene's pale opal (236, 240, 248). A neutral grey on screen is so a cyan pixel here.
Rgb onTitleSky(Rgb seen) {
    const Rgb sky{153, 51, 26}, tint{236, 240, 248};
    return {std::clamp((seen.r - sky.r) / tint.r, 0.0f, 1.0f), std::clamp((seen.g - sky.g) / tint.g, 0.0f, 1.0f),
            std::clamp((seen.b - sky.b) / tint.b, 0.0f, 1.0f)};
}

// The logo is drawn, not set: chrome strokes with a bevel lit from the upper left (cream to white on
// the edges that face the light, darker on those that face away), a dark horizon across the middle
// of the chrome, an outline and a drop shadow. The overlay can only add light, so the outline and
// the shadow are where it adds none: a ring of bare sky round the strokes, inside a warm halo, and
// the halo cut away below and to the right of the letters.
Canvas title() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    const char* word = "QUARZEL";
    // The part slides the picture to the right from 14.5 s until only its first 60 or so columns
    // are left on screen at the last frame, and its first 95 half a second before: those stay
    // empty, so the part ends on its gate alone and nothing of the title lingers at the edge. The
    // word stands right of them, and its halo and the ends of the glint and the rule fade out
    // before column 104 (below).
    const float centre = 280, top = 64, unit = 16.6f, height = 7 * unit;
    Mask face = logoMask(word, centre, top, unit, 1.5f * unit);
    Mask outline = grownMask(face, 4);
    Mask halo = grownMask(face, 12);
    blurMask(halo, 6);
    // The halo stops at the letters' outline. The picture is added to the frame, so a shadow can
    // only be drawn as a hole in the halo, and a hole in the letters' shape reads as a blurred
    // second copy of the word.
    for (size_t i = 0; i < halo.value.size(); ++i) halo.value[i] *= 1 - outline.value[i];
    addMask(c, halo, {0.2f, 0.15f, 0.11f});
    // the bevel: the slope of the softened strokes; positive where the surface faces up and left
    Mask relief = face;
    blurMask(relief, 3);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, pictureWidth - 1);
        y = std::clamp(y, 0, pictureHeight - 1);
        return relief.value[size_t(y) * pictureWidth + size_t(x)];
    };
    for (int y = 0; y < pictureHeight; ++y) {
        float row = (float(y) - top) / height;  // 0 to 1 down the letters
        // As seen: near white at the top falling to a cool light grey, the bare sky as the horizon
        // band, then a warm reflection of the ground brightening to pale gold at the foot.
        Rgb tone;
        if (row < 0.47f) {
            float k = row / 0.47f;
            tone = onTitleSky({252 - 62 * k, 246 - 56 * k, 240 - 40 * k});
        } else if (row < 0.55f) {
            tone = {0, 0, 0};
        } else {
            float k = std::clamp((row - 0.55f) / 0.45f, 0.0f, 1.0f);
            k *= k;
            tone = onTitleSky({165 + 90 * k, 95 + 133 * k, 70 + 120 * k});
        }
        for (int x = 0; x < pictureWidth; ++x) {
            size_t i = size_t(y) * pictureWidth + size_t(x);
            float f = face.value[i];
            if (f <= 0) continue;
            // the squeeze halves horizontal distances, so a horizontal step counts twice
            float slope = (at(x, y + 2) - at(x, y - 2)) * 2.0f + (at(x + 1, y) - at(x - 1, y)) * 2.0f;
            float lit = std::clamp(slope * 2.5f, 0.0f, 1.0f), dark = std::clamp(-slope * 2.5f, 0.0f, 1.0f);
            float* px = &c.rgb[i * 3];
            float keep = f * (1 - 0.7f * dark);
            px[0] = px[0] * (1 - f) + keep * tone.r + f * lit * 0.4f;
            px[1] = px[1] * (1 - f) + keep * tone.g + f * lit * 0.6f;
            // blue kept under what would turn the sky pure white: the lit edges stay a warm white
            px[2] = std::min(px[2] * (1 - f) + keep * tone.b + f * lit * 0.5f, 0.9f);
        }
    }
    // glints: a four-pointed star on the upper left of Q and of Z
    const float advance = 6.2f * unit / 2;
    float wordLeft = centre - (advance * 7 - 0.6f * unit) / 2;
    for (float gx : {wordLeft + 0.5f * unit / 2, wordLeft + 3 * advance + 0.6f * unit / 2}) {
        Mask glint = makeMask(pictureWidth, pictureHeight);
        maskLine(glint, gx - 18, top + 6, gx + 18, top + 6, 1.6f);
        maskLine(glint, gx, top - 4, gx, top + 30, 1.2f);
        maskSoftDot(glint, gx, top + 6, 7, 10);
        addMask(c, glint, {0.35f, 0.34f, 0.3f});
    }
    // Both small lines stand above the word, the tag at the end of the second, so that nothing
    // but the posts lies below the letters: the posts rise towards the word's lower edge, and
    // below it a line would be crossed by their crowns whenever the eye is low. The glints' upper
    // arms stop short of the second line. Cells nearly touching, so the lines read as solid type
    // at this small size; pale cream on the sky, the tag pale gold.
    PixelStyle small = pixels(3.4f, wideSqueeze, 1);
    small.gap = 0.06f;
    const char* tagline = "THIRTEEN SCENES AND ONE TIDE";
    const float tagGap = 15, tagWidth = measurePixelText(small, "[29]");
    float lineLeft = centre - (measurePixelText(small, tagline) + tagGap + tagWidth) / 2;
    float lineRight = lineLeft + measurePixelText(small, tagline);
    // the first line a size smaller, so the two have a little air between them
    PixelStyle smaller = small;
    smaller.cell = 2.8f;
    addPixelText(c, smaller, "A REAL-TIME DEMO", centre, 2, Align::centre, onTitleSky({236, 222, 205}), 0.0f);
    addPixelText(c, small, tagline, lineLeft, 30, Align::left, onTitleSky({240, 228, 212}), 0.2f, 2);
    addPixelText(c, small, "[29]", lineRight + tagGap, 30, Align::left, onTitleSky({255, 205, 120}), 0.3f, 2);
    Mask rules = makeMask(pictureWidth, pictureHeight);
    maskRect(rules, centre - 186, 11.5f, centre - 84, 12.7f);
    maskRect(rules, centre + 84, 11.5f, centre + 186, 12.7f);
    addMask(c, rules, onTitleSky({210, 170, 140}));
    // The halo left of Q, the glint's left arm and the upper rule's end reach column 87, which
    // still showed as a glow at the right edge as the part ended; they fade out smoothly over the
    // nine columns just left of the Q's outline instead.
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < 104; ++x) {
            float ramp = std::clamp(float(x - 95) / 9, 0.0f, 1.0f);
            float keep = ramp * ramp * (3 - 2 * ramp);
            for (int k = 0; k < 3; ++k) c.rgb[(size_t(y) * pictureWidth + size_t(x)) * 3 + size_t(k)] *= keep;
        }
    return c;
}

Canvas credits() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // In the lower half of the picture, which lands in the lower third of the frame: the body
    // fills the disc's upper half, the credits its lower.
    addPixelText(c, pixels(3.8f, wideSqueeze, 1.5f), "CREDITS", 256, 119, Align::centre, white, 0.4f);
    Mask rule = makeMask(pictureWidth, pictureHeight);
    maskRect(rule, 205, 151, 307, 153);
    addMask(c, rule, {0.7f, 0.7f, 0.7f});
    // who made it, by role, under the names the demo's parts carry; the rows 26.5 apart, half a
    // line of dark between them; with the heading they end just inside the picture's bottom
    // edge, as low as they can go, to leave the body above them its room
    const char* rows[][2] = {{"code", "kestra"}, {"graphics", "torvel"}, {"music", "tidemoss"}, {"direction", "quarzel crew"}};
    float y = 158;
    for (auto& row : rows) {
        addPixelText(c, pixels(2.6f, wideSqueeze), row[0], 240, y, Align::right, {0.75f, 0.72f, 0.68f}, 0.3f, 2);
        addPixelText(c, pixels(2.6f, wideSqueeze), row[1], 260, y, Align::left, white, 0.3f, 2);
        y += 26.5f;
    }
    return c;
}

// A frame around the middle, where the plasma body and the credits sit: corner brackets, and a big
// thin cross on each side, well clear of the body.
Canvas crosses() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    float l = mediumLeft + 4, r = mediumRight - 4, t = 28, b = 232, arm = 36, w = 3;
    maskRect(m, l, t, l + arm, t + w);
    maskRect(m, l, t, l + w, t + arm);
    maskRect(m, r - arm, t, r, t + w);
    maskRect(m, r - w, t, r, t + arm);
    maskRect(m, l, b - w, l + arm, b);
    maskRect(m, l, b - arm, l + w, b);
    maskRect(m, r - arm, b - w, r, b);
    maskRect(m, r - w, b - arm, r, b);
    // the crosses keep to the brackets' columns, outside the rim of the disc behind the body,
    // nearer the brackets' outer edge, since the disc reaches close to the brackets' inner ends
    for (float x : {l + 13, r - 13}) {
        maskLine(m, x - 18 * mediumSqueeze, 112, x + 18 * mediumSqueeze, 148, 1.6f, 0.7f);
        maskLine(m, x - 18 * mediumSqueeze, 148, x + 18 * mediumSqueeze, 112, 1.6f, 0.7f);
    }
    addGlowing(c, m, white, 3, 0.5f);
    return c;
}

// The three strips over the hall and the shaft are light, not marks: the same soft band, laid
// subtracted across the middle of the frame and added above and below it, darkens the hall's far
// end and the heart of the swarm and lifts the vault, the floor and the crater round them. The
// band fades to black well inside every edge of the picture, so none of the three rectangles shows
// a border, and it has no shape of its own to read as a sign: a few broad swells across the width
// keep it from looking like a flat wash, and nothing finer, which reads as scan lines.
Canvas rings() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    const float peak = 0.34f;
    auto ease = [](float edge, float t) {
        float s = std::clamp(t / edge, 0.0f, 1.0f);
        return s * s * (3 - 2 * s);
    };
    for (int y = 0; y < pictureHeight; ++y) {
        float v = (float(y) + 0.5f) / float(pictureHeight);
        float down = std::sin(pi * v);
        down *= down;
        for (int x = 0; x < pictureWidth; ++x) {
            float u = (float(x) + 0.5f) / float(pictureWidth);
            float across = ease(0.3f, u) * ease(0.3f, 1 - u);
            // a few broad swells across the width, too slow to read as lines or shapes
            float swell = 1 + 0.12f * std::sin(2 * pi * (1.7f * u + 0.15f)) * std::sin(2 * pi * (0.6f * u + 0.3f) + 2 * v);
            float value = peak * across * down * swell;
            float* p = &c.rgb[(size_t(y) * size_t(pictureWidth) + size_t(x)) * 3];
            p[0] = p[1] = p[2] = value;
        }
    }
    return c;
}

Canvas objects() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    float l = mediumLeft + 6, t = 22, b = 234;
    // registration corners, like a drawing sheet, out near the frame's edges: the machine's disc
    // reaches almost to the right edge, and corners drawn closer in ran into its rim. No centre
    // cross, since the sheet's centre falls on the disc's rim. The lower corners sit at the
    // picture's foot, in the frame's row 389, so the machine's stand ends inside them.
    const float frameLeft = mediumLeft - 2, frameRight = mediumRight + 3, frameTop = 12, frameBottom = 253;
    float arm = 22;
    for (float x : {frameLeft, frameRight})
        for (float y : {frameTop, frameBottom}) {
            float dx = x == frameLeft ? 1.0f : -1.0f, dy = y == frameTop ? 1.0f : -1.0f;
            maskLine(m, x, y, x + dx * arm, y, 2);
            maskLine(m, x, y, x, y + dy * arm, 2);
        }
    // The machine fills the middle and the right of the frame, its disc reaching the right edge:
    // the word, the figure number, the scale and the notes keep to a column down the left, on the
    // bare rust, each short enough to end before the gears' rim.
    addPixelText(c, pixels(3.3f, mediumSqueeze), "OBJECTS", l + 8, t + 6, Align::left, white, 0.4f);
    addPixelText(c, pixels(2.0f, mediumSqueeze), "FIG. 05", l + 8, t + 36, Align::left, {0.7f, 0.7f, 0.7f}, 0);
    // The notes are set one line height and a gap apart, and the scale stops above them.
    PixelStyle small = pixels(2.0f, mediumSqueeze);
    addPixelText(c, small, "FIVE BODIES", l + 8, b - 60, Align::left, {0.8f, 0.8f, 0.8f}, 0);
    addPixelText(c, small, "ONE AXIS", l + 8, b - 41, Align::left, {0.8f, 0.8f, 0.8f}, 0);
    addPixelText(c, small, "TURNING BOTH WAYS", l + 8, b - 22, Align::left, {0.7f, 0.7f, 0.7f}, 0);
    for (int i = 0; i <= 9; ++i) {
        float y = 76 + float(i) * 9.0f;
        maskLine(m, l + 2, y, l + (i % 4 ? 8.0f : 14.0f), y, 1.2f, 0.7f);
    }
    addGlowing(c, m, white, 2, 0.4f);
    return c;
}

// One line along the top of the picture, on the calm rust above the gates: the word, a stream of
// dots running off it, and the note it runs into.
Canvas particleWord() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    const float top = 3;
    float w = addPixelText(c, pixels(5, mediumSqueeze), "PART", mediumLeft + 10, top, Align::left, white, 0.45f);
    PixelStyle note = pixels(3, mediumSqueeze);
    const char* noteText = "OF THE STREAM";
    float noteLeft = mediumRight - 6 - measurePixelText(note, noteText);
    // the note's foot on the word's
    addPixelText(c, note, noteText, mediumRight - 6, top + 14, Align::right, {0.75f, 0.75f, 0.75f}, 0);
    // Between the word and its note the stream itself: a streak that thins and fades as it runs
    // on, where a row of dots read as words left out.
    Mask m = makeMask(pictureWidth, pictureHeight);
    const float from = mediumLeft + 10 + w + 12, to = noteLeft - 10, y = top + 28;
    const int pieces = 24;
    for (int i = 0; i < pieces; ++i) {
        float a = float(i) / pieces, b = float(i + 1) / pieces;
        maskLine(m, from + (to - from) * a, y, from + (to - from) * b, y, 6.0f - 4.8f * a, 1.0f - 0.5f * a);
    }
    addGlowing(c, m, white, 3, 0.45f);
    return c;
}

// Part 6 takes this away from the frame (it can only darken), fifty times along the rail: a dot
// the width of the whole square smeared into broad dark blurs, and one filling a little over half
// of it still left, near the eye, a black smudge over the ledge; this one fills under half, about as
// small as a dot can be and still fade without a rim (a steeper one shows its edge as a ring when
// the eye is close), so the stream reads as a row of small dark beads.
Canvas particle() {
    Canvas c = makeCanvas(256, 256);
    Mask m = makeMask(256, 256);
    maskSoftDot(m, 128, 128, 60, 60);
    addMask(c, m, {0.95f, 0.95f, 0.95f});
    return c;
}

// A greetings list as a party screen shows it: the word on top, people in the left column and
// groups in the right, each column hard against its margin (30 pixels of the frame's 640 in from
// the edge), and the viewer on the last line. The armillary sphere tumbles in the middle, wider
// than high on screen and up to 340 pixels across, so the columns keep a small face, the longest
// names take the top and bottom rows, where the sphere is narrowest, and the shortest the middle
// ones, where it is widest. The part's swing and pushes carry the rings out to the left far more
// often than to the right, so the left column holds the people, whose middle names are the shortest.
Canvas greetings() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    addPixelText(c, pixels(5, squareSqueeze, 1.2f), "GREETINGS", 256, 2, Align::centre, white, 0.45f);
    const char* groups[] = {"HALCYON DRIFT", "NULLSECTOR", "POLYFROST", "TAPEGOAT", "MIRRORBYTE", "KOBALT NINE"};
    const char* people[] = {"LIL BITWIDOW", "DR. OKAPI", "VEXA", "TAMSK", "ORRIN", "JUNO PASKAL"};
    // the picture's columns 28 and 484 lie 30 pixels in from the frame's edges
    const float left = 30, right = 482;
    PixelStyle line = pixels(1.8f, squareSqueeze);
    // each column's head, small and dim in the free corners beside the word, so the columns read
    // as people and groups without a row of their own
    PixelStyle head = pixels(1.5f, squareSqueeze);
    addPixelText(c, head, "PEOPLE", left, 20, Align::left, {0.55f, 0.6f, 0.66f}, 0);
    addPixelText(c, head, "GROUPS", right, 20, Align::right, {0.66f, 0.62f, 0.55f}, 0);
    // the rows close enough that the last line keeps a clear gap below them
    float y = 48;
    for (int i = 0; i < 6; ++i) {
        addPixelText(c, line, people[i], left, y, Align::left, {0.66f, 0.72f, 0.78f}, 0.25f, 2);
        addPixelText(c, line, groups[i], right, y, Align::right, {0.78f, 0.74f, 0.66f}, 0.25f, 2);
        y += 32;
    }
    addPixelText(c, pixels(2, squareSqueeze), "AND YOU, IN THE DARK, WATCHING", 256, 240, Align::centre,
                 {0.7f, 0.7f, 0.7f}, 0);
    return c;
}

Canvas ever() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // one word, low in the frame, below the body, cut by a thin line
    PixelStyle big = pixels(10, squareSqueeze, 1);
    Mask face = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
    maskPixelText(face, edge, big, "EVER", 256, 182, Align::centre);
    Mask cut = makeMask(pictureWidth, pictureHeight);
    maskRect(cut, 0, 212, 512, 217);
    invertMask(cut);
    multiplyMask(face, cut);
    multiplyMask(edge, cut);
    addGlowing(c, face, {0.85f, 0.85f, 0.85f}, 5, 0.5f);
    addMask(c, edge, {0.3f, 0.3f, 0.3f});
    return c;
}

// Copies the cells of one letter of the pixel face from `from` into `to`, some left out and the
// rest lifted and loosened: `drop` is the share left out, `drift` how far the others fly, in
// cells. The letter's grid starts at (left, top) with cells cw wide and ch tall; the choice of cells
// is a fixed hash, so the picture is the same on every build.
void scatterCells(const Mask& from, Mask& to, float left, float top, float cw, float ch, float drop, float drift,
                  unsigned seed) {
    auto hash = [](unsigned v) {
        v ^= v >> 16;
        v *= 0x7feb352dU;
        v ^= v >> 15;
        v *= 0x846ca68bU;
        v ^= v >> 16;
        return float(v & 0xffffU) / 65535.0f;
    };
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 6; ++col) {
            unsigned key = seed * 131U + unsigned(row) * 7U + unsigned(col);
            // the letter loosens from its top: the higher cells rise the furthest, the foot stays
            if (hash(key * 3U) < drop) continue;
            float lift = drift * (0.4f + 0.6f * hash(key * 3U + 1)) * (1.2f - float(row) / 7);
            int dx = int((hash(key * 3U + 2) - 0.5f) * drift * 1.6f * cw), dy = -int(lift * 1.6f * ch);
            int x0 = int(left + float(col) * cw), y0 = int(top + float(row) * ch);
            for (int y = y0; y < int(top + float(row + 1) * ch); ++y)
                for (int x = x0; x < int(left + float(col + 1) * cw); ++x) {
                    int tx = x + dx, ty = y + dy;
                    if (x < 0 || y < 0 || x >= from.width || y >= from.height) continue;
                    if (tx < 0 || ty < 0 || tx >= to.width || ty >= to.height) continue;
                    float& v = to.value[size_t(ty) * size_t(to.width) + size_t(tx)];
                    v = std::max(v, from.value[size_t(y) * size_t(from.width) + size_t(x)]);
                }
        }
}

Canvas forget() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // no wider than the dark stone where the eye sees it narrowest, so no letter stands on the fog
    PixelStyle big = pixels(9, squareSqueeze, 1.4f);
    const char* letters[] = {"F", "O", "R", "G", "E", "T"};
    const float top = 150, cw = big.cell * big.xScale;
    float x = 256 - measurePixelText(big, "FORGET") / 2;
    for (int i = 0; i < 6; ++i) {
        // FOR stands whole, each letter a little fainter and softer than the one before; in GET the
        // word comes apart into its cells, more of them gone and the rest lifted further at every
        // letter, so even a still shows which way the word goes
        Mask face = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
        float w = maskPixelText(face, edge, big, letters[i], x, top, Align::left);
        if (i >= 3) {
            Mask scattered = makeMask(pictureWidth, pictureHeight);
            const float drop[] = {0.04f, 0.08f, 0.12f}, drift[] = {0.12f, 0.22f, 0.32f};
            scatterCells(face, scattered, x, top, cw, big.cell, drop[i - 3], drift[i - 3], unsigned(i));
            face = scattered;
        }
        const int blur[] = {0, 1, 2, 1, 1, 1};  // the loose cells of GET stay crisp
        blurMask(face, blur[i]);
        float bright = 1.0f - 0.09f * float(i);
        addMask(c, face, {bright, bright, bright});
        if (i < 3) addMask(c, edge, {0.3f, 0.3f, 0.3f});
        x += w + big.tracking * cw;
    }
    // the subtitle keeps a margin on both sides of the frame
    addPixelText(c, pixels(2.1f, squareSqueeze, 2), "WHAT LIES FURTHER THAN THE FOG", 256, 228, Align::centre,
                 {0.7f, 0.7f, 0.7f}, 0);
    return c;
}

Canvas invert() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // The word low in the picture, well under the tunnel's vanishing point (which falls on about
    // row 130, where the nested arches crowd together), on the bore's black floor, and under it
    // its reflection in that floor: the word upside down, fainter and fading out at the picture's
    // foot. The word is as large as the black floor between the walls allows, so it holds the
    // lower part of the frame, and the reflection is foreshortened, as a floor seen at a low angle
    // shows it, so that it stays whole above the picture's foot. The tunnel's last mesh, its light
    // rings, tints the picture cream, so the word stays short of white where it crosses a brass tile.
    const float top = 182, cell = 6, foreshortening = 0.68f;
    Mask word = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
    maskPixelText(word, edge, pixels(cell, squareSqueeze, 1), "INVERT", 256, top, Align::centre);
    addGlowing(c, word, {0.86f, 0.84f, 0.8f}, 4, 0.35f);
    addMask(c, edge, {0.14f, 0.14f, 0.14f});
    const float axis = top + 7 * cell + 3;  // a little under the word's foot
    Mask mirrored = makeMask(pictureWidth, pictureHeight);
    for (int y = int(axis); y < pictureHeight; ++y) {
        int from = int(axis - (float(y) - axis) / foreshortening);
        if (from < 0) continue;
        float fade = std::max(0.0f, 1.0f - (float(y) - axis) / float(pictureHeight - int(axis)));
        for (int x = 0; x < pictureWidth; ++x)
            mirrored.value[size_t(y) * pictureWidth + size_t(x)] = word.value[size_t(from) * pictureWidth + size_t(x)] * fade;
    }
    addMask(c, mirrored, {0.5f, 0.49f, 0.46f});
    return c;
}

Canvas outside() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // the words sit low and at about half the width, so the sunburst that opens above owns the
    // frame
    PixelStyle big = pixels(6, squareSqueeze, 1.3f);
    float w1 = addPixelText(c, big, "OUT", 96, 172, Align::left, white, 0.45f, 3);
    float w2 = addPixelText(c, big, "SIDE", 416, 172, Align::right, white, 0.45f, 3);
    // the horizon between them
    Mask m = makeMask(pictureWidth, pictureHeight);
    maskRect(m, 96 + w1 + 10, 192, 416 - w2 - 10, 193);
    addGlowing(c, m, white, 3, 0.45f);
    addPixelText(c, pixels(2.2f, squareSqueeze, 1), "QUARZEL [29] - THANK YOU FOR WATCHING", 256, 228, Align::centre,
                 {0.85f, 0.85f, 0.85f}, 0);
    return c;
}

}  // namespace

ContentPicture buildPicture(const std::string& entry) {
    struct Maker {
        const char* entry;
        Canvas (*make)();
    };
    static const Maker makers[] = {{"objects.pcx", objects}, {"rel29.pcx", title},     {"cred.pcx", credits},
                                   {"xxx.pcx", crosses},     {"ooo.pcx", rings},       {"part.pcx", particleWord},
                                   {"texture2.pcx", particle}, {"greet.pcx", greetings}, {"ever.pcx", ever},
                                   {"forget.pcx", forget},   {"invert.pcx", invert},   {"outside.pcx", outside}};
    for (const Maker& maker : makers)
        if (entry == maker.entry) return {entry, maker.make()};
    // only the library's own names are asked for
    assert(false && "no picture has that name");
    return {entry, makeCanvas(pictureWidth, pictureHeight)};
}

std::vector<ContentPicture> buildPictures() {
    std::vector<ContentPicture> pictures;
    for (const std::string& entry : libraryOrder())
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".pcx") == 0) pictures.push_back(buildPicture(entry));
    return pictures;
}

}  // namespace content
