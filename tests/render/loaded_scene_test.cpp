// A scene made the way the demo's data is made (the .3ds and PCX writers, packed into a library),
// loaded and drawn the way a demo part does it, and checked against what its records say the
// picture must show.
#include <GL/gl.h>

#include <vector>

#include "library/library.h"
#include "library/texture.h"
#include "render/overlay.h"
#include "render/render.h"
#include "scene/loader.h"
#include "tests/render/scene_fixture.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/tds/tds_writer.h"

namespace {

// A rectangle in the scene's z = 0 plane as two faces wound clockwise as seen from the camera,
// with the edge flags of a 3D Studio quad: the four sides visible, the diagonal not.
TdsMesh quadMesh(const char* name, const char* material, float left, float bottom, float right, float top) {
    TdsMesh mesh;
    mesh.name = name;
    mesh.vertices = {tdsFromSceneAxes(left, bottom, 0), tdsFromSceneAxes(left, top, 0),
                     tdsFromSceneAxes(right, top, 0), tdsFromSceneAxes(right, bottom, 0)};
    mesh.faces = {{0, 1, 2, 6}, {0, 2, 3, 3}};
    mesh.groups = {{material, {0, 1}}};
    return mesh;
}

TdsMaterial material(const char* name, int shading, uint8_t red, uint8_t green, uint8_t blue) {
    TdsMaterial m;
    m.name = name;
    m.shading = shading;
    m.diffuse = {tdsByteColour(red, green, blue)};
    m.ambient = m.diffuse;
    return m;
}

std::vector<uint8_t> sceneFile() {
    TdsScene scene;
    scene.materials.push_back(material("RED FLAT", 1, 255, 0, 0));
    scene.materials.push_back(material("GREEN SMOOTH", 2, 0, 200, 0));
    TdsMaterial wire = material("WHITE WIRE", 2, 255, 255, 255);
    wire.wireFrame = true;
    scene.materials.push_back(wire);

    scene.meshes.push_back(quadMesh("flat", "RED FLAT", -100, 10, -20, 60));
    scene.meshes.push_back(quadMesh("smooth", "GREEN SMOOTH", 20, 10, 100, 60));
    scene.meshes.push_back(quadMesh("wire", "WHITE WIRE", -40, -70, 40, -20));

    // The lights' coordinates act as eye coordinates at the first draw of a frame. Both sit beyond
    // the quads, on the side their normals face: the normals of faces wound clockwise as seen
    // point away from the viewer.
    TdsLight& light = scene.lights.emplace_back();
    light.name = "lamp";
    light.position = tdsFromSceneAxes(0, 0, -1000);
    light.colour = {tdsByteColour(128, 128, 128)};
    TdsSpotlight& spot = scene.spotlights.emplace_back();
    spot.name = "spot";
    spot.position = tdsFromSceneAxes(0, 0, -1000);
    spot.target = tdsFromSceneAxes(0, 0, -2000);  // the spot shines from its target through itself
    spot.colour = {tdsByteColour(64, 64, 64)};

    TdsCamera& camera = scene.cameras.emplace_back();
    camera.name = "camera";
    camera.position = tdsFromSceneAxes(0, 0, 100);
    camera.target = tdsFromSceneAxes(0, 0, 0);
    return writeTds(scene);
}

// 4 x 2 texels: the left half blue, the right half yellow.
std::vector<uint8_t> titlePicture() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            bool left = x < 2;
            rgb.insert(rgb.end(), {uint8_t(left ? 0 : 255), uint8_t(left ? 0 : 255), uint8_t(left ? 255 : 0)});
        }
    return encodePcxTrueColour(4, 2, rgb.data());
}

using LoadedScene = SceneTest;

TEST_F(LoadedScene, DrawsLitFlatAndSmoothFacesWireEdgesAndAnOverlayAsItsRecordsSay) {
    Scene scene;
    Texture title{};
    {
        ScratchDir folder;
        folder.write("3d", libraryBytes({{"test.3ds", sceneFile()}, {"title.pcx", titlePicture()}}));
        EnterDir enter(folder.path);
        LibraryFile library{};
        openLibrary(library, "3d");
        loadTexture(title, library, "title.pcx", 4, 2, 0);
        loadScene(scene, "test.3ds", library);
        closeLibrary(library);
    }
    ASSERT_NE(scene.camera, nullptr);
    scene.camera->fieldOfView = 110.0f;  // as every demo part sets it after loading

    drawScene(scene);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The last mesh drawn is white, so the overlay shows the picture's own colours.
    drawOverlayAdditive(&title, 220, 320, 420, 370, -100);
    saveFrame("loaded");
    std::vector<uint8_t> frame = readPixels();

    // Red, flat: one colour per face, from its first corner. Ambient alone would give 51, the
    // point light alone about 179; the spotlight brings it to about 235.
    for (WindowPoint p : {windowOf(-90, 40), windowOf(-70, 55), windowOf(-30, 58)}) {
        uint32_t pixel = pixelOf(frame, p);
        EXPECT_EQ(pixel & 0x00FFFF00u, 0u) << p.x << ", " << p.y;
        EXPECT_EQ(pixel, pixelOf(frame, windowOf(-95, 20))) << "upper face not flat at " << p.x << ", " << p.y;
        EXPECT_GE(pixel >> 24, 225u);
        EXPECT_LE(pixel >> 24, 245u);
    }
    // Green, smooth: brightest in the middle, where light and spot fall most directly.
    uint32_t middle = pixelOf(frame, windowOf(60, 35));
    uint32_t corner = pixelOf(frame, windowOf(98, 58));
    EXPECT_EQ(middle & 0xFF00FF00u, 0u);
    EXPECT_GE((middle >> 16) & 0xFF, 175u);
    EXPECT_GE(((middle >> 16) & 0xFF) - ((corner >> 16) & 0xFF), 3u);

    // Wire: the quad's four sides in white, neither its diagonal nor its inside.
    for (WindowPoint side : {windowOf(-40, -45), windowOf(40, -45), windowOf(0, -20), windowOf(0, -70)}) {
        EXPECT_TRUE(litNear(frame, side)) << side.x << ", " << side.y;
    }
    for (WindowPoint inside : {windowOf(0, -45), windowOf(-20, -57), windowOf(20, -32)}) {
        EXPECT_FALSE(litNear(frame, inside)) << inside.x << ", " << inside.y;
    }

    // Overlay: blue on its left, yellow on its right; nothing between it and the quads.
    EXPECT_LE(colourDistance(pixelOf(frame, {208, 416}), 0x0000FFFF), 2);
    EXPECT_LE(colourDistance(pixelOf(frame, {432, 416}), 0xFFFF00FF), 2);
    EXPECT_FALSE(litNear(frame, {320, 360}, 8));

    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    float cutoff = 0;
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_EQ(cutoff, 70.0f);
}

}  // namespace
