// The two small value types every subsystem shares.
#pragma once

#include <cstdint>

// Positions, directions, tangents and transform triples. Only x, y, z carry meaning; w is spare
// (the axis conversion leaves it undefined, normalizeVector keeps 1 / length there).
struct Vector {
    float x, y, z, w;
};

// In place: x, y, z divided by their length, w := 1 / length. A zero-length vector (a degenerate
// face, a vertex no face touches) stays (0, 0, 0) with w 0 instead of turning into NaN.
void normalizeVector(Vector& v);

// (a.x + b.x, a.y + b.y, a.z + b.z); w is 0.
Vector addVectors(const Vector& a, const Vector& b);

// Bytes in memory order blue, green, red, alpha: read as one little-endian 32-bit value it is
// 0xAARRGGBB, the form setMaterial takes. Each byte reaches GL multiplied by 1/255.
struct Colour {
    uint8_t blue, green, red, alpha;
};

inline Colour colourFromArgb(uint32_t argb) {
    return Colour{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
}

inline uint32_t argbFromColour(Colour c) {
    return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16 | uint32_t(c.alpha) << 24;
}
