/*
 * Composes the sheet in memory as one RGB canvas and writes it out as a PNG at the end.
 * writeContactSheet sizes the canvas from the number of stills and the shape of the first one,
 * fills the background, draws the heading, then shrinks, pastes and labels each still in its grid
 * cell. drawText clips at the canvas edges, while paste relies on the caller's layout to stay
 * inside.
 */
#include "capture/contact_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "capture/frame_folder.h"
#include "platform/fonts.h"
#include "platform/png_file.h"

namespace {

// Sizes in pixels. Five thumbnails, four gaps and two margins make the sheet 1600 + 64 + 48 = 1712
// wide.
constexpr int columns = 5;
constexpr int thumbnailWidth = 320;
constexpr int margin = 24;
constexpr int gap = 16;
constexpr int labelHeight = 30;
constexpr int headerHeight = 56;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb background = {22, 22, 26};
constexpr Rgb ink = {235, 235, 235};
constexpr Rgb quiet = {150, 150, 160};

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

bool openFont(FontFace& font, const std::string& file) { return openFontFace(font, findDejaVuFont(file)); }

// `x` is where the pen starts and `baseline` the row the letters stand on. Bytes are looked up one
// by one as character codes, so the text has to be ASCII. Without an open face nothing is drawn.
void drawText(Canvas& canvas, FontFace& font, const std::string& text, int x, int baseline, int pixels, Rgb colour) {
    if (!font.face) return;
    FT_Set_Pixel_Sizes(font.face, 0, FT_UInt(pixels));
    for (unsigned char c : text) {
        if (FT_Load_Char(font.face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot glyph = font.face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top counts upwards from the baseline, while canvas rows count downwards.
            int y = baseline - glyph->bitmap_top + int(row);
            if (y < 0 || y >= canvas.height) continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int px = x + glyph->bitmap_left + int(column);
                if (px < 0 || px >= canvas.width) continue;
                unsigned coverage = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
                uint8_t* pixel = &canvas.rgb[(size_t(y) * canvas.width + px) * 3];
                const uint8_t source[3] = {colour.r, colour.g, colour.b};
                // Blends by coverage, 0 to 255: a channel of 235 over 22 at coverage 128 gives
                // (235 * 128 + 22 * 127) / 255 = 128.
                for (int k = 0; k < 3; ++k) pixel[k] = uint8_t((source[k] * coverage + pixel[k] * (255 - coverage)) / 255);
            }
        }
        // FreeType gives the advance in 64ths of a pixel.
        x += int(glyph->advance.x >> 6);
    }
}

// Copies whole rows without clipping: the picture must lie entirely inside the canvas.
void paste(Canvas& canvas, const std::vector<uint8_t>& rgb, int width, int height, int x, int y) {
    for (int row = 0; row < height; ++row)
        std::copy_n(&rgb[size_t(row) * width * 3], size_t(width) * 3, &canvas.rgb[(size_t(y + row) * canvas.width + x) * 3]);
}

std::string minutesText(double seconds) {
    // Rounded once to hundredths and then split: 75.5 s is 7550, shown as 1:15.50.
    int hundredths = int(seconds * 100 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return text;
}

}  // namespace

std::vector<uint8_t> shrinkRgb(const uint8_t* rgb, int width, int height, int toWidth, int toHeight) {
    std::vector<uint8_t> out(size_t(toWidth) * toHeight * 3);
    for (int y = 0; y < toHeight; ++y) {
        // Each box ends where the next begins, so no source row is lost or counted twice when
        // shrinking: from 1000 to 320, box 7 covers 21 to 24 and box 8 starts at 25. The max below
        // keeps a box at least one pixel deep when the target is larger than the source, which
        // also keeps `count` from being 0.
        int y0 = int(int64_t(y) * height / toHeight);
        int y1 = std::max(y0 + 1, int(int64_t(y + 1) * height / toHeight));
        for (int x = 0; x < toWidth; ++x) {
            int x0 = int(int64_t(x) * width / toWidth);
            int x1 = std::max(x0 + 1, int(int64_t(x + 1) * width / toWidth));
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 3; ++k) sum[k] += rgb[(size_t(sy) * width + sx) * 3 + k];
            unsigned count = unsigned((y1 - y0) * (x1 - x0));
            // Half the count is added to round to nearest: four pixels summing to 10 give (10 + 2)
            // / 4 = 3.
            for (int k = 0; k < 3; ++k) out[(size_t(y) * toWidth + x) * 3 + k] = uint8_t((sum[k] + count / 2) / count);
        }
    }
    return out;
}

bool writeContactSheet(const std::string& path, const std::vector<Still>& stills, std::string& error,
                       std::string& warning) {
    if (stills.empty()) {
        error = path + ": no stills to put on it";
        return false;
    }
    // The first still sets the cell shape for the whole sheet; one of other proportions would be
    // stretched to it.
    int thumbnailHeight = std::max(1, thumbnailWidth * stills[0].height / std::max(1, stills[0].width));
    // Rounded up, so that a partly filled row gets its space: 13 stills give 17 / 5 = 3 rows.
    int rows = int((stills.size() + columns - 1) / columns);
    Canvas canvas;
    canvas.width = 2 * margin + columns * thumbnailWidth + (columns - 1) * gap;
    canvas.height = headerHeight + margin + rows * (thumbnailHeight + labelHeight) + (rows - 1) * gap;
    canvas.rgb.resize(size_t(canvas.width) * canvas.height * 3);
    for (size_t i = 0; i < canvas.rgb.size(); i += 3) {
        canvas.rgb[i] = background.r;
        canvas.rgb[i + 1] = background.g;
        canvas.rgb[i + 2] = background.b;
    }

    FontFace regular;
    FontFace bold;
    if (!openFont(regular, "DejaVuSans.ttf") || !openFont(bold, "DejaVuSans-Bold.ttf"))
        warning = "no DejaVu Sans font found (Debian package fonts-dejavu-core); the contact sheet has no labels";

    drawText(canvas, bold, "quarzel", margin, 38, 26, ink);
    std::string subtitle = "the thirteen parts, each at the middle of its time";
    // Right-aligned: the width is measured at the same pixel size the text is drawn with.
    drawText(canvas, regular, subtitle, canvas.width - margin - fontTextWidth(regular, subtitle, 15), 36, 15, quiet);

    for (size_t i = 0; i < stills.size(); ++i) {
        const Still& still = stills[i];
        // Index 7 is column 2 of row 1; with thumbnails 240 high it lands at x = 24 + 2 * 336 =
        // 696, y = 56 + 286 = 342.
        int x = margin + int(i % columns) * (thumbnailWidth + gap);
        int y = headerHeight + int(i / columns) * (thumbnailHeight + labelHeight + gap);
        paste(canvas, shrinkRgb(still.rgb.data(), still.width, still.height, thumbnailWidth, thumbnailHeight),
              thumbnailWidth, thumbnailHeight, x, y);
        // 21 pixels into the 30-pixel label strip, which leaves room below for descenders.
        int baseline = y + thumbnailHeight + 21;
        drawText(canvas, bold, "Part " + std::to_string(still.part), x, baseline, 16, ink);
        std::string time = minutesText(still.seconds);
        drawText(canvas, regular, time, x + thumbnailWidth - fontTextWidth(regular, time, 15), baseline, 15, quiet);
    }
    return writePngFile(path, PngPixels{canvas.width, canvas.height, 3, canvas.rgb.data()}, PngWrite::directly, false, error);
}
