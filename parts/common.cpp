/*
 * Keeps the state that outlives a single part and the steps the parts repeat. A load step opens
 * the library, fills its texture and scene slots while it is open, then finishPartLoad closes it
 * and rebases the part clock. In a frame, partTime has to be set before the motion helpers run,
 * because the swarm reads it directly and the callers derive camera positions from it. Scenes and
 * pictures stay in global slots, so later parts can draw with what earlier ones loaded.
 */
#include "parts/common.h"

#include <GL/gl.h>

#include <cassert>
#include <cmath>

#include "demo/demo.h"
#include "library/library.h"
#include "music/music.h"
#include "parts/parts.h"
#include "platform/platform.h"
#include "render/overlay.h"
#include "scene/keyframes.h"
#include "scene/loader.h"
#include "scene/materials.h"

float partStart = 0.0f;
float partTime = 0.0f;
float eventStart1 = 0.0f;
float eventStart2 = 0.0f;

std::unique_ptr<Scene> part1Scene;
std::unique_ptr<Scene> part2Scene;
std::unique_ptr<Scene> part3Scene;
std::unique_ptr<Scene> part4Scene;
std::unique_ptr<Scene> part5Scene;
std::unique_ptr<Scene> part6Scene;
std::unique_ptr<Scene> part7Scene;
std::unique_ptr<Scene> part8Scene;
std::unique_ptr<Scene> part9Scene;
std::unique_ptr<Scene> part10Scene;
std::unique_ptr<Scene> part11Scene;
std::unique_ptr<Scene> part13Scene;

std::unique_ptr<Texture> objectsTexture;
std::unique_ptr<Texture> relTexture;
std::unique_ptr<Texture> credTexture;
std::unique_ptr<Texture> xxxTexture;
std::unique_ptr<Texture> oooTexture;
std::unique_ptr<Texture> particleTexture;
std::unique_ptr<Texture> partTexture;
std::unique_ptr<Texture> greetTexture;
std::unique_ptr<Texture> everTexture;
std::unique_ptr<Texture> forgetTexture;
std::unique_ptr<Texture> invertTexture;
std::unique_ptr<Texture> outsideTexture;

std::unique_ptr<uint8_t[]> plasmaGrid;

int32_t revealIndex = 3;
int32_t beatArmed = 1;

const float warmFog[4] = {0.6f, 0.2f, 0.1f, 0.5f};

LibraryFile dataLibrary{};

void freePlasmaGrid() { plasmaGrid.reset(); }

// The lower bound matters too: part 1 clamps its reveal index to meshCount - 1, which is -1 for an
// empty scene.
Mesh* meshAt(Scene& scene, int index) {
    return index >= 0 && index < scene.meshCount ? scene.meshes[index] : nullptr;
}

Light* lightAt(Scene& scene, int index) {
    return index >= 0 && index < scene.lightCount ? scene.lights[index] : nullptr;
}

void openPartLibrary() { openLibrary(dataLibrary, "3d"); }

void loadPartTexture(std::unique_ptr<Texture>& slot, const char* entry) {
    const DemoEntry* picture = findDemoEntry(entry);
    assert(picture && picture->textureWidth > 0 && "a part loads a picture that demoEntries lacks");
    slot = std::make_unique<Texture>();
    loadTexture(*slot, dataLibrary, entry, picture->textureWidth, picture->textureHeight, 0);
}

Scene& loadPartScene(std::unique_ptr<Scene>& slot, const char* entry) {
    // Replacing the slot destroys the scene it held, so references and mesh pointers taken from
    // the old one dangle.
    slot = std::make_unique<Scene>();
    loadScene(*slot, entry, dataLibrary);
    // The loader leaves 256 degrees, which turns the picture upside down.
    if (slot->camera) slot->camera->fieldOfView = 110.0f;
    return *slot;
}

void finishPartLoad() {
    closeLibrary(dataLibrary);
    sampleSync();
    // Worked through: part 1 ends near 210, so part 2 counts from 210 and ends at 335 - 210 = 125.
    // Part 3 then counts from 125, and its first part time is 335 - 125 = 210.
    partStart = partTime;
    eventStart1 = 0.0f;
    eventStart2 = 0.0f;
}

void beginPartFrame() {
    glClearColor(0.6f, 0.2f, 0.1f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sampleSync();
    partTime = demoTime - partStart;
}

void testPartEnd(int part) {
    // Compared as a float, as the end times always were.
    const float threshold = float(demoPartEndTenths[part - 1]);
    // Call once per frame, as a second call past the end would skip a part. The caller still
    // completes and presents the current frame.
    if (demoTime > threshold) stepIndex += 1;
}

void resetModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void finishPartFrame() {
    frameCount += 1;
    presentFrame();
}

void enableExpFog(float density, const float colour[4]) {
    // Fog stays enabled after the call, so a part without fog must disable it. With GL_EXP a
    // surface keeps e^(-density x distance) of its own colour: at 0.002, about 37% at distance
    // 500.
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_DENSITY, density);
}

