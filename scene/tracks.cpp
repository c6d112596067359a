// Position tracks of the key-frame section and their spline tangents.
#include "scene/reader.h"

namespace {

// Frames are 16-bit in every computation: above 32767 they count as negative.
int32_t frameOf(const Key& key) { return int16_t(uint16_t(key.frame)); }

Vector minus(const Vector& a, const Vector& b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

Vector combine(float s, const Vector& a, float t, const Vector& b) {
    return Vector{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, 0.0f};
}

// Kochanek-Bartels tangents of key c between p and n, adjusted for unequal key spacing.
void middleTangents(const Key& p, Key& c, const Key& n) {
    float dt = 0.5f * float(frameOf(n) - frameOf(p));
    float a = float(frameOf(c) - frameOf(p)) / dt;
    float b = float(frameOf(n) - frameOf(c)) / dt;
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
    float g0 = 0.25f - float(frameOf(k1) - frameOf(k0)) / (2.0f * float(frameOf(k2) - frameOf(k0)));
    k0.outTangent = endRule(k0.tension, g0, minus(k1.value, k0.value), minus(k2.value, k0.value));

    // Last key L from the two before it, B next to it and A before B.
    Key& l = keys[count - 1];
    const Key& b = keys[count - 2];
    const Key& a = keys[count - 3];
    float gl = 0.25f - float(frameOf(l) - frameOf(b)) / (2.0f * float(frameOf(l) - frameOf(a)));
    l.inTangent = endRule(l.tension, gl, minus(l.value, b.value), minus(l.value, a.value));
}

void readPositionTrack(SceneReader& reader, Track& track) {
    track.flags = readU16(reader);
    uint8_t unused[8];
    readBytes(reader, unused, 8);
    uint32_t count = readU32(reader);
    // Every key takes at least 18 bytes: frame, spline flags and the value.
    if (uint64_t(count) * 18 > reader.chunk.end - reader.position)
        chunkError(reader, reader.chunk, "%u keys need at least %llu bytes, the chunk holds %u more", unsigned(count),
                   (unsigned long long)(uint64_t(count) * 18), unsigned(reader.chunk.end - reader.position));
    delete[] track.keys;
    track.keys = nullptr;
    track.keyCount = 0;
    track.keys = new Key[count]();
    track.keyCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        Key& key = track.keys[i];
        key.frame = readU32(reader);
        key.splineFlags = readU16(reader);
        // The file's spline values are consumed and dropped: tangents use zeros.
        for (int bit = 0; bit < 5; ++bit)
            if (key.splineFlags & (1u << bit)) readF32(reader);
        key.tension = key.continuity = key.bias = key.easeTo = key.easeFrom = 0.0f;
        float x = readF32(reader), y = readF32(reader), z = readF32(reader);
        key.value = toSceneAxes(x, y, z);
    }
    computeKeyTangents(track);
}
