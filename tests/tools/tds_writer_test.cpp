// The .3ds writer: what the scene reader's round trips do not show.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/tds/tds_writer.h"

// The length counts the 2-byte id and its own 4 bytes, so an empty chunk says 6. The second one
// says 13: 6, plus 3 for "ab" and its zero, plus 4 for the float. All numbers are little-endian.
TEST(TdsWriter, ChunksCarryTheirLengthWithTheHeader) {
    std::vector<uint8_t> chunk = tdsChunk(0xA081, {});
    EXPECT_EQ(chunk, (std::vector<uint8_t>{0x81, 0xA0, 6, 0, 0, 0}));
    std::vector<uint8_t> out;
    size_t start = tdsBeginChunk(out, 0x4D4D);
    tdsPutName(out, "ab");
    tdsPutF32(out, 1.0f);
    tdsEndChunk(out, start);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x4D, 0x4D, 13, 0, 0, 0, 'a', 'b', 0, 0, 0, 0x80, 0x3F}));
}

TEST(TdsWriter, SceneAxesConvertBothWays) {
    TdsPoint file = tdsFromSceneAxes(1, 2, 3);
    EXPECT_EQ(file.x, 1.0f);
    EXPECT_EQ(file.y, 3.0f);
    // The file's z is the scene's y negated, and its y is the scene's z.
    EXPECT_EQ(file.z, -2.0f);
    float x, y, z;
    tdsToSceneAxes(file, x, y, z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
}

TEST(TdsWriter, RefusesMeshesBeyondTheFilesSixteenBitCounts) {
    TdsScene scene;
    TdsMesh& big = scene.meshes.emplace_back();
    big.name = "big";
    big.vertices.resize(65536);
    EXPECT_THROW(writeTds(scene), std::length_error);
    // 65535 is the largest 16-bit count and must pass; 65536 would wrap to 0.
    big.vertices.resize(65535);
    EXPECT_NO_THROW(writeTds(scene));
}
