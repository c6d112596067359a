// Demo part 13, 192.5 to 226.9 s: the closing orbit. The camera moves on part 10's ellipse in dense
// warm fog while rising and sinking on a slower wave; the scene keeps the materials of its file.
// When this part ends the timeline ends the demo in the same call.
#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/overlay.h"
#include "render/render.h"

void loadPart13() {
    openPartLibrary();
    loadPartTexture(outsideTexture, "outside.pcx");
    loadPartScene(part13Scene, "9d.3ds");
    finishPartLoad();
}

void drawPart13() {
    Scene& scene = *part13Scene;
    beginPartFrame();
    enableExpFog(0.008f, warmFog);
    Camera& camera = *scene.camera;
    camera.eye.x = float(140.0 * std::sin(0.02 * partTime));
    camera.eye.z = float(200.0 * std::cos(0.02 * partTime));
    camera.eye.y = float(300.0 * std::cos(0.03 * partTime));
    drawScene(scene);
    testPartEnd(13);
    resetModelView();
    drawOverlayAdditive(outsideTexture.get(), 160, 140, 480, 340, -110);
    finishPartFrame();
}
