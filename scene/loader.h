// Turns a named .3ds entry of the data library into a ready-to-draw Scene.
#pragma once

#include "scene/scene.h"

struct LibraryFile;

// Finds the entry, reads its chunk tree into the scene, then links, measures, centres and binds
// every mesh the entry added, and makes the first camera the current one. The library must be
// open. Errors end in showLoadError (or libraryError for a missing entry).
void loadScene(Scene& scene, const char* name, LibraryFile& library);

void linkFaceVertices(Mesh& mesh);
// Face normals and smoothed vertex normals from the current positions; allocates nothing.
void computeNormals(Mesh& mesh);
void computeCentre(Mesh& mesh);
void bindFaceMaterials(Scene& scene, Mesh& mesh);
