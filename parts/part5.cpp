// Demo part 5, 53.4 to 65.8 s: five meshes turning about z at different speeds in alternating
// directions while the camera travels towards smaller x, drawn filled and then as a wire outline
// enlarged by a tenth.
#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/materials.h"

namespace {

void setPart5Materials(Scene& scene, int32_t blueShading, int32_t shading) {
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "BLUE FLAT", blueShading, texture, rgba(115, 125, 135, 100), renderSolid);
    setPartMaterial(scene, "GREEN FLAT", shading, texture, rgba(55, 155, 105, 100), renderAdd);
    setPartMaterial(scene, "ORANGE FLAT", shading, texture, rgba(205, 125, 5, 100), renderAdd);
}

}  // namespace

void loadPart5() {
    openPartLibrary();
    loadPartScene(part5Scene, "2d.3ds");
    finishPartLoad();
}

void drawPart5() {
    Scene& scene = *part5Scene;
    beginPartFrame();
    scene.camera->eye.x = float(2300.0 - 4.0 * partTime);
    lightFollowsCamera(scene);
    secondLightFollowsCameraX(scene);

    // Degrees about z: meshes 1 and 2 turn together, mesh 0 against them.
    const struct {
        int mesh;
        double degreesPerUnit;
    } turns[] = {{2, 1.0}, {3, -0.7}, {4, 1.2}, {0, -1.1}, {1, 1.0}};
    for (const auto& turn : turns) {
        Mesh* mesh = meshAt(scene, turn.mesh);
        if (mesh) setMeshRotation(*mesh, 0.0f, 0.0f, float(turn.degreesPerUnit * partTime));
    }

    scaleAllMeshes(scene, 1.0f);
    setPart5Materials(scene, drawLitWire, drawFlat);  // blue as lit wire, the others filled
    drawScene(scene);
    scaleAllMeshes(scene, 1.1f);
    setPart5Materials(scene, drawWire, drawWire);
    drawScene(scene);
    testPartEnd(5);
    resetModelView();
    drawOverlayAdditive(objectsTexture.get(), 120, 140, 520, 340, -110);
    finishPartFrame();
}
