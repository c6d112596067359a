// Demo part 9, 112.7 to 130.7 s: part 2's plasma returns with a finer field and a smaller swing,
// shaping mesh 3 from the hidden template mesh 4, under a camera on three sine waves. Two passes,
// filled and outlined; mesh 0 is shown in the filled pass only.
#include <GL/gl.h>

#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/loader.h"

namespace {

void setPart9Materials(Scene& scene, int32_t shading, uint32_t blackWire) {
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "ORANGE FLAT", shading, texture, rgba(205, 125, 5, 100), renderTint);
    setPartMaterial(scene, "GREEN FLAT", shading, texture, rgba(45, 135, 95, 100), renderTint);
    setPartMaterial(scene, "BLACK WIRE", shading, texture, blackWire, renderTint);
}

void setMeshVisible(Scene& scene, int index, bool visible) {
    if (Mesh* mesh = meshAt(scene, index)) mesh->flags = visible ? mesh->flags | meshVisible : mesh->flags & ~meshVisible;
}

}  // namespace

void loadPart9() {
    openPartLibrary();
    loadPartTexture(everTexture, "ever.pcx");
    loadPartScene(part9Scene, "6d.3ds");
    finishPartLoad();
}

void drawPart9() {
    Scene& scene = *part9Scene;
    beginPartFrame();
    glDisable(GL_FOG);
    Camera& camera = *scene.camera;
    camera.eye.x = float(120.0 * std::sin(0.05 * partTime));
    camera.eye.y = float(90.0 * std::cos(0.08 * partTime));
    camera.eye.z = float(50.0 * std::sin(0.03 * partTime));
    lightFollowsCamera(scene);
    fillPlasmaGrid(partTime, 0.2);
    Mesh* body = meshAt(scene, 3);
    Mesh* shape = meshAt(scene, 4);
    if (body && shape) {
        deformByPlasma(*body, *shape, 0.005);
        computeNormals(*body);
    }
    setMeshVisible(scene, 4, false);
    setMeshVisible(scene, 0, true);
    scaleAllMeshes(scene, 1.0f);
    setPart9Materials(scene, drawFlat, rgba(45, 135, 95, 100));
    drawScene(scene);
    setMeshVisible(scene, 0, false);
    scaleAllMeshes(scene, 1.1f);
    setPart9Materials(scene, drawWire, rgba(245, 135, 25, 100));  // the outline turns orange
    drawScene(scene);
    testPartEnd(9);
    resetModelView();
    drawOverlayAdditive(everTexture.get(), 160, 140, 480, 340, -110);
    finishPartFrame();
}
