// What a load step pays for one scene: the lookup, the read of the chunk tree from the library
// stream, and the preparation of every mesh (links, normals, centre, materials); and the release.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/library.h"
#include "scene/loader.h"
#include "tools/library_writer/library_writer.h"
#include "tools/tds/tds_writer.h"

namespace {

// A wavy grid of width x height cells, two faces per cell, mapped, in three material groups:
// meshes as the demo's scenes have them.
TdsMesh grid(const std::string& name, int width, int height, float offset) {
    TdsMesh mesh;
    mesh.name = name;
    for (int y = 0; y <= height; ++y)
        for (int x = 0; x <= width; ++x) {
            float z = std::sin(x * 0.3f) * std::cos(y * 0.2f) * 4.0f;
            mesh.vertices.push_back(tdsFromSceneAxes(float(x) + offset, z, float(y)));
            mesh.mapping.push_back({float(x) / width, float(y) / height});
        }
    mesh.groups = {{"stone", {}}, {"moss", {}}, {"water", {}}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t a = uint16_t(y * (width + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + width + 1), d = uint16_t(c + 1);
            mesh.groups[size_t(y * 3 / height)].faces.push_back(uint16_t(mesh.faces.size()));
            mesh.faces.push_back({a, b, d});
            mesh.groups[size_t(y * 3 / height)].faces.push_back(uint16_t(mesh.faces.size()));
            mesh.faces.push_back({a, d, c});
        }
    mesh.smoothingGroups = true;
    return mesh;
}

TdsScene sceneOf(int meshes, int width, int height) {
    TdsScene scene;
    for (const char* name : {"stone", "moss", "water"}) {
        TdsMaterial& m = scene.materials.emplace_back();
        m.name = name;
        m.diffuse = {tdsByteColour(120, 130, 140)};
        m.ambient = {tdsByteColour(20, 20, 20)};
        m.specular = {tdsFloatColour(1, 1, 1)};
        m.shading = 3;
    }
    for (int i = 0; i < meshes; ++i) scene.meshes.push_back(grid("grid" + std::to_string(i), width, height, float(i * width)));
    scene.lights.push_back(TdsLight{"sun", {0, 0, 100}, {tdsByteColour(255, 255, 240)}, {}, {}});
    scene.cameras.push_back(TdsCamera{"cam", {0, -200, 50}, {0, 0, 0}, 0, 35, {}});
    scene.keyframes.present = true;
    scene.keyframes.end = 1000;
    TdsNode& flight = scene.keyframes.nodes.emplace_back();
    flight.kind = TdsNodeKind::camera;
    flight.name = "cam";
    for (uint32_t f = 0; f <= 1000; f += 50) flight.position.keys.push_back({f, {float(f), -200, 50}});
    return scene;
}

struct Fixture {
    Fixture() {
        // The reader keeps library names of up to 19 characters: "/tmp/qsXXXXXX/3d" fits.
        char pattern[] = "/tmp/qsXXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/3d";
        // 50 000 faces: five grids of 100 x 50 cells; 2 000 faces: two of 25 x 20.
        std::string error;
        if (!packLibrary(path, {{"large.3ds", writeTds(sceneOf(5, 100, 50))}, {"small.3ds", writeTds(sceneOf(2, 25, 20))}},
                         error))
            std::fprintf(stderr, "scene_bench: %s\n", error.c_str());
        openLibrary(library, path.c_str());
    }
    ~Fixture() {
        closeLibrary(library);
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, path;
    LibraryFile library{};
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void loadNamed(benchmark::State& state, const char* name) {
    Fixture& f = fixture();
    int64_t faces = 0;
    for (auto _ : state) {
        Scene scene;
        loadScene(scene, name, f.library);
        faces = 0;
        for (int i = 0; i < scene.meshCount; ++i) faces += scene.meshes[i]->faceCount;
        benchmark::DoNotOptimize(scene.meshes);
    }
    state.counters["faces"] = double(faces);
}

void loadSmallScene(benchmark::State& state) { loadNamed(state, "small.3ds"); }
void loadLargeScene(benchmark::State& state) { loadNamed(state, "large.3ds"); }

}  // namespace

BENCHMARK(loadSmallScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadLargeScene)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
