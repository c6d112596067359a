// Demo part 11, 149.8 to 175.8 s: part 8's key-framed flight over "8d.3ds" at 5 key frames per
// unit of part time, without fog. One material is drawn filled and then as wire over itself at the
// same size.
#include <GL/gl.h>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"

void loadPart11() {
    openPartLibrary();
    loadPartTexture(invertTexture, "invert.pcx");
    loadPartScene(part11Scene, "8d.3ds");
    finishPartLoad();
}

void drawPart11() {
    Scene& scene = *part11Scene;
    beginPartFrame();
    glDisable(GL_FOG);
    flyCamera(scene, float(partTime * 5.0));
    scaleAllMeshes(scene, 1.0f);
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "BLUE FLAT", drawFlat, texture, rgba(115, 125, 135, 100), renderSolid);
    drawScene(scene);
    // Same scale: the wire lies exactly on the filled surfaces.
    setPartMaterial(scene, "BLUE FLAT", drawWire, texture, rgba(115, 125, 135, 100), renderSolid);
    drawScene(scene);
    testPartEnd(11);
    resetModelView();
    drawOverlayAdditive(invertTexture.get(), 160, 140, 480, 340, -110);
    finishPartFrame();
}
