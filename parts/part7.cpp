// Demo part 7, 77 to 96 s: every mesh tumbles about all three axes while the camera swings on three
// sine waves. The music's loudness works as a level meter: the mesh whose band of 35 level units
// holds the sum of both channels is pushed out by 30 along each axis.
#include <cmath>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/materials.h"

namespace {

void setPart7Materials(Scene& scene, int32_t shading) {
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "RED FLAT", shading, texture, rgba(155, 55, 15, 100), renderAdd);
    setPartMaterial(scene, "BLUE FLAT", shading, texture, rgba(15, 55, 155, 100), renderAdd);
    setPartMaterial(scene, "GREEN FLAT", shading, texture, rgba(55, 155, 105, 100), renderAdd);
    setPartMaterial(scene, "ORANGE FLAT", shading, texture, rgba(205, 125, 5, 100), renderAdd);
}

}  // namespace

void loadPart7() {
    openPartLibrary();
    loadPartTexture(greetTexture, "greet.pcx");
    loadPartScene(part7Scene, "4d.3ds");
    finishPartLoad();
}

void drawPart7() {
    Scene& scene = *part7Scene;
    beginPartFrame();
    // Each mesh half a degree ahead of the one before it on every axis.
    for (int i = 0; i < scene.meshCount; ++i) {
        setMeshRotation(*scene.meshes[i], float(0.5 * (partTime + i)), float(0.6 * partTime + 0.5 * i),
                        float(0.3 * partTime + 0.5 * i));
    }
    // Bands open at both ends, so a sum on a multiple of 35 pushes out no mesh.
    int32_t sum = levelLeft + levelRight;
    for (int i = 0; i < scene.meshCount; ++i) {
        float push = 35 * (i + 1) < sum && sum < 35 * (i + 2) ? 30.0f : 0.0f;
        setMeshTranslation(*scene.meshes[i], push, push, push);
    }
    Camera& camera = *scene.camera;
    camera.eye.x = float(200.0 * std::sin(0.08 * partTime));
    camera.eye.y = float(200.0 * std::cos(0.08 * partTime));
    camera.eye.z = float(300.0 * std::sin(0.03 * partTime));
    scaleAllMeshes(scene, 1.0f);
    setPart7Materials(scene, drawFlat);
    drawScene(scene);
    scaleAllMeshes(scene, 1.1f);
    setPart7Materials(scene, drawWire);
    drawScene(scene);
    testPartEnd(7);
    resetModelView();
    drawOverlayAdditive(greetTexture.get(), 160, 140, 480, 340, -110);
    finishPartFrame();
}
