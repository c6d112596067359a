// Scene fixtures through the whole road the demo takes: a library "3d" in a scratch folder that is
// the working directory while the scene loads (library file names are kept to 19 characters).
#pragma once

#include <cstdint>
#include <vector>

#include "scene/loader.h"

// loadScene of the single entry "t.3ds" of a library "3d" holding the bytes.
void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes);
// The same data as a plain file "t.3ds" through loadSceneFrom, with the given checks.
void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes, const LoadOptions& options);
