// quarzel's own display face: capitals, figures and a little punctuation on a grid of five by seven
// cells, drawn as separate square cells with a bright upper-left edge, so that every word in the
// pictures reads as pixel work at any size. Lower-case letters are drawn as capitals.
#pragma once

#include <string>

#include "tools/content/picture.h"

namespace content {

struct PixelStyle {
    float cell = 4;         // height of one cell in picture rows
    float xScale = 1;       // the overlay's horizontal squeeze: a cell is cell * xScale columns wide
    float gap = 0.18f;      // share of a cell left dark between neighbouring cells
    float tracking = 1;     // empty columns of cells between letters
    float bevel = 0.3f;     // share of a cell's upper and left edge drawn brighter; 0 for flat cells
};

// Width in columns of the text as drawn.
float measurePixelText(const PixelStyle& style, const std::string& text);

// Draws the text with its top at `top`: the cells' faces into `face` and their bright edges into
// `edge`, both at `value`. Returns the width drawn.
float maskPixelText(Mask& face, Mask& edge, const PixelStyle& style, const std::string& text, float x, float top,
                    Align align, float value = 1.0f);

// The text added to the canvas: faces in `colour`, edges a third brighter, with a soft glow of the
// faces underneath (glow 0: none).
float addPixelText(Canvas& canvas, const PixelStyle& style, const std::string& text, float x, float top, Align align,
                   Rgb colour, float glow = 0.35f, int glowRadius = 3);

// Whether the face has a glyph for this character (space counts); others draw as a blank.
bool pixelFaceHas(char c);
// The first character met that the face has no glyph for, as a message naming it and its text, or
// empty. A missing glyph draws a gap, so qcontent checks this once the pictures are drawn.
const std::string& pixelFaceProblem();

}  // namespace content
