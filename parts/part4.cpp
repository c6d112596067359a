// Demo part 4, 39.5 to 53.4 s: part 3's swaying camera over "rum2.3ds", where every mesh from mesh
// 6 on flies on three sine waves phased by its index. At 46 s and 52 s the camera cuts to a new
// height and target. Part 12 draws this scene again from where this part leaves it.
#include <GL/gl.h>

#include <cmath>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "render/render.h"

void loadPart4() {
    openPartLibrary();
    Scene& scene = loadPartScene(part4Scene, "rum2.3ds");
    setPartMaterial(scene, "WHITE WIRE", drawWire, nullptr, rgba(155, 155, 155, 100), renderSubtract);
    glDisable(GL_DEPTH_TEST);
    finishPartLoad();
}

void drawPart4() {
    Scene& scene = *part4Scene;
    beginPartFrame();
    lightFollowsCamera(scene);
    secondLightFollowsCameraX(scene);
    setPartMaterial(scene, "GREEN FLAT", drawWire, nullptr, rgba(100, 100, 100, 100), renderAdd);
    setPartMaterial(scene, "BLUE FLAT", drawFlat, nullptr, rgba(100, 140, 200, 100), renderAdd);
    drawScene(scene);
    // Everything below is drawn from the next frame on.
    Camera& camera = *scene.camera;
    camera.eye.x = float(50.0 * std::sin(0.03 * partTime));
    camera.eye.z = float(35.0 * std::cos(0.04 * partTime));
    flySwarm(scene);
    testPartEnd(4);
    if (demoTime > 460.0f) {
        camera.target.x = 50.0f;
        camera.eye.y = 20.0f;
    }
    // Past 520 both cuts run and this one wins; the last frame always gets here (534 > 520).
    if (demoTime > 520.0f) {
        camera.target.x = 40.0f;
        camera.target.y = 40.0f;
        camera.target.z = -10.0f;
        camera.eye.y = 120.0f;
    }
    resetModelView();
    drawOooStrips();
    finishPartFrame();
}
