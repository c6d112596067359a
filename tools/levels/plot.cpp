/*
 * Draws packed level windows into an RGB image in memory and writes it as a PNG. writeLevelPlot
 * sets the time scale from the number of windows, then paints back to front: guides, channel bars,
 * sum bars, frames and, given a font, labels. Later layers cover earlier ones, so that order
 * decides what stays visible. The drawing ends in blend, which clips to the image and mixes
 * colours, while PlotLayout turns seconds, levels and sums into pixels for all the layers. Failure
 * comes back as a message, success as an empty string.
 */
#include "tools/levels/plot.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/fonts.h"
#include "platform/png_file.h"
#include "sound/level.h"
#include "tools/levels/levels.h"

namespace tidemoss {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Image {
    int width, height;
    std::vector<uint8_t> rgb;
};

Image makeImage(int width, int height, Rgb background) {
    Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = background.r;
        image.rgb[i + 1] = background.g;
        image.rgb[i + 2] = background.b;
    }
    return image;
}

// Coordinates outside the image are dropped here, so callers may draw past an edge without checks
// of their own. An alpha of 0 or less leaves the pixel alone, and more than 1 counts as 1. A
// channel of 255 mixed with 40 at 0.5 gives 147.5, which rounds to 148.
void blend(Image& image, int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
    uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    alpha = std::min(alpha, 1.0f);
    p[0] = uint8_t(std::lround(p[0] + (c.r - p[0]) * alpha));
    p[1] = uint8_t(std::lround(p[1] + (c.g - p[1]) * alpha));
    p[2] = uint8_t(std::lround(p[2] + (c.b - p[2]) * alpha));
}

// Fills [x0, x1) x [y0, y1), in any corner order.
void fill(Image& image, int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f) {
    // Bars grow upwards from a base line, which gives y0 > y1; swapping makes those calls work.
    // Equal corners enclose nothing, so a level of 0 paints no pixel.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(image, x, y, c, alpha);
}

// Three pixels on, three off, counted from the image's edge instead of y0, so separate calls keep
// the same phase.
void dashedVertical(Image& image, int x, int y0, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
        if ((y / 3) % 2 == 0) blend(image, x, y, c, 1.0f);
}

void dashedHorizontal(Image& image, int x0, int x1, int y, Rgb c, float alpha = 1.0f) {
    for (int x = x0; x < x1; ++x)
        if ((x / 4) % 2 == 0) blend(image, x, y, c, alpha);
}

enum class Align { left, centre, right };

// Renders glyph by glyph, with x as the pen; centring and right alignment first shift it by the
// measured width. Each byte is looked up as a character code of its own, so the text should be
// plain ASCII. Without a loaded face nothing is drawn, so drawFrames can run with no font.
void drawText(Image& image, FontFace& font, const std::string& text, int x, int baseline, int pixels, Rgb colour,
              Align align = Align::left) {
    if (!font.face) return;
    int width = fontTextWidth(font, text, pixels);
    if (align == Align::centre) x -= width / 2;
    if (align == Align::right) x -= width;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(pixels));
    for (unsigned char ch : text) {
        // The face has a single glyph slot that the next load overwrites, so each glyph is blended
        // before going on. A character that fails to load is skipped without moving the pen.
        if (FT_Load_Char(font.face, ch, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = font.face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                uint8_t coverage = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                blend(image, x + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), colour,
                      coverage / 255.0f);
            }
        // The advance is in 26.6 fixed point: 640 means 10 pixels.
        x += int(g->advance.x >> 6);
    }
}

std::string clockText(double seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", int(seconds) / 60, int(seconds) % 60);
    return text;
}

}  // namespace

std::string findPlotFont() { return findDejaVuFont("DejaVuSans.ttf"); }

