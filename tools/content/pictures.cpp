// The twelve pictures. Each is drawn for the rectangle the demo lays it on: the horizontal squeeze
// undoes that rectangle's stretch (a picture whose rectangle is three times as wide as high shows
// twice as wide as drawn), and content stays inside the part of the rectangle that lies on screen.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/content/content.h"
#include "tools/content/pixel_font.h"

namespace content {

namespace {

constexpr int pictureWidth = 512, pictureHeight = 256;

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
// lower half), an outline of one dim cell's edge around the word, a tag [29] cut into the last
// letter's shoulder and two glints of light on the first and fifth letters. The overlay is added,
// so dark is transparent: the bevel and the chrome are all brightness.
Canvas title() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    PixelStyle big = pixels(22, wideSqueeze, 1);
    big.gap = 0.05f;
    const char* word = "QUARZEL";
    const float top = 52;
    Mask face = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
    maskPixelText(face, edge, big, word, 256, top, Align::centre);
    // the outline: the word's faces grown by a few rows, less the faces themselves
    Mask outline = face;
    blurMask(outline, 4);
    for (size_t i = 0; i < outline.value.size(); ++i)
        outline.value[i] = std::min(1.0f, outline.value[i] * 3.0f) * (1.0f - face.value[i]);
    addMask(c, outline, {0.2f, 0.14f, 0.1f});
    // chrome: each row of the face its own brightness, a dark horizon across the fourth row
    for (int y = 0; y < pictureHeight; ++y) {
        float row = (float(y) - top) / big.cell;  // 0 to 7 down the letters
        Rgb tone;
        if (row < 3.0f) tone = {0.78f - 0.08f * row, 0.8f - 0.08f * row, 0.82f - 0.06f * row};
        else if (row < 3.6f) tone = {0.22f, 0.2f, 0.24f};
        else tone = {0.5f + 0.06f * (row - 3.6f), 0.36f + 0.03f * (row - 3.6f), 0.2f};
        for (int x = 0; x < pictureWidth; ++x) {
            size_t i = size_t(y) * pictureWidth + size_t(x);
            float f = face.value[i], e = edge.value[i];
            float* px = &c.rgb[i * 3];
            px[0] += f * tone.r + e * 0.22f;
            px[1] += f * tone.g + e * 0.22f;
            px[2] += f * tone.b + e * 0.2f;
        }
    }
    // glints: a four-pointed star on the upper left corner of Q and of Z
    float wordLeft = 256 - measurePixelText(big, word) / 2;
    float letter = (5 + big.tracking) * big.cell * big.xScale;
    for (float gx : {wordLeft + 0.6f * big.cell * big.xScale, wordLeft + 4 * letter + 0.6f * big.cell * big.xScale}) {
        Mask glint = makeMask(pictureWidth, pictureHeight);
        maskLine(glint, gx - 18, top + 3, gx + 18, top + 3, 1.6f);
        maskLine(glint, gx, top - 30, gx, top + 36, 1.2f);
        maskSoftDot(glint, gx, top + 3, 7, 10);
        addMask(c, glint, {0.3f, 0.3f, 0.28f});
    }
    // the tag and the lines above and below
    PixelStyle tag = pixels(5, wideSqueeze, 1);
    addPixelText(c, tag, "[29]", 256 + measurePixelText(big, word) / 2, top + 7 * big.cell + 8, Align::right,
                 {0.62f, 0.46f, 0.28f}, 0.3f, 2);
    PixelStyle small = pixels(3.4f, wideSqueeze, 1);
    addPixelText(c, small, "A REAL-TIME DEMO", 256, 18, Align::centre, {0.45f, 0.43f, 0.4f}, 0.0f);
    addPixelText(c, small, "THIRTEEN SCENES AND ONE TIDE", wordLeft, top + 7 * big.cell + 10, Align::left,
                 {0.4f, 0.38f, 0.35f}, 0.0f);
    Mask rules = makeMask(pictureWidth, pictureHeight);
    maskRect(rules, 30, 26, 160, 27.2f);
    maskRect(rules, 352, 26, 482, 27.2f);
    addMask(c, rules, {0.35f, 0.33f, 0.3f});
    return c;
}

Canvas credits() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    addPixelText(c, pixels(7, wideSqueeze, 1.5f), "CREDITS", 256, 30, Align::centre, white, 0.4f);
    Mask rule = makeMask(pictureWidth, pictureHeight);
    maskRect(rule, 176, 86, 336, 88);
    addMask(c, rule, {0.7f, 0.7f, 0.7f});
    // who made it, by role, under the names the demo's parts carry
    const char* rows[][2] = {{"code", "kestra"}, {"graphics", "torvel"}, {"music", "tidemoss"}, {"direction", "quarzel crew"}};
    float y = 106;
    for (auto& row : rows) {
        addPixelText(c, pixels(4.2f, wideSqueeze), row[0], 236, y, Align::right, {0.75f, 0.72f, 0.68f}, 0.3f, 2);
        addPixelText(c, pixels(4.2f, wideSqueeze), row[1], 264, y, Align::left, white, 0.3f, 2);
        y += 38;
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
    for (float x : {l + 30, r - 30}) {
        maskLine(m, x - 18 * mediumSqueeze, 112, x + 18 * mediumSqueeze, 148, 1.6f, 0.7f);
        maskLine(m, x - 18 * mediumSqueeze, 148, x + 18 * mediumSqueeze, 112, 1.6f, 0.7f);
    }
    addGlowing(c, m, white, 3, 0.5f);
    return c;
}

// The three strips over the hall and the shaft: a bead row, small rings on a hairline along each
// strip's lower edge and a fainter hairline along its upper one. The strips lie over the middle of
// the frame, so they keep to their edges and leave the subject between them to be seen; the middle
// strip darkens, the outer two brighten, so the beads read over dark and light alike.
Canvas rings() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    const int count = 15;
    for (int i = 0; i < count; ++i) {
        float cx = 256 + (float(i) - 7) * 30;
        float r = i % 2 ? 6.0f : 9.0f;
        maskEllipse(m, cx, 226, r * wideSqueeze * 2, r, 2.5f, i == 7 ? 1.0f : 0.8f);
    }
    maskRect(m, 24, 240, 488, 242, 0.55f);
    maskRect(m, 24, 16, 488, 17.5f, 0.3f);
    addGlowing(c, m, {0.85f, 0.85f, 0.85f}, 3, 0.3f);
    return c;
}

