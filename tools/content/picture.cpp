/*
 * Draws shapes and text as coverage masks and lays them in colour on a floating-point canvas,
 * which becomes bytes only at the end. Hard-edged shapes are sampled by rasterise, while soft dots
 * and glyph bitmaps bring their own coverage; all of them reach the mask through accumulate, which
 * clips at the borders and caps at 1. Masks can then be blurred, inverted or multiplied before
 * addMask or paintMask applies them. Text shares one FreeType library and a cache of open faces,
 * filled on first use and kept until closeFonts. This state has no locking, so text has to be
 * drawn from one thread.
 */
#include "tools/content/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/fonts.h"

namespace content {

namespace {

FT_Library freetype = nullptr;
// Open faces by font file name. A font that failed to open is not entered, so the next text in it
// tries again.
std::map<std::string, FT_Face> faces;
std::string firstFontProblem;

// Keeps only the first problem. closeFonts does not clear it, so it can still be read after the
// fonts are released.
void noteFontProblem(const std::string& problem) {
    if (firstFontProblem.empty()) firstFontProblem = problem;
}

// The face of `font`, or nullptr (with the problem noted) when it cannot be had.
FT_Face faceFor(const std::string& font) {
    auto found = faces.find(font);
    if (found != faces.end()) return found->second;
    if (!freetype && FT_Init_FreeType(&freetype) != 0) {
        noteFontProblem("FreeType could not be initialised");
        return nullptr;
    }
    std::string path = fontPath(font);
    // fontPath has already noted the problem.
    if (path.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(freetype, path.c_str(), 0, &face) != 0) {
        noteFontProblem("cannot read the font " + path);
        return nullptr;
    }
    // Stored only once open, so the cache never holds a null face and closeFonts can release every
    // entry.
    faces[font] = face;
    return face;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void accumulate(Mask& mask, int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height || coverage <= 0) return;
    float& m = mask.value[size_t(y) * size_t(mask.width) + size_t(x)];
    // Coverage adds up: two shapes that each half cover a pixel along a shared edge give 0.5 + 0.5
    // = 1, with no seam, and 0.6 + 0.7 stops at 1.
    m = std::min(1.0f, m + coverage);
}

// Samples a coverage function on a 4 x 4 grid per pixel over a bounding box.
template <typename Inside>
void rasterise(Mask& mask, float x0, float y0, float x1, float y1, float value, Inside inside) {
    // The box is cut to the mask. A shape wholly outside leaves the start beyond the end, such as
    // 600 to 511 in a mask 512 wide, and the loops do nothing.
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(mask.width - 1, int(std::ceil(x1))), iy1 = std::min(mask.height - 1, int(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f)) ++hits;
            // For a rectangle from y 11.5 to 12.7, row 11 has 2 of its 4 sample rows inside and
            // gets 0.5, and row 12 has 3 and gets 0.75.
            accumulate(mask, x, y, value * float(hits) / 16.0f);
        }
    }
}

}  // namespace

Canvas makeCanvas(int width, int height) {
    Canvas c;
    c.width = width;
    c.height = height;
    c.rgb.assign(size_t(width) * size_t(height) * 3, 0.0f);
    return c;
}

Mask makeMask(int width, int height) {
    Mask m;
    m.width = width;
    m.height = height;
    m.value.assign(size_t(width) * size_t(height), 0.0f);
    return m;
}

std::vector<uint8_t> canvasBytes(const Canvas& canvas) {
    std::vector<uint8_t> bytes(canvas.rgb.size());
    // Clamped before the cast, since a value above 255 would wrap in a byte: 1.3 is stored as 255,
    // and 0.5 as 128.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(std::lround(clamp01(canvas.rgb[i]) * 255.0f));
    return bytes;
}

// The sum is not clamped here, so overlapping glows may pass 1 until canvasBytes clips them. Mask
// and canvas must be the same size, because entry i of the mask drives canvas values 3i to 3i + 2.
void addMask(Canvas& canvas, const Mask& mask, Rgb colour) {
    for (size_t i = 0; i < mask.value.size(); ++i) {
        float m = mask.value[i];
        canvas.rgb[3 * i] += m * colour.r;
        canvas.rgb[3 * i + 1] += m * colour.g;
        canvas.rgb[3 * i + 2] += m * colour.b;
    }
}

