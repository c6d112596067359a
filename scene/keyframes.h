// Key-framed camera flights: a time becomes a key-frame position on the scene, and the camera's eye
// and target move onto their spline tracks at that frame.
#pragma once

#include <cstdint>

#include "scene/scene.h"

void setSceneFrame(Scene& scene, float position);
void animateCamera(Camera& camera, int32_t frame);
Vector evaluateTrack(const Track& track, float frame);
float easeParameter(float t, float easeFrom, float easeTo);
