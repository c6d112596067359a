/*
 * Draws a recording's peak levels as a PNG chart: left above and right below a shared centre line,
 * with their sum in a second panel underneath. All drawing over the background ends in blend,
 * which clips to the image, so the shapes and glyphs need no bounds checks of their own. Later
 * drawing covers earlier, so the order matters: tint and grid, level columns, threshold lines,
 * frames, then the lettering. Time, channel level and sum each have one mapping to pixels, used
 * for data and guide lines alike. Failure comes back as a message, success as an empty string.
 */
#include "tools/tidemoss/plot.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/fonts.h"
#include "platform/png_file.h"
#include "sound/level.h"
#include "tools/tidemoss/levels.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Image {
    int width, height;
    // Three bytes per pixel, row after row from the top without padding; blend's index and the PNG
    // writer's input both rely on this.
    std::vector<uint8_t> rgb;
};

Image makeImage(int width, int height, Rgb background) {
    // The casts come before the multiplication, so the size is computed in size_t and not in int.
    Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = background.r;
        image.rgb[i + 1] = background.g;
        image.rgb[i + 2] = background.b;
    }
    return image;
}

// Moves each component toward `c` by `alpha`: 100 toward 200 at 0.25 gives 125. Half-transparent
// shapes that overlap therefore add up.
void blend(Image& image, int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
    uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    // With alpha at most 1 the result stays between the old and the new value, so it fits a byte.
    alpha = std::min(alpha, 1.0f);
    p[0] = uint8_t(std::lround(p[0] + (c.r - p[0]) * alpha));
    p[1] = uint8_t(std::lround(p[1] + (c.g - p[1]) * alpha));
    p[2] = uint8_t(std::lround(p[2] + (c.b - p[2]) * alpha));
}

// Fills [x0, x1) x [y0, y1), in any corner order.
void fill(Image& image, int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(image, x, y, c, alpha);
}

// Three rows on, three off, counted from the image's top and not from y0: a line from 44 draws row
// 44, skips 45 to 47 and goes on at 48.
void dashedVertical(Image& image, int x, int y0, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
        if ((y / 3) % 2 == 0) blend(image, x, y, c, 1.0f);
}

void dashedHorizontal(Image& image, int x0, int x1, int y, Rgb c, float alpha = 1.0f) {
    for (int x = x0; x < x1; ++x)
        if ((x / 4) % 2 == 0) blend(image, x, y, c, alpha);
}

enum class Align { left, centre, right };

// `x` is the left end, middle or right end of the text according to `align`; `baseline` is the row
// the letters stand on.
void drawText(Image& image, FontFace& font, const std::string& text, int x, int baseline, int pixels, Rgb colour,
              Align align = Align::left) {
    // The part numbers are drawn without asking whether the font opened, so this check has to
    // stay.
    if (!font.face) return;
    int width = fontTextWidth(font, text, pixels);
    if (align == Align::centre) x -= width / 2;
    if (align == Align::right) x -= width;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(pixels));
    // Each byte is one character code; unsigned keeps bytes above 127 from turning negative.
    for (unsigned char ch : text) {
        if (FT_Load_Char(font.face, ch, FT_LOAD_RENDER) != 0) continue;
        // The face has a single glyph slot that the next load overwrites, so each glyph is blended
        // before moving on.
        FT_GlyphSlot g = font.face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                uint8_t coverage = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                blend(image, x + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), colour,
                      coverage / 255.0f);
            }
        // FreeType gives the advance in 64ths of a pixel: 704 moves the pen by 11.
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

