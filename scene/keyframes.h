// Key-frame tracks as splines: their tangents, computed once the keys are read, and key-framed
// camera flights, where a time becomes a key-frame position on the scene and the camera's eye and
// target move onto their tracks at that frame.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// Tangents at load time, so that playback only evaluates curves. Three keys or more: the
// Kochanek-Bartels middle rule for every inner key, then the end rules for the first and last key.
// Two keys: the difference of their values as the first key's out- and the second key's in-tangent,
// a straight line. Frames are taken as their low 16 bits, signed (keyFrameNumber).
void computeKeyTangents(Track& track);

void setSceneFrame(Scene& scene, float position);
void animateCamera(Camera& camera, int32_t frame);
Vector evaluateTrack(const Track& track, float frame);
float easeParameter(float t, float easeFrom, float easeTo);
