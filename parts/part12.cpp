// Demo part 12, 175.8 to 192.5 s: part 4's scene returns as part 4 left it (its camera target from
// the second cut, its flying meshes where they stopped). The swarm flies on; the camera sways wider
// from a fixed height of 150. Nothing is loaded.
#include <cmath>

#include "parts/common.h"
#include "parts/parts.h"
#include "render/render.h"

void loadPart12() {
    // Opening and closing the library only checks that it can still be opened.
    openPartLibrary();
    finishPartLoad();
}

void drawPart12() {
    Scene& scene = *part4Scene;
    beginPartFrame();
    lightFollowsCamera(scene);
    secondLightFollowsCameraX(scene);
    setPartMaterial(scene, "GREEN FLAT", drawWire, nullptr, rgba(100, 100, 100, 100), renderAdd);
    setPartMaterial(scene, "BLUE FLAT", drawFlat, nullptr, rgba(100, 140, 200, 100), renderAdd);
    drawScene(scene);
    // From the next frame on; the target is never written and stays at part 4's last cut.
    Camera& camera = *scene.camera;
    camera.eye.x = float(70.0 * std::sin(0.03 * partTime));
    camera.eye.z = float(135.0 * std::cos(0.04 * partTime));
    camera.eye.y = 150.0f;
    flySwarm(scene);
    testPartEnd(12);
    resetModelView();
    drawOooStrips();
    finishPartFrame();
}
