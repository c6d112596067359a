#include "render/overlay.h"

#include <GL/gl.h>

#include "library/texture.h"

namespace {

// The two overlays differ only in their blend factors. Each leaves texturing on with its texture
// bound and linear, blending off, and the scene's depth test, lighting and culling back on.
void drawOverlay(const Texture& texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z,
                 GLenum sourceFactor, GLenum destinationFactor) {
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // Set after every bind: a material's render flags may have switched this texture to nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glEnable(GL_BLEND);
    glBlendFunc(sourceFactor, destinationFactor);

    // The frame's centre is the eye-space origin; the picture's top row runs along the y2 edge.
    int32_t left = x1 - 320;
    int32_t right = x2 - 320;
    int32_t bottom = y1 - 240;
    int32_t top = y2 - 240;
    glBegin(GL_QUADS);
        glTexCoord2i(0, 1);
        glVertex3i(left, bottom, z);
        glTexCoord2i(1, 1);
        glVertex3i(right, bottom, z);
        glTexCoord2i(1, 0);
        glVertex3i(right, top, z);
        glTexCoord2i(0, 0);
        glVertex3i(left, top, z);
    glEnd();
    glFlush();

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
}

}  // namespace

void drawOverlayAdditive(Texture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z) {
    drawOverlay(*texture, x1, y1, x2, y2, z, GL_ONE, GL_ONE);
}

void drawOverlaySubtractive(Texture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z) {
    drawOverlay(*texture, x1, y1, x2, y2, z, GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
}
