#include "tools/pcx/pcx_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(QuantiseToPalette, KeepsPicturesOfAtMost256ColoursExact) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64 * 64; ++i) rgb.insert(rgb.end(), {uint8_t(i % 16 * 16), uint8_t(i / 16 % 16 * 16), 7});
    QuantisedImage image = quantiseToPalette(64, 64, rgb.data());
    EXPECT_TRUE(image.exact);
    ASSERT_EQ(image.palette.size(), 768u);
    for (size_t i = 0; i < 64 * 64; ++i)
        for (size_t c = 0; c < 3; ++c) ASSERT_EQ(image.palette[image.indices[i] * 3 + c], rgb[i * 3 + c]) << i;
}

// A smooth picture of 65536 colours: the median cut keeps every pixel close to its colour, and
// gives the same result every time.
TEST(QuantiseToPalette, CutsManyColoursToNearOnes) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y), uint8_t((x + y) / 2)});
    QuantisedImage image = quantiseToPalette(256, 256, rgb.data());
    EXPECT_FALSE(image.exact);
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < 256 * 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            int error = std::abs(int(image.palette[image.indices[i] * 3 + c]) - int(rgb[i * 3 + c]));
            total += error;
            worst = std::max(worst, error);
        }
    }
    EXPECT_LT(double(total) / (256 * 256 * 3), 6.0);
    EXPECT_LE(worst, 16);
    QuantisedImage again = quantiseToPalette(256, 256, rgb.data());
    EXPECT_TRUE(again.indices == image.indices && again.palette == image.palette);
}

// Bytes that look like a count (both top bits set) go as runs of one; runs never exceed 63 (98 = 63
// + 35).
TEST(PcxWriter, EncodesRunsTheDecoderCanRead) {
    std::vector<uint8_t> indices(100, 0xC5);
    indices[0] = 0xFF;
    indices[1] = 3;
    std::vector<uint8_t> palette(768, 0);
    std::vector<uint8_t> pcx = encodePcxIndexed(100, 1, indices.data(), palette.data());
    std::vector<uint8_t> data(pcx.begin() + 128, pcx.end() - 769);
    EXPECT_EQ(data, (std::vector<uint8_t>{0xC1, 0xFF, 3, 0xFF, 0xC5, 0xE3, 0xC5}));
    EXPECT_EQ(pcx[pcx.size() - 769], 12);
}

}  // namespace
