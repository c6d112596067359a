/*
 * Checks the keyframe code from the bottom up: turning a demo position into a scene frame, easing
 * the parameter within a segment, evaluating a track at a frame, and moving a camera by its
 * tracks. Small helpers fill tracks and run a single frame computation, and the expected values
 * are worked out by hand or by a simple reference loop. Each test builds its own scene, track or
 * camera, so they can run in any order.
 */
#include "scene/keyframes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The eases come last and default to zero, so a key can be listed with just its frame, value and
// two tangents.
struct KeyData {
    uint32_t frame;
    Vector value, inTangent, outTangent;
    float easeTo = 0, easeFrom = 0;
};

// Replaces the track's keys, so it can be called on a track that already has some. The old pointer
// must be null or come from new[], as it goes to delete[].
void fillTrack(Track& track, const std::vector<KeyData>& given) {
    delete[] track.keys;
    track.keyCount = uint32_t(given.size());
    track.keys = new Key[given.size()];
    for (size_t i = 0; i < given.size(); ++i) {
        Key key{};
        key.frame = given[i].frame;
        key.value = given[i].value;
        key.inTangent = given[i].inTangent;
        key.outTangent = given[i].outTangent;
        key.easeTo = given[i].easeTo;
        key.easeFrom = given[i].easeFrom;
        track.keys[i] = key;
    }
}

