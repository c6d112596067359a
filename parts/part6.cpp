// Demo part 6, 65.8 to 77 s: the camera circles the scene at a radius of 600 in warm fog, the first
// light one frame behind it, while a stream of 50 darkening squares runs through the scene space.
#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"

namespace {

void setPart6Materials(Scene& scene, int32_t shading) {
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "GREEN FLAT", shading, texture, rgba(55, 155, 105, 100), renderAdd);
    setPartMaterial(scene, "ORANGE FLAT", shading, texture, rgba(205, 125, 5, 100), renderAdd);
}

// Drawn under the matrices the last drawScene left: the camera's view and the last drawn mesh's
// transform. So the squares stand in that mesh's space, 100 apart along its z axis, moving 500
// units a second and jumping back by 5000 past 2499.
void drawParticleStream() {
    for (int k = 0; k < 5000; k += 100) {
        drawOverlaySubtractive(particleTexture.get(), 240, 240, 360, 360, particleDepth(partTime, k));
    }
}

}  // namespace

// The remainder keeps the sign of n; with the part's positive part time z stays in -2500..2499.
int32_t particleDepth(float time, int32_t k) {
    int32_t n = int32_t(50.0 * time + k);
    return n % 5000 - 2500;
}

void loadPart6() {
    openPartLibrary();
    loadPartTexture(particleTexture, "texture2.pcx");
    loadPartTexture(partTexture, "part.pcx");
    loadPartScene(part6Scene, "3d.3ds");
    finishPartLoad();
}

void drawPart6() {
    Scene& scene = *part6Scene;
    beginPartFrame();
    // Before the camera moves: the light stands where the eye stood in the previous frame.
    lightFollowsCamera(scene);
    Camera& camera = *scene.camera;
    camera.eye.x = float(600.0 * std::sin(0.02 * partTime));
    camera.eye.z = float(600.0 * std::cos(0.02 * partTime));
    enableExpFog(0.002f, warmFog);
    scaleAllMeshes(scene, 1.0f);
    setPart6Materials(scene, drawFlat);
    drawScene(scene);
    scaleAllMeshes(scene, 1.1f);
    setPart6Materials(scene, drawWire);
    drawScene(scene);
    testPartEnd(6);
    drawParticleStream();
    resetModelView();
    drawOverlayAdditive(partTexture.get(), 120, 140, 520, 340, -110);
    finishPartFrame();
}
