/*
 * Turns text into square cells by looking each character up in a table of five-by-seven patterns
 * and filling a rectangle for every lit cell. Measuring and drawing take their column counts from
 * the same helper, so alignment can be settled from the width before the first cell is drawn.
 * Drawing fills two masks, one for whole cells and one for their upper and left strips, and the
 * canvas version lays these down over an optional blurred copy of the cells. Drawing also records
 * the first character without a pattern in one string that lasts for the whole run, so that string
 * means something only after the text has been drawn.
 */
#include "tools/content/pixel_font.h"

#include <cctype>
#include <cstring>

namespace content {

namespace {

struct Glyph {
    char c;
    // Top row first. The drawing loop indexes a row without checking its length, so a new glyph
    // needs seven full strings, trailing blanks included.
    const char* rows[7];  // five columns each, '#' lit
};

// Drawn for legibility at small sizes first: open counters, no diagonal that needs more than one
// cell per row, and the figures as wide as the capitals so that columns of numbers line up.
const Glyph glyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "    #", "    #", "    #", "    #", "#   #", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", " # # ", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {',', {"     ", "     ", "     ", "     ", "     ", "  #  ", " #   "}},
    {':', {"     ", "     ", "  #  ", "     ", "     ", "  #  ", "     "}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
    {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {'&', {" ##  ", "#  # ", "# #  ", " #   ", "# # #", "#  # ", " ## #"}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
};

const Glyph* glyphFor(char c) {
    // The cast matters: toupper is undefined for a negative char other than EOF, which a byte
    // above 127 can be where char is signed.
    char upper = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : glyphs)
        if (g.c == upper) return &g;
    // A space ends up here too, so callers must tell it apart from a character that is really
    // absent.
    return nullptr;
}

// Columns of cells a character takes, without the tracking after it. Narrow punctuation keeps to
// the columns it lights, so that "A.B" does not open a hole of five cells.
int glyphColumns(char c) {
    if (c == ' ') return 3;
    const Glyph* g = glyphFor(c);
    // This has to come before the strchr test: strchr also matches the terminating zero, so a '\0'
    // in the text would otherwise count as narrow instead of as a three-cell blank.
    if (!g) return 3;
    if (std::strchr(".,:'!", c)) return 1;
    return 5;
}

// The narrow characters are read from the middle column, index 2. The list must stay the same as
// the one in glyphColumns, or the start and the count would disagree.
int glyphFirstColumn(char c) { return std::strchr(".,:'!", c) ? 2 : 0; }

// Being a function's static, the string is built on first use, and references to it stay valid and
// show a message recorded later.
std::string& problem() {
    static std::string text;
    return text;
}

}  // namespace

bool pixelFaceHas(char c) { return c == ' ' || glyphFor(c) != nullptr; }

const std::string& pixelFaceProblem() { return problem(); }

float measurePixelText(const PixelStyle& style, const std::string& text) {
    float cells = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        cells += float(glyphColumns(text[i]));
        // Tracking goes only between characters. With the default style "A.B" is 5 + 1 + 1 + 1 + 5
        // = 13 cells, so 52 columns; empty text gives 0.
        if (i + 1 < text.size()) cells += style.tracking;
    }
    return cells * style.cell * style.xScale;
}

float maskPixelText(Mask& face, Mask& edge, const PixelStyle& style, const std::string& text, float x, float top,
                    Align align, float value) {
    float width = measurePixelText(style, text);
    // From here x is the left edge. With a width of 52 and x = 100, centred text starts at 74 and
    // right-aligned text at 48.
    if (align == Align::centre) x -= width / 2;
    if (align == Align::right) x -= width;
    // Only horizontal sizes take xScale, so gaps and bevels are squeezed along with the cells.
    const float cw = style.cell * style.xScale, ch = style.cell;
    const float gx = style.gap * cw, gy = style.gap * ch;
    const float bx = style.bevel * cw, by = style.bevel * ch;
    float at = x;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only the first missing character is kept, since later ones find the string already
        // filled. Drawing goes on, leaving a blank of three cells.
        if (!pixelFaceHas(c) && problem().empty())
            problem() = std::string("the pixel face has no glyph for '") + c + "' (in \"" + text + "\")";
        if (const Glyph* g = glyphFor(c)) {
            int first = glyphFirstColumn(c), columns = glyphColumns(c);
            for (int row = 0; row < 7; ++row)
                for (int col = first; col < first + columns; ++col) {
                    if (g->rows[row][col] != '#') continue;
                    // Half the gap goes on each side of a cell, so neighbours stand a full gap
                    // apart: with cell 4 and gap 0.18, a face is 3.28 wide and starts 0.36 in.
                    // Subtracting first puts a narrow glyph's middle column right at the pen.
                    float x0 = at + float(col - first) * cw + gx / 2, y0 = top + float(row) * ch + gy / 2;
                    float x1 = x0 + cw - gx, y1 = y0 + ch - gy;
                    maskRect(face, x0, y0, x1, y1, value);
                    if (style.bevel > 0) {
                        maskRect(edge, x0, y0, x1, y0 + by, value);
                        // The left strip starts below the top one, so the corner they share is
                        // covered once.
                        maskRect(edge, x0, y0 + by, x0 + bx, y1, value);
                    }
                }
        }
        // This advance must mirror measurePixelText step for step, or the returned width and the
        // alignment would no longer fit what is drawn.
        at += float(glyphColumns(c)) * cw;
        if (i + 1 < text.size()) at += style.tracking * cw;
    }
    return width;
}

float addPixelText(Canvas& canvas, const PixelStyle& style, const std::string& text, float x, float top, Align align,
                   Rgb colour, float glow, int glowRadius) {
    // Masks as large as the canvas let x and top be used unchanged as canvas positions.
    Mask face = makeMask(canvas.width, canvas.height), edge = makeMask(canvas.width, canvas.height);
    float width = maskPixelText(face, edge, style, text, x, top, align);
    if (glow > 0) {
        // The blur works on a copy, because the sharp faces are still needed afterwards.
        Mask halo = face;
        blurMask(halo, glowRadius);
        addMask(canvas, halo, {colour.r * glow, colour.g * glow, colour.b * glow});
    }
    addMask(canvas, face, colour);
    // Edge strips lie inside the faces, so this share comes on top of the full colour already
    // added there, 1.35 times in all before any glow.
    addMask(canvas, edge, {colour.r * 0.35f, colour.g * 0.35f, colour.b * 0.35f});
    return width;
}

}  // namespace content
