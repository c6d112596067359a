/*
 * Builds a complete data library in memory from one fixed table. demoLibraryEntries walks the
 * table in order and generates data for each row: a flat picture where the row has a width, the
 * one-triangle scene where the width is 0. The table is built on the first call and lives until
 * the program ends, so references to it stay valid, while the data is made anew on each call.
 */
#include "tests/support/demo_library.h"

#include "tools/pcx/pcx_writer.h"
#include "tools/tds/tds_writer.h"

const std::vector<DemoEntry>& demoEntries() {
    // No row belongs to part 12: the numbers go from 11 to 13.
    static const std::vector<DemoEntry> entries = {
        {"objects.pcx", 1, 512, 256}, {"rel29.pcx", 1, 512, 256},    {"test.3ds", 1, 0, 0},
        {"cred.pcx", 2, 512, 256},    {"xxx.pcx", 2, 512, 256},      {"stil.3ds", 2, 0, 0},
        {"rum.3ds", 3, 0, 0},         {"ooo.pcx", 3, 512, 256},      {"rum2.3ds", 4, 0, 0},
        {"2d.3ds", 5, 0, 0},          {"texture2.pcx", 6, 256, 256}, {"part.pcx", 6, 512, 256},
        {"3d.3ds", 6, 0, 0},          {"greet.pcx", 7, 512, 256},    {"4d.3ds", 7, 0, 0},
        {"5d.3ds", 8, 0, 0},          {"ever.pcx", 9, 512, 256},     {"6d.3ds", 9, 0, 0},
        {"forget.pcx", 10, 512, 256}, {"7d.3ds", 10, 0, 0},          {"invert.pcx", 11, 512, 256},
        {"8d.3ds", 11, 0, 0},         {"outside.pcx", 13, 512, 256}, {"9d.3ds", 13, 0, 0},
    };
    return entries;
}

namespace {

std::vector<uint8_t> smallScene() {
    TdsScene scene;
    TdsMaterial& paint = scene.materials.emplace_back();
    paint.name = "paint";
    paint.diffuse = {tdsByteColour(200, 120, 40)};
    TdsMesh& tri = scene.meshes.emplace_back();
    tri.name = "tri";
    tri.vertices = {{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}};
    tri.faces = {{0, 1, 2}};
    // The name must match the material's above, and face 0 must be in the group: by default a load
    // ends in a fatal report when the first face has no material or the scene has no camera.
    tri.groups = {{"paint", {0}}};
    TdsCamera& camera = scene.cameras.emplace_back();
    camera.name = "cam";
    camera.position = {0, -300, 0};
    return writeTds(scene);
}

std::vector<uint8_t> flatPicture(int width, int height) {
    std::vector<uint8_t> indices(size_t(width) * size_t(height), 1);
    std::vector<uint8_t> palette(768, 0);
    palette[3] = 90;  // entry 1: a dark blue-green, not black, so that no colour key takes it
    palette[4] = 160;
    palette[5] = 150;
    return encodePcxIndexed(width, height, indices.data(), palette.data());
}

}  // namespace

std::vector<LibraryEntry> demoLibraryEntries() {
    std::vector<LibraryEntry> library;
    for (const DemoEntry& entry : demoEntries())
        library.push_back({entry.name, entry.width ? flatPicture(entry.width, entry.height) : smallScene()});
    return library;
}
