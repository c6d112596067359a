// The twelve pictures. Each is drawn for the rectangle the demo lays it on: the horizontal squeeze
// undoes that rectangle's stretch (a picture whose rectangle is three times as wide as high shows
// twice as wide as drawn), and content stays inside the part of the rectangle that lies on screen.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/content/content.h"

namespace content {

namespace {

constexpr int pictureWidth = 512, pictureHeight = 256;

// Horizontal squeezes of the three overlay shapes, and the columns that reach the screen.
constexpr float wideSqueeze = 0.5f;     // 300 x 100 rectangles: title, credits, strips
constexpr float mediumSqueeze = 0.75f;  // 400 x 200 at depth 110: parts 2, 5, 6
constexpr float squareSqueeze = 0.94f;  // 320 x 200 at depth 110: parts 7, 9, 10, 11, 13
constexpr float mediumLeft = 72, mediumRight = 440;

const Rgb white{1, 1, 1};

TextStyle style(const char* font, float size, float squeeze, float tracking = 0) {
    TextStyle s;
    s.font = font;
    s.pixelHeight = size;
    s.xScale = squeeze;
    s.tracking = tracking;
    return s;
}

// Draws `mask` with a soft glow of itself underneath.
void addGlowing(Canvas& canvas, const Mask& mask, Rgb colour, int radius, float glow) {
    Mask halo = mask;
    blurMask(halo, radius);
    addMask(canvas, halo, {colour.r * glow, colour.g * glow, colour.b * glow});
    addMask(canvas, mask, colour);
}

Canvas title() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask word = makeMask(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-Bold.ttf", 132, wideSqueeze, -2);
    TextStyle thin = style("DejaVuSans-ExtraLight.ttf", 132, wideSqueeze, 0);
    float wordWidth = measureText(big, "quarzel");
    float numberWidth = measureText(thin, "[29]");
    float gap = 16;
    float left = (pictureWidth - wordWidth - gap - numberWidth) / 2;
    maskText(word, big, "quarzel", left, 160, Align::left);
    Mask number = makeMask(pictureWidth, pictureHeight);
    maskText(number, thin, "[29]", left + wordWidth + gap, 160, Align::left);
    // The title is added to a fogged, pale scene: at two thirds of full brightness it stays
    // below white over everything but the palest fog.
    const Rgb titleWhite{0.66f, 0.64f, 0.6f};
    addGlowing(c, word, titleWhite, 6, 0.5f);
    addGlowing(c, number, {0.66f, 0.52f, 0.36f}, 4, 0.5f);
    Mask rules = makeMask(pictureWidth, pictureHeight);
    maskRect(rules, 30, 196, 482, 198.5f);
    maskRect(rules, 30, 40, 170, 41.5f, 0.6f);
    maskRect(rules, 342, 40, 482, 41.5f, 0.6f);
    TextStyle small = style("DejaVuSans.ttf", 20, wideSqueeze, 3);
    maskText(rules, small, "a real-time demo", 256, 48, Align::centre, 0.85f);
    maskText(rules, small, "thirteen scenes and one tide", 256, 228, Align::centre, 0.75f);
    addMask(c, rules, {0.6f, 0.58f, 0.55f});
    return c;
}

Canvas credits() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    TextStyle head = style("DejaVuSans-Bold.ttf", 44, wideSqueeze, 6);
    maskText(m, head, "credits", 256, 58, Align::centre);
    maskRect(m, 176, 74, 336, 76);
    TextStyle role = style("DejaVuSans-Bold.ttf", 30, wideSqueeze, 2);
    TextStyle what = style("DejaVuSans.ttf", 30, wideSqueeze, 1);
    // who made it, by role, under the names the demo's parts carry
    const char* rows[][2] = {{"code", "kestra"}, {"graphics", "torvel"}, {"music", "tidemoss"}, {"direction", "quarzel crew"}};
    float y = 118;
    for (auto& row : rows) {
        maskText(m, role, row[0], 236, y, Align::right);
        maskRect(m, 246, y - 10, 254, y - 8, 0.8f);
        maskText(m, what, row[1], 264, y, Align::left, 0.85f);
        y += 38;
    }
    addGlowing(c, m, white, 3, 0.4f);
    return c;
}

// Frame of crosses around the middle, where the plasma body and the credits sit.
Canvas crosses() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    TextStyle small = style("DejaVuSans.ttf", 22, mediumSqueeze);
    const char* cross = "\xC3\x97";
    // two rows of small crosses, brighter towards the middle
    for (int i = 0; i < 25; ++i) {
        float x = mediumLeft + 8 + float(i) * (mediumRight - mediumLeft - 16) / 24.0f;
        float fade = 0.35f + 0.65f * std::exp(-std::pow((x - 256) / 120.0f, 2.0f));
        maskText(m, small, cross, x, 34, Align::centre, fade);
        maskText(m, small, cross, x, 236, Align::centre, fade);
    }
    // corner brackets
    float l = mediumLeft + 4, r = mediumRight - 4, t = 48, b = 212, arm = 36, w = 3;
    maskRect(m, l, t, l + arm, t + w);
    maskRect(m, l, t, l + w, t + arm);
    maskRect(m, r - arm, t, r, t + w);
    maskRect(m, r - w, t, r, t + arm);
    maskRect(m, l, b - w, l + arm, b);
    maskRect(m, l, b - arm, l + w, b);
    maskRect(m, r - arm, b - w, r, b);
    maskRect(m, r - w, b - arm, r, b);
    // one big thin cross on each side
    TextStyle big = style("DejaVuSans-ExtraLight.ttf", 120, mediumSqueeze);
    maskText(m, big, cross, l + 34, 170, Align::centre, 0.7f);
    maskText(m, big, cross, r - 34, 170, Align::centre, 0.7f);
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
    TextStyle big = style("DejaVuSans-Bold.ttf", 58, mediumSqueeze, 4);
    maskText(m, big, "objects", l + 8, b - 12, Align::left);
    TextStyle small = style("DejaVuSansMono.ttf", 15, mediumSqueeze);
    maskText(m, small, "five bodies", r - 8, b - 40, Align::right, 0.8f);
    maskText(m, small, "one axis", r - 8, b - 24, Align::right, 0.8f);
    maskText(m, small, "2d / rotating", l + 8, t + 26, Align::left, 0.7f);
    maskText(m, small, "fig. 05", r - 8, t + 26, Align::right, 0.7f);
    // scale ticks along the top edge
    for (int i = 0; i <= 20; ++i) {
        float x = 150 + float(i) * 10.6f;
        maskLine(m, x, t + 2, x, t + (i % 5 ? 8.0f : 14.0f), 1.2f, 0.7f);
    }
    addGlowing(c, m, white, 2, 0.4f);
    return c;
}

