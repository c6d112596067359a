// Demo part 10, 130.7 to 149.8 s: the camera moves on an ellipse about the scene in dense warm fog.
// For the outline pass the first two meshes move apart, mesh 0 down and mesh 1 up, so that their
// wire copies stand off the filled bodies.
#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/materials.h"

void loadPart10() {
    openPartLibrary();
    loadPartTexture(forgetTexture, "forget.pcx");
    loadPartScene(part10Scene, "7d.3ds");
    finishPartLoad();
}

void drawPart10() {
    Scene& scene = *part10Scene;
    beginPartFrame();
    enableExpFog(0.008f, warmFog);
    Camera& camera = *scene.camera;
    camera.eye.x = float(140.0 * std::sin(0.02 * partTime));
    camera.eye.z = float(200.0 * std::cos(0.02 * partTime));
    Texture* texture = objectsTexture.get();

    scaleAllMeshes(scene, 1.0f);
    for (int i = 0; i < scene.meshCount; ++i) setMeshTranslation(*scene.meshes[i], 0.0f, 0.0f, 0.0f);
    setPartMaterial(scene, "WHITE FLAT", drawFlat, texture, rgba(200, 200, 200, 100), renderSolid);
    setPartMaterial(scene, "ORANGE FLAT", drawFlat, texture, rgba(115, 125, 135, 100), renderSolid);
    drawScene(scene);

    // In the meshes' own frame, before the 1.1 scale: 22 units apart on screen.
    if (Mesh* lower = meshAt(scene, 0)) setMeshTranslation(*lower, 0.0f, -20.0f, 0.0f);
    if (Mesh* upper = meshAt(scene, 1)) setMeshTranslation(*upper, 0.0f, 20.0f, 0.0f);
    scaleAllMeshes(scene, 1.1f);
    setPartMaterial(scene, "WHITE FLAT", drawWire, texture, rgba(255, 255, 255, 100), renderSolid);
    setPartMaterial(scene, "ORANGE FLAT", drawWire, texture, rgba(115, 125, 135, 100), renderSolid);
    drawScene(scene);
    testPartEnd(10);
    resetModelView();
    drawOverlayAdditive(forgetTexture.get(), 160, 140, 480, 340, -110);
    finishPartFrame();
}
