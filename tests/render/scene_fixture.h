// Scenes built straight from the records, and a GL fixture with the standing state the demo sets at
// start-up, for the renderer's tests.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "library/texture.h"
#include "scene/scene.h"
#include "tests/support/gl.h"

// Grows a scene list by one entry, as the loader does; the Scene owns the record from then on.
template <typename Record>
Record* appendRecord(Record**& list, int32_t& count, Record* record) {
    Record** grown = new Record*[count + 1];
    for (int32_t i = 0; i < count; ++i) grown[i] = list[i];
    grown[count] = record;
    delete[] list;
    list = grown;
    ++count;
    return record;
}

Material* addTestMaterial(Scene& scene, const char* name, int32_t shading, uint32_t diffuse,
                          int32_t renderFlags = renderSolid);
// Eye and target as given, field of view 110 unless told; becomes the scene's current camera.
Camera* addTestCamera(Scene& scene, Vector eye, Vector target, float fieldOfView = 110.0f);
Light* addTestLight(Scene& scene, Vector position, uint32_t rgb);
Spotlight* addTestSpotlight(Scene& scene, Vector position, Vector target, uint32_t rgb);

struct Corner {
    float x, y, z;
    float u = 0.0f, v = 0.0f;
};

// One face per three corners, each corner its own vertex with normal (0, 0, 1); every face gets
// `faceFlags` and `material`. Corners are relative to `centre`, as after loading.
Mesh* addTestMesh(Scene& scene, Material* material, const std::vector<Corner>& corners, uint16_t faceFlags = 7,
                  Vector centre = Vector{0, 0, 0, 0});

// Two faces covering the rectangle in a plane of constant z, wound clockwise as seen from +z (the
// front side), u and v running 0 to 1 from left to right and bottom to top. The first face's
// corners are bottom-left, top-left, top-right; the second's bottom-left, top-right, bottom-right,
// so flags 6 and 3 (what a 3D Studio quad carries) mark the four sides and not the diagonal.
std::vector<Corner> rectangle(float left, float bottom, float right, float top, float z = 0.0f);

// A texture object of width x height RGBA texels (0xRRGGBBAA, first row first) with nearest
// filtering, left bound.
Texture makeTexture(int32_t width, int32_t height, std::initializer_list<uint32_t> texels);

struct WindowPoint {
    int x, y;
};

class SceneTest : public GlTest {
protected:
    void SetUp() override;

    // Where a point of the z = 0 plane lands for a camera at (0, 0, 100) looking at the origin.
    static WindowPoint windowOf(float x, float y, float fieldOfView = 110.0f);

    // Any pixel within `radius` of (x, y) whose colour differs from the background (clear colour 0).
    bool litNear(const std::vector<uint8_t>& frame, WindowPoint p, int radius = 2) const;
    uint32_t pixelOf(const std::vector<uint8_t>& frame, WindowPoint p) const;

    // With QUARZEL_FRAME_DIR set, writes the current frame there as <name>.ppm, for looking at.
    void saveFrame(const char* name) const;
};

// Channel distance of two 0xRRGGBBAA pixels, alpha ignored.
int colourDistance(uint32_t a, uint32_t b);