Canvas particleWord() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-Bold.ttf", 70, mediumSqueeze, 2);
    float w = maskText(m, big, "part", mediumLeft + 10, 222, Align::left);
    // a stream of dots running off the word
    float x = mediumLeft + 10 + w + 16;
    float size = 9;
    while (x < mediumRight - 4 && size > 1) {
        maskEllipse(m, x, 200, size * mediumSqueeze, size, 0);
        x += size * 2.6f + 4;
        size *= 0.88f;
    }
    TextStyle small = style("DejaVuSans.ttf", 17, mediumSqueeze, 4);
    maskText(m, small, "of the stream", mediumLeft + 14, 246, Align::left, 0.75f);
    TextStyle quiet = style("DejaVuSans.ttf", 16, mediumSqueeze, 3);
    maskText(m, quiet, "everything flows one way", mediumRight - 6, 30, Align::right, 0.6f);
    maskRect(m, mediumRight - 200, 38, mediumRight - 6, 39.5f, 0.5f);
    addGlowing(c, m, white, 3, 0.45f);
    return c;
}

Canvas particle() {
    Canvas c = makeCanvas(256, 256);
    Mask m = makeMask(256, 256);
    maskSoftDot(m, 128, 128, 124, 124);
    addMask(c, m, {0.95f, 0.95f, 0.95f});
    return c;
}

