/*
 * Clears to red, draws a green quad with fixed-function calls and reads a pixel on each side of
 * its edge.
 */
#include <GL/gl.h>

#include <cstring>

#include "tests/support/gl.h"

using OffscreenGl = GlTest;

TEST_F(OffscreenGl, GivesACompatibilityContextThatClearsAndDrawsFixedFunction) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strstr(version, "Core"), nullptr) << version;

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(0.0f, -1.0f);
        glVertex2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
    glEnd();
    glFinish();
    // The quad spans x from -1 to 0, the left half: 100 lies inside it, 540 outside.
    EXPECT_EQ(pixelRgba(100, 240), 0x00FF00FFu);
    EXPECT_EQ(pixelRgba(540, 240), 0xFF0000FFu);
}