Canvas objects() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    float l = mediumLeft + 6, r = mediumRight - 6, t = 22, b = 234;
    // registration corners and a centre cross, like a drawing sheet
    float arm = 22;
    for (float x : {l, r})
        for (float y : {t, b}) {
            float dx = x == l ? 1.0f : -1.0f, dy = y == t ? 1.0f : -1.0f;
            maskLine(m, x, y, x + dx * arm, y, 2);
            maskLine(m, x, y, x, y + dy * arm, 2);
        }
    maskLine(m, 256 - 10, 128, 256 + 10, 128, 1.2f, 0.6f);
    maskLine(m, 256, 118, 256, 138, 1.2f, 0.6f);
    // the word across the top, over the rust above the machine; the notes in the lower corners
    addPixelText(c, pixels(6, mediumSqueeze), "OBJECTS", l + 8, t + 6, Align::left, white, 0.4f);
    PixelStyle small = pixels(2.6f, mediumSqueeze);
    addPixelText(c, small, "FIVE BODIES", r - 8, b - 44, Align::right, {0.8f, 0.8f, 0.8f}, 0);
    addPixelText(c, small, "ONE AXIS", r - 8, b - 28, Align::right, {0.8f, 0.8f, 0.8f}, 0);
    addPixelText(c, small, "2D / ROTATING", l + 8, b - 28, Align::left, {0.7f, 0.7f, 0.7f}, 0);
    addPixelText(c, small, "FIG. 05", r - 8, t + 18, Align::right, {0.7f, 0.7f, 0.7f}, 0);
    // scale ticks along the bottom edge
    for (int i = 0; i <= 20; ++i) {
        float x = 150 + float(i) * 10.6f;
        maskLine(m, x, b - 2, x, b - (i % 5 ? 8.0f : 14.0f), 1.2f, 0.7f);
    }
    addGlowing(c, m, white, 2, 0.4f);
    return c;
}

// The word low in the picture, where it lands on the dark stones under the gates rather than on
// the gates themselves; a stream of dots runs off it to the note at the right.
Canvas particleWord() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    float w = addPixelText(c, pixels(8, mediumSqueeze), "PART", mediumLeft + 10, 192, Align::left, white, 0.45f);
    PixelStyle note = pixels(3, mediumSqueeze);
    const char* noteText = "OF THE STREAM";
    float noteLeft = mediumRight - 6 - measurePixelText(note, noteText);
    addPixelText(c, note, noteText, mediumRight - 6, 227, Align::right, {0.75f, 0.75f, 0.75f}, 0);
    Mask m = makeMask(pictureWidth, pictureHeight);
    float x = mediumLeft + 10 + w + 14;
    float size = 7;
    while (x < noteLeft - 10 && size > 1) {
        maskEllipse(m, x, 236, size * mediumSqueeze, size, 0);
        x += size * 2.6f + 4;
        size *= 0.9f;
    }
    addGlowing(c, m, white, 3, 0.45f);
    addPixelText(c, pixels(2.6f, mediumSqueeze), "EVERYTHING FLOWS ONE WAY", mediumRight - 6, 16, Align::right,
                 {0.6f, 0.6f, 0.6f}, 0);
    return c;
}

Canvas particle() {
    Canvas c = makeCanvas(256, 256);
    Mask m = makeMask(256, 256);
    maskSoftDot(m, 128, 128, 124, 124);
    addMask(c, m, {0.95f, 0.95f, 0.95f});
    return c;
}

