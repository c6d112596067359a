// Demo part 3, 33.5 to 39.5 s: a wire scene under a camera that sways sideways and back and forth,
// the first light riding on it and the second following it sideways, under the three "ooo" strips.
#include <GL/gl.h>

#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/render.h"

void loadPart3() {
    openPartLibrary();
    Scene& scene = loadPartScene(part3Scene, "rum.3ds");
    loadPartTexture(oooTexture, "ooo.pcx");
    // Holds for the whole part: the draw step never sets it again.
    setPartMaterial(scene, "WHITE WIRE", drawWire, nullptr, rgba(155, 155, 155, 100), renderSubtract);
    // Only until the first overlay switches depth testing back on.
    glDisable(GL_DEPTH_TEST);
    finishPartLoad();
}

void drawPart3() {
    Scene& scene = *part3Scene;
    beginPartFrame();
    lightFollowsCamera(scene);
    secondLightFollowsCameraX(scene);
    setPartMaterial(scene, "GREEN FLAT", drawWire, nullptr, rgba(100, 100, 100, 100), renderAdd);
    drawScene(scene);
    // Set after the scene is drawn: the camera and the lights use it from the next frame.
    Camera& camera = *scene.camera;
    camera.eye.x = float(50.0 * std::sin(0.03 * partTime));
    camera.eye.z = float(35.0 * std::cos(0.04 * partTime));
    testPartEnd(3);
    resetModelView();
    drawOooStrips();
    finishPartFrame();
}
