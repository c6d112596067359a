// Demo part 2, 21 to 33.5 s: a mesh pulsed by a moving plasma field. Each vertex of mesh 0 lies on
// the line from the origin through the same vertex of the hidden template mesh 1, at a distance
// scaled by the field under its mapping coordinates. Drawn as an enlarged dark wire shell over a
// filled orange body; the credits join the title from 27 s.
#include <GL/gl.h>

#include "library/library.h"
#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/loader.h"
#include "scene/materials.h"

void loadPart2() {
    openPartLibrary();
    loadPartTexture(credTexture, "cred.pcx");
    loadPartTexture(xxxTexture, "xxx.pcx");
    Scene& scene = loadPartScene(part2Scene, "stil.3ds");
    if (Mesh* shape = meshAt(scene, 1)) shape->flags &= ~meshVisible;
    // Not cleared: every frame writes the whole field before it reads a cell.
    plasmaGrid.reset(new uint8_t[plasmaGridBytes]);
    finishPartLoad();
}

void drawPart2() {
    Scene& scene = *part2Scene;
    glClearColor(0.6f, 0.2f, 0.1f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    sampleSync();
    partTime = demoTime - partStart;
    lightFollowsCamera(scene);
    fillPlasmaGrid(partTime, 0.13);
    Mesh* body = meshAt(scene, 0);
    Mesh* shape = meshAt(scene, 1);
    if (body && shape) {
        deformByPlasma(*body, *shape, 0.015);
        computeNormals(*body);
    }
    if (body) setMeshScale(*body, 1.2f, 1.2f, 1.2f);
    setPartMaterial(scene, "ORANGE FLAT", drawWire, nullptr, rgba(155, 25, 0, 200), renderAdd);
    drawScene(scene);
    if (body) setMeshScale(*body, 1.0f, 1.0f, 1.0f);
    setPartMaterial(scene, "ORANGE FLAT", drawFlat, nullptr, rgba(255, 125, 0, 200), renderTint);
    drawScene(scene);
    resetModelView();
    drawOverlayAdditive(xxxTexture.get(), 120, 140, 520, 340, -110);
    if (demoTime > 270.0f) drawOverlayAdditive(credTexture.get(), 170, 190, 470, 290, -110);
    // After the overlays, so the last frame carries both pictures.
    testPartEnd(2);
    finishPartFrame();
}
