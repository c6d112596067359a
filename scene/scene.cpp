#include "scene/scene.h"

Track::~Track() { delete[] keys; }

Mesh::~Mesh() {
    delete[] vertices;
    delete[] faces;
}

Scene::Scene() : frameRange(new FrameRange) {}

namespace {

template <typename Record>
void releaseList(Record**& list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) delete list[i];
    delete[] list;
    list = nullptr;
}

}  // namespace

Scene::~Scene() {
    releaseList(meshes, meshCount);
    releaseList(cameras, cameraCount);
    releaseList(lights, lightCount);
    releaseList(spotlights, spotlightCount);
    releaseList(materials, materialCount);
    delete frameRange;
}