std::string writeLevelPlot(const std::vector<uint32_t>& windows, const std::string& title, const std::string& fontPath,
                           const std::string& path) {
    // Without windows the length would be 0, and xOf divides by it.
    if (windows.empty()) return "nothing to plot";
    const Rgb paper{255, 255, 255}, ink{40, 40, 48}, grid{200, 200, 206}, partLine{150, 150, 160};
    const Rgb leftLight{150, 214, 204}, leftDark{32, 140, 128}, rightLight{246, 190, 168}, rightDark{214, 96, 60};
    const Rgb sumLight{170, 190, 232}, sumDark{52, 82, 160}, threshold{214, 40, 40}, bandTint{236, 238, 246};

    const int width = 1200, height = 560;
    const int left = 64, right = width - 16;
    const int channelTop = 44, channelHeight = 208, channelMid = channelTop + channelHeight / 2;
    const int labelRow = channelTop + channelHeight + 22;
    const int sumTop = labelRow + 12, sumHeight = 208, sumBottom = sumTop + sumHeight;
    Image image = makeImage(width, height, paper);
    FontFace font;
    bool haveFont = openFontFace(font, fontPath);

    const double windowSeconds = double(levelWindowFrames) / demoSampleRate;
    const double seconds = double(windows.size()) * windowSeconds;
    const int plotWidth = right - left;
    // Time 0 falls on column 64 and the end of the levels on 1184, the right frame line.
    auto xOf = [&](double t) { return left + int(std::lround(t / seconds * plotWidth)); };
    // Level 128 reaches 102 pixels from the centre row 148, to row 46 or 250, two short of the
    // frame.
    auto channelY = [&](int level, bool up) {
        return channelMid + (up ? -1 : 1) * int(std::lround(level * (channelHeight / 2.0 - 2) / 128.0));
    };
    // The sum panel's floor is row 494; a sum of 128 lies at 391 and 256 at 288.
    auto sumY = [&](int sum) { return sumBottom - int(std::lround(sum * double(sumHeight - 2) / 256.0)); };

    // What the level-driven parts look for: the meter's bands behind part 7, the beat threshold
    // across part 1.
    int meterFrom = xOf(demoPartStart(7)), meterTo = xOf(demoPartEnds[6]);
    // Tints every other band. The first starts at one band width, not at zero, so the lowest
    // levels stay white.
    for (int b = 0; b < meterBands; b += 2)
        fill(image, meterFrom, sumY(meterBandWidth * (b + 1)), meterTo, sumY(meterBandWidth * (b + 2)), bandTint);
    for (int level : {32, 64, 96}) {
        dashedHorizontal(image, left, right, channelY(level, true), grid);
        dashedHorizontal(image, left, right, channelY(level, false), grid);
    }
    for (int sum : {64, 128, 192}) dashedHorizontal(image, left, right, sumY(sum), grid);

    // One column per pixel: the lightest shade reaches the loudest window in it, the darker the
    // quietest, so both the hits and the floor between them show.
    for (int x = 0; x < plotWidth; ++x) {
        size_t w0 = size_t(double(x) / plotWidth * windows.size());
        // At least one window per column: with 560 windows on 1120 columns, columns 0 and 1 both
        // show window 0.
        size_t w1 = std::max(w0 + 1, size_t(double(x + 1) / plotWidth * windows.size()));
        // The minima start at the top of each scale so that the first window replaces them.
        int maxL = 0, maxR = 0, maxSum = 0, minL = 128, minR = 128, minSum = 256;
        for (size_t w = w0; w < std::min(w1, windows.size()); ++w) {
            // A window packs the left peak in its low 16 bits and the right in its high 16.
            int l = int(windows[w] & 0xFFFF), r = int(windows[w] >> 16);
            maxL = std::max(maxL, l);
            maxR = std::max(maxR, r);
            minL = std::min(minL, l);
            minR = std::min(minR, r);
            // The sum is taken window by window, since the two channels' maxima may come from
            // different windows.
            maxSum = std::max(maxSum, l + r);
            minSum = std::min(minSum, l + r);
        }
        int px = left + x;
        // The light bar goes first because the dark one, never longer, is painted over its base.
        // Left ends above the centre row and right starts below it, so level 0 draws nothing.
        fill(image, px, channelMid, px + 1, channelY(maxL, true), leftLight);
        fill(image, px, channelMid, px + 1, channelY(minL, true), leftDark);
        fill(image, px, channelMid + 1, px + 1, channelY(maxR, false) + 1, rightLight);
        fill(image, px, channelMid + 1, px + 1, channelY(minR, false) + 1, rightDark);
        fill(image, px, sumBottom, px + 1, sumY(maxSum), sumLight);
        fill(image, px, sumBottom, px + 1, sumY(minSum), sumDark);
    }
    // Drawn after the columns, so the band edges stay visible across them.
    for (int b = 1; b <= meterBands + 1; ++b)
        dashedHorizontal(image, meterFrom, meterTo, sumY(meterBandWidth * b), ink, 0.5f);
    fill(image, left, sumY(beatThreshold), xOf(demoPartEnds[0]), sumY(beatThreshold) + 1, threshold);

    // Frames, part changes and their numbers.
    for (int y : {channelTop, channelTop + channelHeight, sumTop, sumBottom}) fill(image, left, y, right, y + 1, ink);
    for (int x : {left, right}) {
        fill(image, x, channelTop, x + 1, channelTop + channelHeight + 1, ink);
        fill(image, x, sumTop, x + 1, sumBottom + 1, ink);
    }
    fill(image, left, channelMid, right, channelMid + 1, ink);
    for (int part = 1; part <= demoParts; ++part) {
        int x = xOf(demoPartEnds[part - 1]);
        // A part change at or past the end of the levels gets no dashed line.
        if (demoPartEnds[part - 1] < seconds) {
            dashedVertical(image, x, channelTop, channelTop + channelHeight, partLine);
            dashedVertical(image, x, sumTop, sumBottom, partLine);
        }
        int centre = (xOf(demoPartStart(part)) + x) / 2;
        drawText(image, font, std::to_string(part), centre, labelRow, 13, ink, Align::centre);
    }

    if (haveFont) {
        drawText(image, font, title, left, 28, 17, ink);
        drawText(image, font, "left", left - 8, channelTop + 40, 12, leftDark, Align::right);
        drawText(image, font, "right", left - 8, channelTop + channelHeight - 30, 12, rightDark, Align::right);
        drawText(image, font, "128", left - 8, channelTop + 12, 11, ink, Align::right);
        drawText(image, font, "0", left - 8, channelMid + 4, 11, ink, Align::right);
        drawText(image, font, "128", left - 8, channelTop + channelHeight, 11, ink, Align::right);
        drawText(image, font, "part", left - 8, labelRow, 12, ink, Align::right);
        drawText(image, font, "sum", left - 8, sumTop + 40, 12, sumDark, Align::right);
        drawText(image, font, "256", left - 8, sumTop + 12, 11, ink, Align::right);
        drawText(image, font, "128", left - 8, sumY(128) + 4, 11, ink, Align::right);
        // This label and the caption spell out 30 while the line follows beatThreshold, so they
        // change together.
        drawText(image, font, "30", left - 8, sumY(beatThreshold) + 4, 11, threshold, Align::right);
        for (int t = 0; t <= int(seconds); t += 30) {
            int x = xOf(t);
            fill(image, x, sumBottom, x + 1, sumBottom + 5, ink);
            drawText(image, font, clockText(t), x, sumBottom + 19, 12, ink, Align::centre);
        }
        drawText(image, font,
                 "Peak level per 20 ms, 0..128 per channel. Below: left + right, the sum the demo reads; "
                 "red: 30, a beat in part 1; shaded: the meter bands of part 7.",
                 left, height - 14, 12, ink);
    }

    // qlevels hands a temporary of the output helper, which it renames over the plot's name.
    std::string error;
    // The writer gets a pointer into `image`, which must stay alive and unresized during the call.
    if (!writePngFile(path, PngPixels{width, height, 3, image.rgb.data()}, PngWrite::directly, false, error))
        return "cannot write " + error;
    return "";
}