namespace {

const Rgb paper{255, 255, 255}, ink{40, 40, 48}, grid{200, 200, 206}, partLine{150, 150, 160};
const Rgb leftLight{150, 214, 204}, leftDark{32, 140, 128}, rightLight{246, 190, 168}, rightDark{214, 96, 60};
const Rgb sumLight{170, 190, 232}, sumDark{52, 82, 160}, threshold{214, 40, 40}, bandTint{236, 238, 246};

// Where everything goes: the channel panel above, the part numbers, the sum panel below.
struct PlotLayout {
    // Positions are spelled out as sums, so a new margin or panel height has to be changed in each
    // sum that contains it.
    int width = 1200, height = 560;
    int left = 64, right = 1200 - 16;
    int channelTop = 44, channelHeight = 208, channelMid = 44 + 104;
    int labelRow = 44 + 208 + 22;
    int sumTop = 44 + 208 + 22 + 12, sumHeight = 208, sumBottom = 44 + 208 + 22 + 12 + 208;
    double seconds = 0;
    int plotWidth() const { return right - left; }
    // Needs seconds above 0. The plot is 1120 pixels wide, so 70 s into a 280 s piece falls at 64
    // + 280 = 344. Nothing is clamped: times past the end land right of the plot.
    int xOf(double t) const { return left + int(std::lround(t / seconds * plotWidth())); }
    // Two pixels of each half stay free, so a full 128 stops short of the frame: 102 pixels from
    // the middle, at y 46 for up and 250 for down.
    int channelY(int level, bool up) const {
        return channelMid + (up ? -1 : 1) * int(std::lround(level * (channelHeight / 2.0 - 2) / 128.0));
    }
    int sumY(int sum) const { return sumBottom - int(std::lround(sum * double(sumHeight - 2) / 256.0)); }
};

// The loudest and quietest window under one pixel column.
struct ColumnRange {
    int maxL = 0, maxR = 0, maxSum = 0, minL = 128, minR = 128, minSum = 256;
};

// With 15000 windows, column 0 reads 0 to 12 and column 1 starts at 13: one column ends where the
// next begins, so no window is left out. With fewer windows than columns, w0 + 1 still gives each
// column one window, which neighbours then share.
ColumnRange columnRange(const std::vector<uint32_t>& windows, const PlotLayout& layout, int x) {
    size_t w0 = size_t(double(x) / layout.plotWidth() * windows.size());
    size_t w1 = std::max(w0 + 1, size_t(double(x + 1) / layout.plotWidth() * windows.size()));
    ColumnRange c;
    for (size_t w = w0; w < std::min(w1, windows.size()); ++w) {
        int l = int(windows[w] & 0xFFFF), r = int(windows[w] >> 16);
        c.maxL = std::max(c.maxL, l);
        c.maxR = std::max(c.maxR, r);
        c.minL = std::min(c.minL, l);
        c.minR = std::min(c.minR, r);
        // The sum is taken within one window: 100 + 0 followed by 0 + 100 peaks at 100, where maxL
        // + maxR would say 200.
        c.maxSum = std::max(c.maxSum, l + r);
        c.minSum = std::min(c.minSum, l + r);
    }
    return c;
}

// What the level-driven parts look for: the meter's bands behind part 7; and the grid.
void drawGuides(Image& image, const PlotLayout& p) {
    int meterFrom = p.xOf(demoPartStart(7)), meterTo = p.xOf(demoPartEnds[6]);
    // Tints every second band, from edge b + 1 to edge b + 2; the lowest edge is one band width
    // above 0.
    for (int b = 0; b < meterBands; b += 2)
        fill(image, meterFrom, p.sumY(meterBandWidth * (b + 1)), meterTo, p.sumY(meterBandWidth * (b + 2)), bandTint);
    for (int level : {32, 64, 96}) {
        dashedHorizontal(image, p.left, p.right, p.channelY(level, true), grid);
        dashedHorizontal(image, p.left, p.right, p.channelY(level, false), grid);
    }
    for (int sum : {64, 128, 192}) dashedHorizontal(image, p.left, p.right, p.sumY(sum), grid);
}

// One column per pixel: the lightest shade reaches the loudest window in it, the darker the
// quietest, so both the hits and the floor between them show. Left channel up, right down.
void drawChannelPanel(Image& image, const PlotLayout& p, const std::vector<uint32_t>& windows) {
    for (int x = 0; x < p.plotWidth(); ++x) {
        ColumnRange c = columnRange(windows, p, x);
        int px = p.left + x;
        // Light goes first, since the dark bar covers part of it. The right channel begins one
        // pixel below channelMid, which leaves that row to the middle line.
        fill(image, px, p.channelMid, px + 1, p.channelY(c.maxL, true), leftLight);
        fill(image, px, p.channelMid, px + 1, p.channelY(c.minL, true), leftDark);
        fill(image, px, p.channelMid + 1, px + 1, p.channelY(c.maxR, false) + 1, rightLight);
        fill(image, px, p.channelMid + 1, px + 1, p.channelY(c.minR, false) + 1, rightDark);
    }
}

// The sum the demo reads, with the meter's band edges over part 7 and the beat threshold over
// part 1.
void drawSumPanel(Image& image, const PlotLayout& p, const std::vector<uint32_t>& windows) {
    for (int x = 0; x < p.plotWidth(); ++x) {
        ColumnRange c = columnRange(windows, p, x);
        int px = p.left + x;
        fill(image, px, p.sumBottom, px + 1, p.sumY(c.maxSum), sumLight);
        fill(image, px, p.sumBottom, px + 1, p.sumY(c.minSum), sumDark);
    }
    int meterFrom = p.xOf(demoPartStart(7)), meterTo = p.xOf(demoPartEnds[6]);
    // The bars have covered the tinted bands by now, so the edges are marked over them at half
    // strength. meterBands bands have meterBands + 1 edges.
    for (int b = 1; b <= meterBands + 1; ++b)
        dashedHorizontal(image, meterFrom, meterTo, p.sumY(meterBandWidth * b), ink, 0.5f);
    fill(image, p.left, p.sumY(beatThreshold), p.xOf(demoPartEnds[0]), p.sumY(beatThreshold) + 1, threshold);
}

// Frames, part changes and their numbers.
void drawFrames(Image& image, const PlotLayout& p, FontFace& font) {
    for (int y : {p.channelTop, p.channelTop + p.channelHeight, p.sumTop, p.sumBottom})
        fill(image, p.left, y, p.right, y + 1, ink);
    for (int x : {p.left, p.right}) {
        fill(image, x, p.channelTop, x + 1, p.channelTop + p.channelHeight + 1, ink);
        fill(image, x, p.sumTop, x + 1, p.sumBottom + 1, ink);
    }
    fill(image, p.left, p.channelMid, p.right, p.channelMid + 1, ink);
    for (int part = 1; part <= demoParts; ++part) {
        int x = p.xOf(demoPartEnds[part - 1]);
        // A part that ends with the music or later gets no line; the frame's right edge already
        // closes the plot.
        if (demoPartEnds[part - 1] < p.seconds) {
            dashedVertical(image, x, p.channelTop, p.channelTop + p.channelHeight, partLine);
            dashedVertical(image, x, p.sumTop, p.sumBottom, partLine);
        }
        int centre = (p.xOf(demoPartStart(part)) + x) / 2;
        drawText(image, font, std::to_string(part), centre, p.labelRow, 13, ink, Align::centre);
    }
}

void drawLabels(Image& image, const PlotLayout& p, FontFace& font, const std::string& title) {
    drawText(image, font, title, p.left, 28, 17, ink);
    drawText(image, font, "left", p.left - 8, p.channelTop + 40, 12, leftDark, Align::right);
    drawText(image, font, "right", p.left - 8, p.channelTop + p.channelHeight - 30, 12, rightDark, Align::right);
    drawText(image, font, "128", p.left - 8, p.channelTop + 12, 11, ink, Align::right);
    drawText(image, font, "0", p.left - 8, p.channelMid + 4, 11, ink, Align::right);
    drawText(image, font, "128", p.left - 8, p.channelTop + p.channelHeight, 11, ink, Align::right);
    drawText(image, font, "part", p.left - 8, p.labelRow, 12, ink, Align::right);
    drawText(image, font, "sum", p.left - 8, p.sumTop + 40, 12, sumDark, Align::right);
    drawText(image, font, "256", p.left - 8, p.sumTop + 12, 11, ink, Align::right);
    drawText(image, font, "128", p.left - 8, p.sumY(128) + 4, 11, ink, Align::right);
    // The text 30 is fixed, here and in the caption, while its height follows beatThreshold;
    // change them together.
    drawText(image, font, "30", p.left - 8, p.sumY(beatThreshold) + 4, 11, threshold, Align::right);
    for (int t = 0; t <= int(p.seconds); t += 30) {
        int x = p.xOf(t);
        fill(image, x, p.sumBottom, x + 1, p.sumBottom + 5, ink);
        drawText(image, font, clockText(t), x, p.sumBottom + 19, 12, ink, Align::centre);
    }
    drawText(image, font,
             "Peak level per 20 ms, 0..128 per channel. Below: left + right, the sum the demo reads; "
             "red: 30, a beat in part 1; shaded: the meter bands of part 7.",
             p.left, p.height - 14, 12, ink);
}

std::string writeImage(const Image& image, int width, int height, const std::string& path) {
    // qlevels hands a temporary of the output helper, which it renames over the plot's name.
    std::string error;
    if (!writePngFile(path, PngPixels{width, height, 3, image.rgb.data()}, PngWrite::directly, false, error))
        return "cannot write " + error;
    return "";
}

}  // namespace

std::string writeLevelPlot(const std::vector<uint32_t>& windows, const std::string& title, const std::string& fontPath,
                           const std::string& path) {
    // An empty list would make seconds 0, and xOf divides by it.
    if (windows.empty()) return "nothing to plot";
    PlotLayout layout;
    layout.seconds = double(windows.size()) * double(levelWindowFrames) / demoSampleRate;
    Image image = makeImage(layout.width, layout.height, paper);
    FontFace font;
    bool haveFont = openFontFace(font, fontPath);
    drawGuides(image, layout);
    drawChannelPanel(image, layout, windows);
    drawSumPanel(image, layout, windows);
    drawFrames(image, layout, font);
    if (haveFont) drawLabels(image, layout, font, title);
    return writeImage(image, layout.width, layout.height, path);
}

}  // namespace tidemoss
