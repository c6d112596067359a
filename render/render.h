// Draws one Scene with the fixed-function pipeline: the current camera's projection and view, one
// GL light per scene light, every visible mesh in the drawing mode and render flags of its first
// face's material. GL state is not saved: what one mesh, call or frame leaves, the next finds.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// Lights past GL_MAX_LIGHTS are skipped. A visible mesh without faces (or whose first face has no
// material) draws nothing and changes no state.
void drawScene(Scene& scene);

// Whether drawScene sends the faces and lines of its meshes (on, unless a run-up turns it off).
// Frames nobody sees need every state change the renderer makes but none of its geometry, which is
// nearly all of a frame's cost even when nothing is rasterised: with this off, each mesh sets up its
// matrices, colours, render flags and mode as always and then, in place of its faces, sets only the
// normal and texture coordinates its last corner would have left current. GL's state afterwards is
// that of the full draw.
extern bool renderSendsGeometry;

// Seam correction of one face's three texture coordinates (u or v): when they span more than 0.8,
// the values below 0.5 move up by the span's ceiling, so a face across a wrap-around mapping's
// seam gets continuous coordinates that texture repetition maps correctly.
void correctSeam(float values[3]);

void applyLight(int32_t index, float x, float y, float z, Colour colour);
// A spotlight on its own target gets the direction (0, 0, -1).
void applySpotlight(int32_t index, float x, float y, float z, float targetX, float targetY, float targetZ,
                    Colour colour);