// A greetings list as a party screen shows it: the word on top, groups in the left column and
// people in the right, the middle of the picture kept clear for the tumbling rings.
Canvas greetings() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    addPixelText(c, pixels(6, squareSqueeze, 1.2f), "GREETINGS", 256, 8, Align::centre, white, 0.45f);
    const char* groups[] = {"NULLSECTOR", "POLYFROST", "KOBALT NINE", "HALCYON DRIFT", "TAPEGOAT", "MIRRORBYTE"};
    const char* people[] = {"VEXA", "ORRIN", "JUNO PASKAL", "TAMSK", "LIL BITWIDOW", "DR. OKAPI"};
    PixelStyle line = pixels(2.8f, squareSqueeze);
    float y = 64;
    for (int i = 0; i < 6; ++i) {
        addPixelText(c, line, groups[i], 14, y, Align::left, {0.78f, 0.74f, 0.66f}, 0.25f, 2);
        addPixelText(c, line, people[i], 498, y, Align::right, {0.66f, 0.72f, 0.78f}, 0.25f, 2);
        y += 26;
    }
    addPixelText(c, pixels(2.4f, squareSqueeze), "AND YOU, IN THE DARK, WATCHING", 256, 236, Align::centre,
                 {0.7f, 0.7f, 0.7f}, 0);
    return c;
}

Canvas ever() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // one word, low in the frame, below the body, cut by a thin line
    PixelStyle big = pixels(12, squareSqueeze, 1);
    Mask face = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
    maskPixelText(face, edge, big, "EVER", 256, 160, Align::centre);
    Mask cut = makeMask(pictureWidth, pictureHeight);
    maskRect(cut, 0, 196, 512, 201);
    invertMask(cut);
    multiplyMask(face, cut);
    multiplyMask(edge, cut);
    addGlowing(c, face, {0.85f, 0.85f, 0.85f}, 5, 0.5f);
    addMask(c, edge, {0.3f, 0.3f, 0.3f});
    return c;
}

Canvas forget() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    PixelStyle big = pixels(11, squareSqueeze, 1.4f);
    const char* letters[] = {"F", "O", "R", "G", "E", "T"};
    float x = 256 - measurePixelText(big, "FORGET") / 2;
    for (int i = 0; i < 6; ++i) {
        // each letter a little fainter and more blurred than the one before
        Mask face = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
        float w = maskPixelText(face, edge, big, letters[i], x, 140, Align::left);
        blurMask(face, i);
        float bright = 1.0f - 0.15f * float(i);
        addMask(c, face, {bright, bright, bright});
        if (i < 3) addMask(c, edge, {0.3f, 0.3f, 0.3f});
        x += w + big.tracking * big.cell * big.xScale;
    }
    addPixelText(c, pixels(2.6f, squareSqueeze, 2), "WHAT LIES FURTHER THAN THE FOG", 256, 230, Align::centre,
                 {0.7f, 0.7f, 0.7f}, 0);
    return c;
}

Canvas invert() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // the word, and the word again upside down above it, fading, as in a dark floor
    const float top = 164;
    Mask word = makeMask(pictureWidth, pictureHeight), edge = makeMask(pictureWidth, pictureHeight);
    maskPixelText(word, edge, pixels(9, squareSqueeze, 1), "INVERT", 256, top + 4, Align::centre);
    addGlowing(c, word, {0.55f, 0.53f, 0.5f}, 4, 0.4f);
    addMask(c, edge, {0.2f, 0.2f, 0.2f});
    Mask mirrored = makeMask(pictureWidth, pictureHeight);
    for (int y = 0; y < int(top); ++y) {
        int from = int(2 * top) - y;  // mirror about the word's upper edge
        if (from < 0 || from >= pictureHeight) continue;
        for (int x = 0; x < pictureWidth; ++x) {
            float fade = std::max(0.0f, 1.0f - (top - float(y)) / 110.0f);
            mirrored.value[size_t(y) * pictureWidth + size_t(x)] = word.value[size_t(from) * pictureWidth + size_t(x)] * fade;
        }
    }
    addMask(c, mirrored, {0.45f, 0.43f, 0.4f});
    return c;
}

Canvas outside() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    PixelStyle big = pixels(10, squareSqueeze, 1.3f);
    float w1 = addPixelText(c, big, "OUT", 24, 144, Align::left, white, 0.45f, 4);
    float w2 = addPixelText(c, big, "SIDE", 488, 144, Align::right, white, 0.45f, 4);
    // the horizon between them
    Mask m = makeMask(pictureWidth, pictureHeight);
    maskRect(m, 24 + w1 + 18, 178, 488 - w2 - 18, 180);
    addGlowing(c, m, white, 4, 0.45f);
    addPixelText(c, pixels(2.4f, squareSqueeze, 1), "QUARZEL [29] - THANK YOU FOR WATCHING", 256, 232, Align::centre,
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
