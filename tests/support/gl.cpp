/*
 * Opens an offscreen context before each test, closes it afterwards and reads pixels back in
 * between; if the context cannot be made, the test body does not run.
 */
#include "tests/support/gl.h"

#include <GL/gl.h>

#include "platform/platform.h"

void GlTest::SetUp() { ASSERT_TRUE(createOffscreenContext(width, height)); }

void GlTest::TearDown() { destroyOffscreenContext(); }

std::vector<uint8_t> GlTest::readPixels() const {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t GlTest::pixelRgba(int x, int y) const {
    uint8_t p[4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Red ends up highest: bytes 0x11, 0x22, 0x33, 0x44 give 0x11223344.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
