// Restyling materials by name and moving meshes. These only store values in the records; drawScene
// turns them into GL state on every frame.
#pragma once

#include <cstdint>

#include "scene/scene.h"

struct Texture;

// Changes every material of the scene named `name` (exact, case-sensitive). Colours are 0xAARRGGBB.
// Note the order: specular before ambient.
void setMaterial(Scene& scene, const char* name, int32_t shading, Texture* texture, uint32_t diffuse,
                 uint32_t specular, uint32_t ambient, float shininess, uint8_t twoSided, int32_t renderFlags);

void setMeshRotation(Mesh& mesh, float x, float y, float z);  // degrees
void setMeshScale(Mesh& mesh, float x, float y, float z);
void setMeshTranslation(Mesh& mesh, float x, float y, float z);
