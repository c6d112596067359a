// Key tangents, computed once at load time.
#include <gtest/gtest.h>

#include "scene/keyframes.h"
#include "scene/reader.h"

namespace {

struct KeyAt {
    uint32_t frame;
    float x, y;
};

// A track that owns keys made from (frame, x, y) with zero spline values.
void fillTrack(Track& track, std::initializer_list<KeyAt> keys) {
    delete[] track.keys;
    track.keys = new Key[keys.size()]();
    track.keyCount = uint32_t(keys.size());
    Key* key = track.keys;
    for (const KeyAt& at : keys) {
        key->frame = at.frame;
        key->value = Vector{at.x, at.y, 0.0f, 0.0f};
        ++key;
    }
}

}  // namespace

TEST(KeyTangents, EquallySpacedMiddleKeyGetsHalfTheDistanceBetweenItsNeighbours) {
    Track track;
    fillTrack(track, {{0, 0, 0}, {10, 7, 3}, {20, 20, 0}});
    computeKeyTangents(track);
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.y, 0.0f);
}

// Frames 0, 10, 30 with x values 0, 10, 40. By hand:
//   middle: in = 10/30 * 40, out = 20/30 * 40
//   first:  1.5 * 10 - 10 / (2 * 30) * 40
//   last:   1.5 * 30 - 20 / (2 * 30) * 40
TEST(KeyTangents, ThreeUnequallySpacedKeysGetAllThreeRules) {
    Track track;
    fillTrack(track, {{0, 0, 1}, {10, 10, 1}, {30, 40, 1}});
    computeKeyTangents(track);
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.x, 40.0f / 3.0f);
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.x, 80.0f / 3.0f);
    EXPECT_FLOAT_EQ(track.keys[0].outTangent.x, 15.0f - 20.0f / 3.0f);
    EXPECT_FLOAT_EQ(track.keys[2].inTangent.x, 45.0f - 40.0f / 3.0f);
    // A coordinate that does not change has no tangent.
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.y, 0.0f);
    EXPECT_FLOAT_EQ(track.keys[2].inTangent.y, 0.0f);
    // The ends' other tangents are never used and never set.
    EXPECT_FLOAT_EQ(track.keys[0].inTangent.x, 0.0f);
    EXPECT_FLOAT_EQ(track.keys[2].outTangent.x, 0.0f);
}

TEST(KeyTangents, LongerTracksUseTheMiddleRuleForEveryInnerKey) {
    Track track;
    fillTrack(track, {{0, 0, 0}, {10, 10, 0}, {20, 30, 0}, {40, 30, 0}});
    computeKeyTangents(track);
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.x, 15.0f);             // 10/20 * (30 - 0)
    EXPECT_FLOAT_EQ(track.keys[2].inTangent.x, 10.0f / 30.0f * 20);  // 10/30 * (30 - 10)
    EXPECT_FLOAT_EQ(track.keys[2].outTangent.x, 20.0f / 30.0f * 20);
}

TEST(KeyTangents, TwoKeysMakeAStraightLineAndOneKeyNeedsNone) {
    Track two;
    fillTrack(two, {{0, 1, 2}, {50, 11, -8}});
    computeKeyTangents(two);
    EXPECT_FLOAT_EQ(two.keys[0].outTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(two.keys[0].outTangent.y, -10.0f);
    EXPECT_FLOAT_EQ(two.keys[1].inTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(two.keys[1].inTangent.y, -10.0f);

    Track one;
    fillTrack(one, {{5, 3, 3}});
    computeKeyTangents(one);
    EXPECT_FLOAT_EQ(one.keys[0].inTangent.x, 0.0f);
    EXPECT_FLOAT_EQ(one.keys[0].outTangent.x, 0.0f);

    Track none;
    computeKeyTangents(none);
}

// 65526 is -10 as a signed 16-bit number, so frames 65526, 0, 10 are equally spaced; and only the
// low 16 bits count, so 65546 is frame 10.
TEST(KeyTangents, FramesAbove32767CountAsNegative) {
    Track track;
    fillTrack(track, {{65526, 0, 0}, {0, 10, 0}, {65546, 20, 0}});
    computeKeyTangents(track);
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.x, 10.0f);
    EXPECT_FLOAT_EQ(track.keys[0].outTangent.x, 10.0f);  // 1.5 * 10 - 10/40 * 20
}

TEST(KeyTangents, MiddleRuleHonoursContinuityAndBias) {
    Track track;
    fillTrack(track, {{0, 0, 0}, {10, 10, 0}, {30, 40, 0}});
    track.keys[1].continuity = 0.5f;
    computeKeyTangents(track);
    // A = 2/3 + 0.5 - 1/3, B = 4/3 + 0.5 - 2/3; tm 0.5, cm 0.5, cp 1.5, bm = bp = 1.
    float a = 5.0f / 6.0f, b = 7.0f / 6.0f;
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.x, 0.25f * a * 10 + 0.75f * a * 30);
    EXPECT_FLOAT_EQ(track.keys[1].outTangent.x, 0.75f * b * 10 + 0.25f * b * 30);

    track.keys[1].continuity = 0.0f;
    track.keys[1].bias = 0.5f;
    computeKeyTangents(track);
    // bm 0.5, bp 1.5: in = 0.5 * A (1.5 (c - p) + 0.5 (n - c)) with A = 2/3.
    EXPECT_FLOAT_EQ(track.keys[1].inTangent.x, 0.5f * (2.0f / 3.0f) * (1.5f * 10 + 0.5f * 30));
}