void paintMask(Canvas& canvas, const Mask& mask, Rgb colour) {
    for (size_t i = 0; i < mask.value.size(); ++i) {
        float m = mask.value[i];
        canvas.rgb[3 * i] = canvas.rgb[3 * i] * (1 - m) + m * colour.r;
        canvas.rgb[3 * i + 1] = canvas.rgb[3 * i + 1] * (1 - m) + m * colour.g;
        canvas.rgb[3 * i + 2] = canvas.rgb[3 * i + 2] * (1 - m) + m * colour.b;
    }
}

void maskRect(Mask& mask, float x0, float y0, float x1, float y1, float value) {
    // The far edges are excluded, so rectangles that share an edge never both count the same
    // sample.
    rasterise(mask, x0, y0, x1, y1, value, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void maskEllipse(Mask& mask, float cx, float cy, float rx, float ry, float thickness, float value) {
    rasterise(mask, cx - rx, cy - ry, cx + rx, cy + ry, value, [&](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 1) return false;
        if (thickness <= 0) return true;
        // inner edge at the same distance across the ring in both directions
        float ix = (x - cx) / std::max(0.01f, rx - thickness), iy = (y - cy) / std::max(0.01f, ry - thickness);
        // The inner radii are the outer ones less the thickness: 18 by 28 with thickness 4 leaves
        // a hole of 14 by 24. The floor of 0.01 avoids a division by zero when the thickness
        // reaches a radius.
        return ix * ix + iy * iy >= 1;
    });
}

void maskLine(Mask& mask, float x0, float y0, float x1, float y1, float width, float value) {
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    float h = width / 2;
    rasterise(mask, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, value,
              [&](float x, float y) {
                  // t is the nearest point's position along the line, 0 at the start and 1 at the
                  // end. A line of no length uses 0 and comes out as a round dot.
                  float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                  // Clamping to the ends is what gives the round caps, and the box above is
                  // widened by h to hold them.
                  t = std::clamp(t, 0.0f, 1.0f);
                  float px = x0 + t * dx - x, py = y0 + t * dy - y;
                  return px * px + py * py <= h * h;
              });
}

void maskSoftDot(Mask& mask, float cx, float cy, float rx, float ry, float value) {
    int x0 = std::max(0, int(cx - rx)), x1 = std::min(mask.width - 1, int(cx + rx) + 1);
    int y0 = std::max(0, int(cy - ry)), y1 = std::min(mask.height - 1, int(cy + ry) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            float d2 = dx * dx + dy * dy;
            // Past the rim the formula below would go negative.
            if (d2 >= 1) continue;
            // Gaussian, pulled down to exactly zero at the rim so no edge shows
            float g = (std::exp(-2.5f * d2) - std::exp(-2.5f)) / (1 - std::exp(-2.5f));
            accumulate(mask, x, y, value * g);
        }
    }
}

// Each pass averages along the rows into tmp, then along the columns back into the mask; three box
// passes come close to a Gaussian. A radius below 1 leaves the mask unchanged.
void blurMask(Mask& mask, int radius) {
    if (radius < 1) return;
    std::vector<float> tmp(mask.value.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height; ++y) {
            float sum = 0;
            int count = 0;
            auto at = [&](int x) { return mask.value[size_t(y) * size_t(mask.width) + size_t(x)]; };
            for (int x = -radius; x <= radius; ++x)
                if (x >= 0 && x < mask.width) sum += at(x), ++count;
            for (int x = 0; x < mask.width; ++x) {
                // Always divided by the full window, so pixels outside the mask count as zero and
                // the blur fades at the borders: with radius 3, the first pixel of a row of ones
                // becomes 4/7.
                tmp[size_t(y) * size_t(mask.width) + size_t(x)] = sum / float(2 * radius + 1);
                // Slides the window one pixel instead of summing it again. The value that leaves
                // must be the unblurred one, which is why the result goes to the other buffer.
                int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= at(out);
                if (in < mask.width) sum += at(in);
            }
        }
        for (int x = 0; x < mask.width; ++x) {
            float sum = 0;
            auto at = [&](int y) { return tmp[size_t(y) * size_t(mask.width) + size_t(x)]; };
            for (int y = -radius; y <= radius; ++y)
                if (y >= 0 && y < mask.height) sum += at(y);
            for (int y = 0; y < mask.height; ++y) {
                mask.value[size_t(y) * size_t(mask.width) + size_t(x)] = sum / float(2 * radius + 1);
                int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= at(out);
                if (in < mask.height) sum += at(in);
            }
        }
    }
}

