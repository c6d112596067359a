// Demo part 1, 0 to 21 s: the test scene in white fog under a bobbing camera. Meshes 0 to 2 turn;
// the others appear one per beat of the music. From 14.5 s the title slides right, from 19 s the
// turning meshes fly up. The demo starts here: the first call loads the part itself.
#include <GL/gl.h>

#include <cmath>

#include "library/library.h"
#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/materials.h"

namespace {

const float whiteFog[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A beat: the level sum rising above 30 after it has been below 30. Sampled once per frame.
void revealOnBeat(Scene& scene) {
    int32_t sum = levelLeft + levelRight;
    if (sum < 30) {
        beatArmed = 1;
    } else if (sum > 30 && beatArmed == 1) {
        revealIndex += 1;
        if (revealIndex > scene.meshCount - 1) revealIndex = scene.meshCount - 1;
        if (Mesh* mesh = meshAt(scene, revealIndex)) mesh->flags |= meshVisible;
        beatArmed = 0;
    }
}

}  // namespace

void loadPart1() {
    openPartLibrary();
    loadPartTexture(objectsTexture, "objects.pcx");
    loadPartTexture(relTexture, "rel29.pcx");
    Scene& scene = loadPartScene(part1Scene, "test.3ds");
    setPartMaterial(scene, "GREEN FLAT", drawFlat, nullptr, rgba(160, 210, 55, 128), renderTint);
    setPartMaterial(scene, "BLACK WIRE", drawWire, nullptr, rgba(0, 0, 0, 0), renderSolid);
    setPartMaterial(scene, "WHITE WIRE", drawWire, nullptr, rgba(255, 255, 255, 0), renderSolid);
    for (int i = 3; i < scene.meshCount; ++i) scene.meshes[i]->flags &= ~meshVisible;
    closeLibrary(dataLibrary);
    startFrameRate();
    sampleSync();
    // No frame has run yet, so partTime is 0 and part 1's part time is the demo time. The latches
    // are not cleared: they hold 0 from program start.
    partStart = partTime;
}

void drawPart1() {
    if (stepIndex == 0) {
        loadPart1();
        stepIndex = 1;
    }
    Scene& scene = *part1Scene;
    beginPartFrame();
    for (int k = 0; k < 3; ++k) {
        if (Mesh* mesh = meshAt(scene, k)) setMeshRotation(*mesh, 0.0f, partTime, 0.0f);
    }
    revealOnBeat(scene);
    scene.camera->eye.y = float(80.0 * std::sin(0.1 * partTime));
    enableExpFog(0.002f, whiteFog);
    drawScene(scene);
    glDisable(GL_DEPTH_TEST);

    float slide = 0.0f;
    if (demoTime > 145.0f) {
        if (eventStart1 == 0.0f) eventStart1 = demoTime;
        slide = float((demoTime - eventStart1) * 4.0);
    }
    // Set after this frame's drawScene, so the height shows from the next frame.
    if (demoTime > 190.0f) {
        if (eventStart2 == 0.0f) eventStart2 = demoTime;
        float height = float(int32_t((demoTime - eventStart2) * 50.0));
        for (int k = 0; k < 3; ++k) {
            if (Mesh* mesh = meshAt(scene, k)) setMeshTranslation(*mesh, 0.0f, height, 0.0f);
        }
    }
    testPartEnd(1);
    resetModelView();
    drawOverlayAdditive(relTexture.get(), int32_t(slide + 170.0), 190, int32_t(slide + 470.0), 290, -100);
    finishPartFrame();
}