Canvas greetings() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    Mask m = makeMask(pictureWidth, pictureHeight);
    TextStyle head = style("DejaVuSans-Bold.ttf", 62, squareSqueeze, 1);
    // the middle of the picture stays free for the tumbling rings
    maskText(m, head, "greetings", 256, 58, Align::centre);
    maskRect(m, 176, 70, 336, 71.5f, 0.6f);
    TextStyle line = style("DejaVuSans.ttf", 22, squareSqueeze, 0.5f);
    maskText(m, line, "to every coder, musician and artist", 256, 194, Align::centre, 0.95f);
    maskText(m, line, "and every organiser of a party", 256, 218, Align::centre, 0.95f);
    TextStyle small = style("DejaVuSans-Bold.ttf", 16, squareSqueeze, 2);
    maskText(m, small, "and to you, in the dark, watching", 256, 244, Align::centre, 0.85f);
    addGlowing(c, m, white, 3, 0.45f);
    return c;
}

Canvas ever() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // one word, low in the frame, below the body
    Mask word = makeMask(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-Bold.ttf", 120, squareSqueeze, -3);
    maskText(word, big, "ever", 256, 236, Align::centre);
    // cut a thin line through the word
    Mask cut = makeMask(pictureWidth, pictureHeight);
    maskRect(cut, 0, 196, 512, 201);
    invertMask(cut);
    multiplyMask(word, cut);
    addGlowing(c, word, white, 5, 0.5f);
    return c;
}

Canvas forget() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-ExtraLight.ttf", 104, squareSqueeze, 6);
    const char* letters[] = {"f", "o", "r", "g", "e", "t"};
    float total = measureText(big, "forget");
    float x = 256 - total / 2;
    for (int i = 0; i < 6; ++i) {
        // each letter a little fainter and more blurred than the one before
        Mask m = makeMask(pictureWidth, pictureHeight);
        float w = maskText(m, big, letters[i], x, 214, Align::left);
        blurMask(m, i);
        float bright = 1.0f - 0.15f * float(i);
        addMask(c, m, {bright, bright, bright});
        x += w + big.tracking;
    }
    Mask small = makeMask(pictureWidth, pictureHeight);
    TextStyle line = style("DejaVuSans.ttf", 16, squareSqueeze, 8);
    maskText(small, line, "what lies further than the fog", 256, 244, Align::centre, 0.7f);
    addMask(c, small, white);
    return c;
}

Canvas invert() {
    Canvas c = makeCanvas(pictureWidth, pictureHeight);
    // the word, and the word again upside down above it, fading, as in a dark floor
    const float top = 164, bottom = 240;
    Mask word = makeMask(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-Bold.ttf", 84, squareSqueeze, 2);
    maskText(word, big, "invert", 256, bottom - 10, Align::centre);
    addGlowing(c, word, {0.55f, 0.53f, 0.5f}, 4, 0.4f);
    Mask mirrored = makeMask(pictureWidth, pictureHeight);
    for (int y = 0; y < int(top); ++y) {
        int from = int(2 * top) - y;  // mirror about the bar's upper edge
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
    Mask m = makeMask(pictureWidth, pictureHeight);
    TextStyle big = style("DejaVuSans-ExtraLight.ttf", 96, squareSqueeze, 10);
    maskText(m, big, "out", 24, 214, Align::left);
    maskText(m, big, "side", 488, 214, Align::right);
    // the horizon between them
    float w1 = measureText(big, "out"), w2 = measureText(big, "side");
    maskRect(m, 24 + w1 + 18, 178, 488 - w2 - 18, 180);
    TextStyle small = style("DejaVuSans.ttf", 17, squareSqueeze, 4);
    maskText(m, small, "quarzel [29]  \xC2\xB7  thank you for watching", 256, 246, Align::centre, 0.85f);
    addGlowing(c, m, white, 4, 0.45f);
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