// The fourth component is not compared.
void expectVector(const Vector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The range must be stored before setSceneFrame, which derives the frame from it. A new scene for
// each call keeps an earlier frame from influencing the result.
float frameOf(int32_t start, int32_t end, uint8_t loopMode, float position) {
    Scene scene;
    *scene.frameRange = FrameRange{start, end, loopMode};
    setSceneFrame(scene, position);
    return scene.frame;
}

TEST(SetSceneFrame, WrapsHoldsOrRaisesThePositionByLoopMode) {
    struct Case {
        int32_t start, end;
        uint8_t loopMode;
        float position, frame;
    };
    // Mode 1 subtracts the end, not the length of the range, while the position is above it: 250
    // gives 50, but 200 stops at 100 rather than 0. The start is applied afterwards: with 10..100,
    // 105 wraps to 5 and is raised to 10. Mode 0 holds at the end instead.
    const Case cases[] = {
        {0, 100, 1, 250, 50},  {0, 100, 1, 200, 100}, {0, 100, 1, 100, 100}, {0, 100, 1, -5, 0},
        {0, 100, 0, 250, 100}, {0, 100, 0, 40, 40},   {0, 100, 0, 100, 100}, {10, 100, 1, 105, 10},
        {10, 100, 0, 3, 10},   {0, 100, 2, 250, 250},  // other modes neither wrap nor hold
        {0, 0, 1, 50, 50},     {-20, -10, 1, 5, 5},     // no period: no wrap
        {0, 100, 1, 100.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameOf(c.start, c.end, c.loopMode, c.position), c.frame)
            << c.start << ".." << c.end << " mode " << int(c.loopMode) << " at " << c.position;
}

// The wrap must give what subtracting the period until the position is no longer above the end
// gives, bit for bit, for the positions a demo reaches.
TEST(SetSceneFrame, WrapEqualsRepeatedSubtractionOfTheEnd) {
    for (int32_t end : {1, 3, 7, 100, 333, 1000, 4096}) {
        // These positions stay below 2^24, where floats are at most 1 apart. Subtracting a whole
        // end is then exact, so the reference loop gathers no rounding error and bitwise equality
        // is a fair demand.
        std::vector<float> positions = {float(end) + 0.5f, 2.0f * end, 2.0f * end + 1e-3f, 16777215.0f, 1048576.75f};
        for (float p = float(end); p < 200000.0f; p = p * 1.37f + 0.173f) positions.push_back(p);
        for (int n = 1; n < 60; ++n) {
            // The neighbours of each multiple are where a wrap could land on the wrong side. With
            // end 100, just below 200 must give just under 100, and just above 200 a tiny positive
            // frame.
            positions.push_back(std::nextafter(float(n) * end, 0.0f));
            positions.push_back(std::nextafter(float(n) * end, 1e9f));
        }
        for (float position : positions) {
            float expected = position;
            while (expected > float(end)) expected -= float(end);
            EXPECT_EQ(frameOf(0, end, 1, position), expected) << position << " with end " << end;
        }
    }
}

TEST(SetSceneFrame, WrapsFarPositionsInBoundedTimeIntoTheRange) {
    // At 1e12 neighbouring floats are 65536 apart, so subtracting 100 changes nothing and a plain
    // loop would never finish. Only the range is checked here; a NaN would fail both comparisons.
    for (float position : {1e12f, 1e30f, FLT_MAX, std::numeric_limits<float>::infinity()}) {
        float frame = frameOf(10, 100, 1, position);
        EXPECT_GE(frame, 10.0f) << position;
        EXPECT_LE(frame, 100.0f) << position;
    }
}

// With both eases equal to e, the expected values follow k = 1 / (2 - 2e): k / e * t * t while
// accelerating, k * (2t - e) in the middle, and the mirrored curve at the end. For e = 0.25 and t
// = 0.4 that is 2/3 * 0.55 = 0.3666667.
TEST(EaseParameter, PassesThroughWithoutEaseElseAcceleratesRunsAndDecelerates) {
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) EXPECT_EQ(easeParameter(t, 0, 0), t);
    EXPECT_FLOAT_EQ(easeParameter(0.25f, 0.5f, 0.5f), 0.125f);  // k = 1, accelerating
    EXPECT_FLOAT_EQ(easeParameter(0.75f, 0.5f, 0.5f), 0.875f);  // decelerating
    EXPECT_FLOAT_EQ(easeParameter(0.5f, 0.25f, 0.25f), 0.5f);   // constant speed, k = 2 / 3
    EXPECT_FLOAT_EQ(easeParameter(0.4f, 0.25f, 0.25f), 0.3666667f);
    EXPECT_FLOAT_EQ(easeParameter(0.25f, 1.0f, 1.0f), 0.125f);  // eases above 1 in sum are scaled to 1
    EXPECT_FLOAT_EQ(easeParameter(0.0f, 0.3f, 0.3f), 0.0f);
    EXPECT_FLOAT_EQ(easeParameter(1.0f, 0.3f, 0.3f), 1.0f);
}

TEST(EvaluateTrack, MeetsEveryKeyAndFollowsTheHermiteCurveBetween) {
    Track track;
    // A segment uses the leaving tangent of its first key and the arriving tangent of its second.
    // The 9s sit in the two outer tangents that no segment uses, so picking the wrong one shows up
    // in the results.
    fillTrack(track, {
                         {0, {0, 0, 0, 0}, {9, 9, 9, 0}, {4, 0, -8, 0}},
                         {10, {10, 20, 30, 0}, {2, 6, 0, 0}, {-7, 3, 5, 0}},
                         {20, {0, -10, 50, 0}, {1, 1, 1, 0}, {9, 9, 9, 0}},
                     });
    expectVector(evaluateTrack(track, 0), 0, 0, 0);
    expectVector(evaluateTrack(track, 10), 10, 20, 30);
    expectVector(evaluateTrack(track, 20), 0, -10, 50);
    // s = 0.5: half of each end, plus an eighth of the leaving tangent, minus an eighth of the arriving one.
    expectVector(evaluateTrack(track, 5), 5.25f, 9.25f, 14.0f);
    // For x this is (10 + 0) / 2 - 7 / 8 - 1 / 8 = 4.
    expectVector(evaluateTrack(track, 15), 4.0f, 5.25f, 40.5f);
    // Outside the keys' span the nearer end key holds.
    expectVector(evaluateTrack(track, -3), 0, 0, 0);
    expectVector(evaluateTrack(track, 400), 0, -10, 50);
}

TEST(EvaluateTrack, ReadsKeyFramesAsSigned16BitsAndSkipsSegmentsThatDoNotAdvance) {
    Track track;
    // Only the low 16 bits of a frame count, read as signed. The second and third keys therefore
    // share frame 5, and the segment between them has no length to divide by.
    fillTrack(track, {
                         {0xFFFF, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},      // frame -1
                         {0x10005, {6, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},     // frame 5
                         {0x20005, {100, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},   // frame 5 again
                         {15, {200, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                     });
    expectVector(evaluateTrack(track, -1), 0, 0, 0);
    expectVector(evaluateTrack(track, 2), 3, 0, 0);     // t = 0.5, no tangents
    expectVector(evaluateTrack(track, 5), 6, 0, 0);     // ends the first segment: not 100
    expectVector(evaluateTrack(track, 10), 150, 0, 0);  // the segment 5..15 from the third key
}

TEST(AnimateCamera, CopiesSingleKeysAndEvaluatesLongerTracksAtTheFrame) {
    Camera camera;
    camera.eye = Vector{1, 2, 3, 0};
    fillTrack(camera.targetTrack, {{40, {7, 8, 9, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // A single key applies at any frame, so its own frame 40 does not matter at 1234.
    animateCamera(camera, 1234);
    expectVector(camera.eye, 1, 2, 3);  // no eye keys: left where it is
    expectVector(camera.target, 7, 8, 9);

    fillTrack(camera.eyeTrack, {{0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                {10, {10, 0, -10, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // Halfway between two keys without tangents the curve gives their mean, 5 and -5. The target
    // keeps its single key's value.
    animateCamera(camera, 5);
    expectVector(camera.eye, 5, 0, -5);
    expectVector(camera.target, 7, 8, 9);
}

}  // namespace
