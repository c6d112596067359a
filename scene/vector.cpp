/*
 * Normalizes vectors in place and adds them by component.
 */
#include "scene/vector.h"

#include <cmath>

void normalizeVector(Vector& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) {
        v.x = v.y = v.z = v.w = 0.0f;
        return;
    }
    float r = 1.0f / length;
    // For (3, 0, 4) the length is 5: w becomes 0.2, the vector (0.6, 0, 0.8).
    v.w = r;
    v.x *= r;
    v.y *= r;
    v.z *= r;
}

Vector addVectors(const Vector& a, const Vector& b) { return Vector{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
