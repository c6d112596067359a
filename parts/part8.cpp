// Demo part 8, 96 to 112.7 s: the camera flies the key-framed path of "5d.3ds" at 4 key frames per
// unit of part time, repeated over the scene's key-frame range. No fog and no picture; the frame
// ends with the matrices drawScene left, which the next frame's lights are placed with.
#include <GL/gl.h>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "render/render.h"

void loadPart8() {
    openPartLibrary();
    loadPartScene(part8Scene, "5d.3ds");
    finishPartLoad();
}

void drawPart8() {
    Scene& scene = *part8Scene;
    beginPartFrame();
    glDisable(GL_FOG);
    flyCamera(scene, float(partTime * 4.0));
    Texture* texture = objectsTexture.get();
    setPartMaterial(scene, "BLUE FLAT", drawWire, texture, rgba(115, 125, 135, 100), renderSolid);
    setPartMaterial(scene, "GREEN FLAT", drawWire, texture, rgba(215, 125, 35, 100), renderSolid);
    setPartMaterial(scene, "ORANGE FLAT", drawFlat, texture, rgba(205, 125, 5, 100), renderTint);
    drawScene(scene);
    testPartEnd(8);
    finishPartFrame();
}
