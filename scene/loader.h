// Turns a named .3ds entry of the data library into a ready-to-draw Scene.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/scene.h"

struct LibraryFile;

// Finds the entry, reads its chunk tree into the scene, then links, measures, centres and binds
// every mesh the entry added, and makes the first camera the current one. The library must be
// open. Errors end in showLoadError (or libraryError for a missing entry); so do a mesh whose first
// face has no material (the renderer draws the mesh with it) and a scene without a camera.
void loadScene(Scene& scene, const char* name, LibraryFile& library);

// What loadSceneFrom checks beyond the file's structure. The inspector turns both checks off and
// reports the findings itself.
struct LoadOptions {
    bool requireFirstFaceMaterial = true;
    bool requireCamera = true;
    std::vector<bool>* meshMapped = nullptr;  // when set: per mesh read, whether it carried mapping
};

// loadScene without the lookup: reads `length` bytes of .3ds data from the stream's position.
// `where` names the data in messages ("3d:rum.3ds", a file name).
void loadSceneFrom(Scene& scene, FILE* file, uint32_t length, const char* where, const LoadOptions& options);

// What is wrong with a scene's start for the checks (qlib check, --check, qscene): "" when the first
// bytes of its data (head, headLength of them) open a main chunk (0x4D4D) that fits in its length.
// The demo's reader itself takes any claim and stops at the entry's end, reading what follows.
std::string mainChunkProblem(const uint8_t* head, size_t headLength, uint32_t length);

void linkFaceVertices(Mesh& mesh);
// Face normals and smoothed vertex normals from the current positions; allocates nothing.
void computeNormals(Mesh& mesh);
// The mean vertex position; (0, 0, 0) for a mesh without vertices.
void computeCentre(Mesh& mesh);
// Each face gets the material its group names; with several of that name, the last in the list.
void bindFaceMaterials(Scene& scene, Mesh& mesh);