void setPartMaterial(Scene& scene, const char* name, int32_t shading, Texture* texture, uint32_t diffuse,
                     int32_t renderFlags) {
    setMaterial(scene, name, shading, texture, diffuse, rgba(100, 100, 100, 0), rgba(0, 0, 0, 0), 110.0f, 0,
                renderFlags);
}

void scaleAllMeshes(Scene& scene, float scale) {
    for (int i = 0; i < scene.meshCount; ++i) setMeshScale(*scene.meshes[i], scale, scale, scale);
}

void lightFollowsCamera(Scene& scene) {
    if (Light* light = lightAt(scene, 0)) light->position = scene.camera->eye;
}

void secondLightFollowsCameraX(Scene& scene) {
    if (Light* light = lightAt(scene, 1)) light->position.x = scene.camera->eye.x;
}

namespace {

// trunc(64 x) for x in [0, 1); the nearest edge cell outside it (NaN included, as 0).
int plasmaCell(float coordinate) {
    float scaled = float(plasmaSize) * coordinate;
    // Written as a negated test because comparisons with NaN are false; NaN thus returns here and
    // never reaches the integer cast.
    if (!(scaled >= 0.0f)) return 0;
    if (scaled >= float(plasmaSize - 1)) return plasmaSize - 1;
    return int32_t(scaled);
}

}  // namespace

uint8_t plasmaValueAt(float u, float v) {
    // For u = 0.5, v = 0.25: column 32, row 16, byte 4 x (64 x 16 + 32) + 2 = 4226.
    return plasmaGrid[4 * (plasmaSize * plasmaCell(v) + plasmaCell(u)) + 2];
}

void fillPlasmaGrid(float time, double spatial) {
    for (int r = 0; r < plasmaSize; ++r) {
        for (int c = 0; c < plasmaSize; ++c) {
            double field = std::sin(spatial * c + 0.1 * time) * std::cos(0.12 * time + spatial * r);
            int32_t value = int32_t((field + 1.0) * 128.0);  // 0..256; 256 keeps its low byte, 0
            plasmaGrid[4 * (plasmaSize * r + c) + 2] = uint8_t(value);
        }
    }
}

// Positions are rebuilt from the unchanged shape, so frames don't accumulate. With factor 0.015 a
// field value of 128 gives 1.92 times the shape, and 0 collapses the vertex to the origin. Normals
// are left stale; part 2 recomputes them afterwards. Vertices beyond the shorter mesh keep their
// positions.
void deformByPlasma(Mesh& target, const Mesh& shape, double factor) {
    int count = target.vertexCount < shape.vertexCount ? target.vertexCount : shape.vertexCount;
    for (int i = 0; i < count; ++i) {
        Vertex& vertex = target.vertices[i];
        const Vector& from = shape.vertices[i].position;
        float f = float(plasmaValueAt(vertex.u, vertex.v) * factor);
        vertex.position.x = f * from.x;
        vertex.position.y = f * from.y;
        vertex.position.z = f * from.z;
    }
}

void flyCamera(Scene& scene, float position) {
    setSceneFrame(scene, position);
    // Uses scene.frame, not position, because setSceneFrame has already brought it into range; the
    // cast drops the fraction.
    animateCamera(*scene.camera, int32_t(scene.frame));
}

void flySwarm(Scene& scene) {
    for (int i = 6; i < scene.meshCount; ++i) {
        // Neighbouring meshes are one radian apart in phase. Each translation is computed afresh
        // from partTime, so a slow frame causes no drift.
        setMeshTranslation(*scene.meshes[i], float(500.0 * std::sin(0.01 * partTime + i)),
                           float(400.0 * std::cos(0.03 * partTime + i)),
                           float(700.0 * std::sin(0.02 * partTime + i)));
    }
}

void drawOooStrips() {
    // The strips meet at y = 190 and y = 290 without overlapping. Call resetModelView first; the
    // picture comes from part 3's load step.
    drawOverlaySubtractive(oooTexture.get(), 170, 190, 470, 290, -110);
    drawOverlayAdditive(oooTexture.get(), 170, 290, 470, 390, -100);
    drawOverlayAdditive(oooTexture.get(), 170, 90, 470, 190, -130);
}
