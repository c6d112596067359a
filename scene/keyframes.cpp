#include "scene/keyframes.h"

#include <cmath>

namespace {

Vector minus(const Vector& a, const Vector& b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

Vector combine(float s, const Vector& a, float t, const Vector& b) {
    return Vector{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, 0.0f};
}

// Kochanek-Bartels tangents of key c between p and n, adjusted for unequal key spacing.
void middleTangents(const Key& p, Key& c, const Key& n) {
    float dt = 0.5f * float(keyFrameNumber(n) - keyFrameNumber(p));
    float a = float(keyFrameNumber(c) - keyFrameNumber(p)) / dt;
    float b = float(keyFrameNumber(n) - keyFrameNumber(c)) / dt;
    float k = c.continuity < 0.0f ? -c.continuity : c.continuity;
    a = a + k - k * a;
    b = b + k - k * b;
    float tm = 0.5f * (1.0f - c.tension);
    float cm = 1.0f - c.continuity;
    float cp = 2.0f - cm;
    float bm = 1.0f - c.bias;
    float bp = 2.0f - bm;
    float ksm = tm * cm * bp * a;
    float ksp = tm * cp * bm * a;
    float kdm = tm * cp * bp * b;
    float kdp = tm * cm * bm * b;
    Vector before = minus(c.value, p.value);
    Vector after = minus(n.value, c.value);
    c.inTangent = combine(ksm, before, ksp, after);
    c.outTangent = combine(kdm, before, kdp, after);
}

// The end rule: (1 - tension) (1.5 (d1 - d2 / 2) + g d2 + d2 / 2), per coordinate.
Vector endRule(float tension, float g, const Vector& d1, const Vector& d2) {
    float scale = 1.0f - tension;
    auto rule = [&](float one, float two) { return scale * (1.5f * (one - 0.5f * two) + g * two + 0.5f * two); };
    return Vector{rule(d1.x, d2.x), rule(d1.y, d2.y), rule(d1.z, d2.z), 0.0f};
}

// Steps a position above `end` back by whole periods of `end` until it is no longer above it, as
// repeated subtraction would, but in bounded time. Below 2^24 every float subtraction of a whole
// period is exact, so a count taken from floor and corrected by one step either way gives exactly
// the value of the subtraction loop. Far above that a float loop would stall (f - end == f); the
// result there is still the position modulo `end`, in (0, end].
float wrapPastEnd(float position, int32_t end) {
    if (std::isinf(position)) return float(end);
    double period = end;
    double count = std::floor(double(position) / period);
    double wrapped = double(position) - count * period;
    if (wrapped > period) wrapped -= period;
    if (wrapped <= 0.0) wrapped += period;
    return float(wrapped);
}

Vector positionOnTrack(const Track& track, int32_t frame, const Vector& current) {
    if (track.keyCount == 0) return current;  // nothing keyed: the position stays where it is
    if (track.keyCount == 1) return track.keys[0].value;
    return evaluateTrack(track, float(frame));
}

}  // namespace

void computeKeyTangents(Track& track) {
    uint32_t count = track.keyCount;
    Key* keys = track.keys;
    if (count == 2) {
        Vector line = minus(keys[1].value, keys[0].value);
        keys[0].outTangent = line;
        keys[1].inTangent = line;
        return;
    }
    if (count < 3) return;
    for (uint32_t i = 1; i + 1 < count; ++i) middleTangents(keys[i - 1], keys[i], keys[i + 1]);

    // First key k0 from the next two, k1 and k2.
    Key& k0 = keys[0];
    const Key& k1 = keys[1];
    const Key& k2 = keys[2];
    float g0 = 0.25f - float(keyFrameNumber(k1) - keyFrameNumber(k0)) / (2.0f * float(keyFrameNumber(k2) - keyFrameNumber(k0)));
    k0.outTangent = endRule(k0.tension, g0, minus(k1.value, k0.value), minus(k2.value, k0.value));

    // Last key L from the two before it, B next to it and A before B.
    Key& l = keys[count - 1];
    const Key& b = keys[count - 2];
    const Key& a = keys[count - 3];
    float gl = 0.25f - float(keyFrameNumber(l) - keyFrameNumber(b)) / (2.0f * float(keyFrameNumber(l) - keyFrameNumber(a)));
    l.inTangent = endRule(l.tension, gl, minus(l.value, b.value), minus(l.value, a.value));
}

void setSceneFrame(Scene& scene, float position) {
    const FrameRange& range = *scene.frameRange;
    float f = position;
    if (range.loopMode == 0 && f >= float(range.end)) f = float(range.end);  // play once, hold the end
    // The period is `end`, not end - start. A range that ends at or before frame 0 has no period.
    if (range.loopMode == 1 && range.end > 0 && f > float(range.end)) f = wrapPastEnd(f, range.end);
    if (f < float(range.start)) f = float(range.start);
    scene.frame = f;
}

void animateCamera(Camera& camera, int32_t frame) {
    camera.eye = positionOnTrack(camera.eyeTrack, frame, camera.eye);
    camera.target = positionOnTrack(camera.targetTrack, frame, camera.target);
}

Vector evaluateTrack(const Track& track, float frame) {
    const Key* keys = track.keys;
    int32_t segment = -1;
    // A frame on an inner key ends the earlier segment (t = 1); equal or descending frame numbers
    // never form a segment.
    for (uint32_t k = 0; k + 1 < track.keyCount; ++k) {
        float a = float(keyFrameNumber(keys[k]));
        float b = float(keyFrameNumber(keys[k + 1]));
        if ((a <= frame && frame < b) || (a < frame && frame <= b)) {
            segment = int32_t(k);
            break;
        }
    }
    if (segment < 0) {
        // Outside the keys' span: hold the nearer end key.
        const Key& first = keys[0];
        const Key& last = keys[track.keyCount - 1];
        float toFirst = std::fabs(frame - float(keyFrameNumber(first)));
        float toLast = std::fabs(frame - float(keyFrameNumber(last)));
        return toFirst < toLast ? first.value : last.value;
    }

    const Key& from = keys[segment];
    const Key& to = keys[segment + 1];
    int32_t a = keyFrameNumber(from);
    float t = (frame - float(a)) / float(keyFrameNumber(to) - a);
    float s = easeParameter(t, from.easeFrom, to.easeTo);

    float s2 = s * s;
    float s3 = s2 * s;
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = 3.0f * s2 - 2.0f * s3;
    float h3 = s3 - 2.0f * s2 + s;
    float h4 = s3 - s2;
    Vector result;
    result.x = h1 * from.value.x + h2 * to.value.x + h3 * from.outTangent.x + h4 * to.inTangent.x;
    result.y = h1 * from.value.y + h2 * to.value.y + h3 * from.outTangent.y + h4 * to.inTangent.y;
    result.z = h1 * from.value.z + h2 * to.value.z + h3 * from.outTangent.z + h4 * to.inTangent.z;
    result.w = 0.0f;
    return result;
}

float easeParameter(float t, float easeFrom, float easeTo) {
    float a = easeFrom;
    float b = easeTo;
    float sum = a + b;
    if (sum == 0.0f) return t;
    if (sum > 1.0f) {
        a /= sum;
        b /= sum;
    }
    float k = 1.0f / (2.0f - a - b);
    if (t < a) return (k / a) * t * t;        // accelerate
    if (t < 1.0f - b) return k * (2.0f * t - a);  // constant speed
    return 1.0f - (k / b) * (1.0f - t) * (1.0f - t);  // decelerate
}