void invertMask(Mask& mask) {
    for (float& v : mask.value) v = 1 - v;
}

// Both masks must be the same size.
void multiplyMask(Mask& mask, const Mask& by) {
    for (size_t i = 0; i < mask.value.size(); ++i) mask.value[i] *= by.value[i];
}

std::string fontPath(const std::string& font) {
    std::string path = findDejaVuFont(font);
    if (!path.empty()) return path;
    noteFontProblem("font " + font +
                    " not found under /usr/share/fonts/truetype/dejavu/ (packages fonts-dejavu-core, fonts-dejavu-extra)");
    return "";
}

const std::string& fontProblem() { return firstFontProblem; }

namespace {

// Lays out the glyphs; when `mask` is given, draws them too. Returns the advance width.
float layoutText(Mask* mask, const TextStyle& style, const std::string& text, float x, float baseline, float value) {
    FT_Face face = faceFor(style.font);
    if (!face) return 0;
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel, so 40 rows are
    // passed as 2560.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(style.pixelHeight * 64)), 72, 72);
    // 16.16 fixed point: a squeeze of 0.5 is 32768. The slant moves x in proportion to the height
    // above the baseline.
    FT_Matrix matrix{FT_Fixed(std::lround(style.xScale * 65536)), FT_Fixed(std::lround(style.slant * 65536)), 0, 0x10000};
    float pen = 0;
    FT_UInt previous = 0;
    // UTF-8 decoding of the few non-ASCII characters the pictures use
    for (size_t i = 0; i < text.size();) {
        uint32_t code = uint8_t(text[i]);
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits. For C3 A9, C3 leaves 3, and the next byte makes it 3
        // * 64 + 0x29 = 0xE9.
        if (extra) code &= (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) code = code << 6 | (uint8_t(text[i]) & 0x3F);
        FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kern);
            // Kerning is not affected by the face's transform, so the squeeze is applied by hand.
            // The advance added below is already transformed.
            pen += float(kern.x) / 64.0f * style.xScale;
        }
        previous = glyph;
        // The fraction of the pen position goes into the glyph's outline and the whole part into
        // the bitmap's column: a pen at 10.25 shifts the outline by 16/64 and draws from column
        // 10.
        FT_Vector offset{FT_Pos(std::lround((x + pen - std::floor(x + pen)) * 64)), 0};
        FT_Set_Transform(face, &matrix, &offset);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (mask) {
            const FT_Bitmap& bitmap = slot->bitmap;
            int left = int(std::floor(x + pen)) + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count down: baseline 100 and
            // top 30 start at row 70.
            int top = int(std::lround(baseline)) - slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col)
                    accumulate(*mask, left + int(col), top + int(row),
                               value * float(bitmap.buffer[row * unsigned(bitmap.pitch) + col]) / 255.0f);
        }
        pen += float(slot->advance.x) / 64.0f + style.tracking;
    }
    // The face is cached and shared, so the transform must not stay on it.
    FT_Set_Transform(face, nullptr, nullptr);
    // Tracking belongs between letters, so the one added after the last is taken off.
    return pen - (text.empty() ? 0 : style.tracking);
}

}  // namespace

float measureText(const TextStyle& style, const std::string& text) {
    return layoutText(nullptr, style, text, 0, 0, 0);
}

float maskText(Mask& mask, const TextStyle& style, const std::string& text, float x, float baseline, Align align,
               float value) {
    // Measuring runs the same layout without a mask, so the width used for aligning matches what
    // is drawn.
    float width = measureText(style, text);
    float start = align == Align::left ? x : align == Align::centre ? x - width / 2 : x - width;
    layoutText(&mask, style, text, start, baseline, value);
    return width;
}

void closeFonts() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces still open and
    // would leave these pointers dangling.
    for (auto& entry : faces) FT_Done_Face(entry.second);
    faces.clear();
    if (freetype) FT_Done_FreeType(freetype);
    // Back to null, so that text drawn later would start FreeType again.
    freetype = nullptr;
}

}  // namespace content
