/*
 * Runs the demo's parts against scripted input. SetUp installs the part table, enters a scratch
 * folder and points the clock, level and present hooks at functions that read or bump file-level
 * variables. A test then calls writeLibrary before its first load step, and sets the time and
 * level sum ahead of the draw or timeline step that should see them. TearDown unhooks everything
 * before the GL context goes.
 */
#include "tests/parts/part_fixture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/library.h"
#include "music/music.h"
#include "parts/common.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "sound/audio.h"
#include "sound/level.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"

// Twelve names serve thirteen parts because part 12 draws part 4's scene again.
const char* const partSceneEntries[12] = {"test.3ds", "stil.3ds", "rum.3ds", "rum2.3ds", "2d.3ds", "3d.3ds",
                                          "4d.3ds",   "5d.3ds",   "6d.3ds",  "7d.3ds",   "8d.3ds", "9d.3ds"};

namespace {

// Kept at file level because the hooks are plain functions without arguments; SetUp zeroes all
// three so that no test inherits another's values.
uint32_t clockMs = 0;
uint32_t levelWord = 0;
int presented = 0;

uint32_t testClock() { return clockMs; }
uint32_t testLevel() { return levelWord; }
void countFrame() { ++presented; }

const char* const materialNames[] = {"GREEN FLAT", "BLUE FLAT",  "ORANGE FLAT", "RED FLAT",
                                     "WHITE FLAT", "BLACK WIRE", "WHITE WIRE"};

// Each pixel has index 1, and bytes 3 to 5 of the palette are that entry's red, green and blue.
std::vector<uint8_t> whitePicture(int width, int height) {
    std::vector<uint8_t> indices(size_t(width) * height, 1);
    std::vector<uint8_t> palette(768, 0);
    palette[3] = palette[4] = palette[5] = 255;
    return encodePcxIndexed(width, height, indices.data(), palette.data());
}

}  // namespace

TdsScene playableScene(int meshCount, int lightCount) {
    TdsScene scene;
    for (const char* name : materialNames) {
        TdsMaterial& material = scene.materials.emplace_back();
        material.name = name;
        material.diffuse = {tdsByteColour(255, 255, 255)};
        material.shading = 1;
    }
    for (int i = 0; i < meshCount; ++i) {
        TdsMesh& mesh = scene.meshes.emplace_back();
        mesh.name = "quad" + std::to_string(i);
        // Quads are 20 wide with gaps of 10: mesh 0 spans -100 to -80, mesh 1 -70 to -50.
        float left = -100.0f + 30.0f * i, right = left + 20.0f;
        mesh.vertices = {tdsFromSceneAxes(left, -10, 0), tdsFromSceneAxes(left, 10, 0),
                         tdsFromSceneAxes(right, 10, 0), tdsFromSceneAxes(right, -10, 0)};
        // Clockwise from the front (+z), as the demo's front faces are; flags 6 and 3 hide the diagonal.
        mesh.faces = {{0, 1, 2, 6}, {0, 2, 3, 3}};
        // The 7 must match the length of materialNames; mesh 7 starts over with the first name.
        mesh.groups = {{materialNames[i % 7], {0, 1}}};
        mesh.mapping = {{0.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
    }
    for (int i = 0; i < lightCount; ++i) {
        TdsLight& light = scene.lights.emplace_back();
        light.name = "light" + std::to_string(i);
        light.position = tdsFromSceneAxes(100.0f * i, 50, 300);
    }
    TdsCamera& camera = scene.cameras.emplace_back();
    camera.name = "camera";
    camera.position = tdsFromSceneAxes(0, 0, 200);
    camera.target = tdsFromSceneAxes(0, 0, 0);

    scene.keyframes.present = true;
    scene.keyframes.start = 0;
    scene.keyframes.end = 100;
    TdsNode& eye = scene.keyframes.nodes.emplace_back();
    eye.kind = TdsNodeKind::camera;
    eye.name = "camera";
    eye.position.keys = {{0, tdsFromSceneAxes(0, 0, 200)}, {50, tdsFromSceneAxes(50, 20, 180)},
                         {100, tdsFromSceneAxes(0, 40, 160)}};
    // The eye node is complete by now, since adding another node can invalidate the reference to
    // it.
    TdsNode& target = scene.keyframes.nodes.emplace_back();
    target.kind = TdsNodeKind::cameraTarget;
    target.name = "camera";
    target.position.keys = {{0, tdsFromSceneAxes(0, 0, 0)}, {50, tdsFromSceneAxes(10, 0, 0)},
                            {100, tdsFromSceneAxes(0, 10, 0)}};
    return scene;
}

void PartTest::SetUp() {
    GlTest::SetUp();
    installParts(demoPartTable);
    folder = std::make_unique<ScratchDir>();
    inFolder = std::make_unique<EnterDir>(folder->path);

    setNoticeDialogs(false);
    initGlState();
    clockMs = 0;
    levelWord = 0;
    presented = 0;
    setMillisecondClock(testClock);
    setAudioLevelSource(testLevel);
    setFramePresenter(countFrame);
    musicStartMs = 0;

    // The parts keep their progress in globals that outlive a test. With revealIndex at 3, part
    // 1's first beat shows mesh 4.
    partStart = partTime = eventStart1 = eventStart2 = 0.0f;
    revealIndex = 3;
    beatArmed = 1;
    stepIndex = 0;
    frameCount = 0;
}

void PartTest::TearDown() {
    closeLibrary(dataLibrary);  // a load step cut short by a report leaves it open
    setMillisecondClock(nullptr);
    setAudioLevelSource(nullptr);
    setFramePresenter(nullptr);
    // Leave the folder before the next line deletes it.
    inFolder.reset();
    folder.reset();
    GlTest::TearDown();
}

// Names in `scenes` that partSceneEntries lacks are ignored. A failed pack ends only this
// function, so the calling test carries on.
void PartTest::writeLibrary(const std::map<std::string, TdsScene>& scenes, const TdsScene& fallback) {
    std::vector<LibraryEntry> entries;
    for (const char* name : {"objects.pcx", "rel29.pcx", "cred.pcx", "xxx.pcx", "ooo.pcx", "part.pcx", "greet.pcx",
                             "ever.pcx", "forget.pcx", "invert.pcx", "outside.pcx"}) {
        entries.push_back({name, whitePicture(512, 256)});
    }
    entries.push_back({"texture2.pcx", whitePicture(256, 256)});
    for (const char* name : partSceneEntries) {
        auto found = scenes.find(name);
        entries.push_back({name, writeTds(found != scenes.end() ? found->second : fallback)});
    }
    std::string error;
    ASSERT_TRUE(packLibrary(folder->file("3d"), entries, error)) << error;
}

// 1 ms is 0.01 of demoTime.
void PartTest::setDemoTime(double tenths) {
    // Rounding matters: 210 + 0.01 in float gives about 21000.9995 ms, which truncation would put
    // back on the 210 threshold, where part 1 does not end yet.
    clockMs = uint32_t(std::lround(tenths * 100.0));
    resetDemoClock();  // a scripted time may go back; the demo's own clock never does
}

// An odd sum keeps its total: 35 becomes 17 and 18. The sum must not be negative, as both halves
// are cast to unsigned.
void PartTest::setLevelSum(int sum) { levelWord = packLevels(uint32_t(sum / 2), uint32_t(sum - sum / 2)); }

int PartTest::framesPresented() { return presented; }
