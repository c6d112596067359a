// Draws one Scene with the fixed-function pipeline: the current camera's projection and view, one
// GL light per scene light, every visible mesh in the drawing mode and render flags of its first
// face's material. GL state is not saved: what one mesh, call or frame leaves, the next finds.
#pragma once

#include <cstdint>

#include "scene/scene.h"

void drawScene(Scene& scene);

void applyLight(int32_t index, float x, float y, float z, Colour colour);
void applySpotlight(int32_t index, float x, float y, float z, float targetX, float targetY, float targetZ,
                    Colour colour);
