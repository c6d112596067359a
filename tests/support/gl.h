// A GL context for rendering tests: EGL surfaceless, 640 x 480 unless told otherwise, current for
// the test's lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The colour buffer as RGBA bytes, bottom row first (GL's order).
    std::vector<uint8_t> readPixels() const;
    // One pixel, x from the left, y from the bottom.
    uint32_t pixelRgba(int x, int y) const;

    int width = 640;
    int height = 480;
};
