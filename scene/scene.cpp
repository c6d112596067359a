/*
 * Builds the records of a scene and frees them again. Each add function fills a new record held by
 * a unique_ptr and passes it to appendRecord, which stores the raw pointer in a list one entry
 * longer. From then on the Scene owns the record, and its destructor frees it through releaseList.
 * appendMesh takes the same path with a mesh built by its caller.
 */
#include "scene/scene.h"

#include <cstring>
#include <memory>

Track::~Track() { delete[] keys; }

Mesh::~Mesh() {
    delete[] vertices;
    delete[] faces;
}

Scene::Scene() : frameRange(new FrameRange) {}

namespace {

template <typename Record>
void releaseList(Record**& list, int32_t count) {
    // An empty list is null with count 0, so the loop does not run and delete[] does nothing.
    for (int32_t i = 0; i < count; ++i) delete list[i];
    delete[] list;
    list = nullptr;
}

// Exactly count + 1 entries, no spare capacity: lists grow once per record, at load time only.
template <typename Record>
Record& appendRecord(Record**& list, int32_t& count, std::unique_ptr<Record> record) {
    // Allocated before the list is touched: if new throws, list and count still agree and the
    // unique_ptr frees the record.
    Record** grown = new Record*[size_t(count) + 1];
    for (int32_t i = 0; i < count; ++i) grown[i] = list[i];
    delete[] list;
    list = grown;
    list[count] = record.release();
    // With count 2 the record sits at index 2, and count becomes 3.
    return *list[count++];
}

void copyName(char (&destination)[nameLength], const char* name) {
    // strncpy writes no terminator when the name has 15 characters or more, so the last byte is
    // set by hand.
    std::strncpy(destination, name, nameLength - 1);
    destination[nameLength - 1] = 0;
}

}  // namespace

// The current camera is not deleted by itself, as it belongs to the cameras list.
Scene::~Scene() {
    releaseList(meshes, meshCount);
    releaseList(cameras, cameraCount);
    releaseList(lights, lightCount);
    releaseList(spotlights, spotlightCount);
    releaseList(materials, materialCount);
    delete frameRange;
}

Material& addMaterial(Scene& scene, const char* name) {
    auto material = std::make_unique<Material>();
    copyName(material->name, name);
    return appendRecord(scene.materials, scene.materialCount, std::move(material));
}

Camera& addCamera(Scene& scene, const char* name, int32_t eyeX, int32_t eyeY, int32_t eyeZ, int32_t targetX,
                  int32_t targetY, int32_t targetZ, int32_t fieldOfView) {
    auto camera = std::make_unique<Camera>();
    copyName(camera->name, name);
    // Whole numbers beyond 16777216 in size may be rounded by the conversion to float.
    camera->eye = Vector{float(eyeX), float(eyeY), float(eyeZ), 0.0f};
    camera->target = Vector{float(targetX), float(targetY), float(targetZ), 0.0f};
    camera->fieldOfView = float(fieldOfView);
    return appendRecord(scene.cameras, scene.cameraCount, std::move(camera));
}

Light& addLight(Scene& scene, const char* name, int32_t x, int32_t y, int32_t z, uint8_t red, uint8_t green,
                uint8_t blue) {
    auto light = std::make_unique<Light>();
    copyName(light->name, name);
    light->position = Vector{float(x), float(y), float(z), 0.0f};
    light->colour.red = red;
    light->colour.green = green;
    light->colour.blue = blue;
    return appendRecord(scene.lights, scene.lightCount, std::move(light));
}

Spotlight& addSpotlight(Scene& scene, const char* name, int32_t x, int32_t y, int32_t z, int32_t targetX,
                        int32_t targetY, int32_t targetZ, uint8_t red, uint8_t green, uint8_t blue, float hotspot,
                        float falloff) {
    auto spot = std::make_unique<Spotlight>();
    copyName(spot->name, name);
    spot->position = Vector{float(x), float(y), float(z), 0.0f};
    spot->target = Vector{float(targetX), float(targetY), float(targetZ), 0.0f};
    spot->colour.red = red;
    spot->colour.green = green;
    spot->colour.blue = blue;
    spot->hotspot = hotspot;
    spot->falloff = falloff;
    return appendRecord(scene.spotlights, scene.spotlightCount, std::move(spot));
}

// Ownership passes at the call: if growing the list throws, the mesh is deleted here, so the
// caller must not delete it too.
void appendMesh(Scene& scene, Mesh* mesh) {
    appendRecord(scene.meshes, scene.meshCount, std::unique_ptr<Mesh>(mesh));
}
