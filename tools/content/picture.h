// Pictures for the demo's overlays, drawn into a floating-point RGB canvas and quantised once.
//
// Every overlay is added to the frame (or subtracted from it) and tinted by the colour of the last
// material drawn, so black is transparent and brightness is what shows. Overlays are also stretched
// on screen: a 512 x 256 picture lands on a rectangle whose width-to-height ratio differs from 2:1,
// so text is drawn with a horizontal squeeze (`xScale`) that the stretch undoes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Rgb {
    float r, g, b;
};

struct Canvas {
    int width = 0, height = 0;
    std::vector<float> rgb;  // width * height * 3, 0 to 1 (values above 1 are clipped when stored)
};

// One channel of coverage, 0 to 1, the same size as the canvas it is laid on.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> value;
};

Canvas makeCanvas(int width, int height);
Mask makeMask(int width, int height);
// 8-bit RGB, rows top to bottom.
std::vector<uint8_t> canvasBytes(const Canvas& canvas);

// canvas += mask * colour
void addMask(Canvas& canvas, const Mask& mask, Rgb colour);
// canvas := canvas * (1 - mask) + mask * colour
void paintMask(Canvas& canvas, const Mask& mask, Rgb colour);

// Shapes into a mask (coverage accumulates up to 1), antialiased; coordinates in pixels, y down.
void maskRect(Mask& mask, float x0, float y0, float x1, float y1, float value = 1.0f);
// An ellipse ring: rx, ry outer radii, thickness measured across the ring (0 for a filled disc).
void maskEllipse(Mask& mask, float cx, float cy, float rx, float ry, float thickness, float value = 1.0f);
void maskLine(Mask& mask, float x0, float y0, float x1, float y1, float width, float value = 1.0f);
// Gaussian falloff: value * exp(-(d / radius)^2 * 2.5) in a disc of the given radius, zero outside.
void maskSoftDot(Mask& mask, float cx, float cy, float rx, float ry, float value = 1.0f);

// Blur for glows (three box passes), in place.
void blurMask(Mask& mask, int radius);
// 1 - mask, for knock-out lettering.
void invertMask(Mask& mask);
void multiplyMask(Mask& mask, const Mask& by);

// Text through FreeType from the DejaVu fonts. `font` is a file name under the system's DejaVu
// folder ("DejaVuSans-Bold.ttf"). `pixelHeight` is the em size in picture rows, `xScale` squeezes
// horizontally, `tracking` adds pixels between letters. Returns the advance width drawn.
enum class Align { left, centre, right };
struct TextStyle {
    std::string font = "DejaVuSans-Bold.ttf";
    float pixelHeight = 40;
    float xScale = 1;
    float tracking = 0;
    float slant = 0;  // shear, x per unit of height
};
float maskText(Mask& mask, const TextStyle& style, const std::string& text, float x, float baseline, Align align,
               float value = 1.0f);
float measureText(const TextStyle& style, const std::string& text);
// The font's file, or empty when it is nowhere to be found (the problem is noted).
std::string fontPath(const std::string& font);
// The first font problem met while drawing text, or empty. Text whose font is missing draws
// nothing, so a caller that draws text checks this afterwards and reports it.
const std::string& fontProblem();
// Releases FreeType at the end of the run.
void closeFonts();

}  // namespace content
