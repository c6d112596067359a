/*
 * Sets the starting GL state for depth, lighting and culling; needs a current context.
 */
#include <GL/gl.h>

#include "runtime/runtime.h"

void setStandingGlState() {
    glEnable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise faces are front, so counter-clockwise ones are culled.
    glFrontFace(GL_CW);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void initGlState() { setStandingGlState(); }
