// Textured rectangles over the finished frame, in a 640 x 480 frame whose centre (320, 240) is the
// eye-space origin, at depth z (the callers pass -100 to -130) through the current matrices.
#pragma once

#include <cstdint>

struct Texture;

// frame := frame + texel * current colour
void drawOverlayAdditive(Texture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z);
// frame := frame * (1 - texel * current colour)
void drawOverlaySubtractive(Texture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z);
