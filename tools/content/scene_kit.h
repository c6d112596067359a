// What every scene maker shares: materials, meshes, lights and cameras added by name, a seeded
// random source for layouts, circles and looped key-frame paths; and the makers themselves, one
// file each (scene_*.cpp), which scenes.cpp puts in the library's order.
//
// Each scene is laid out for the camera motion, mesh motion, fog and material restyling of the demo
// part that draws it; the comments say which facts of the part decide the layout. Positions are in
// scene axes: y is up, the demo's cameras mostly look along -z.
//
// Lighting: a draw step that resets the model-view matrix before its overlays places the next
// frame's first-pass lights in eye space, so a light "following the camera" at eye position (x, y, z)
// shines from (x, y, z) relative to the viewer: from behind the viewer when z is positive. Scenes lit
// by their file lights in such parts carry lights meant as eye-space positions (above and behind
// the viewer); part 8, which never resets the matrix, sees its lights near their world positions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tools/content/content.h"

namespace content {

constexpr float pi = 3.14159265358979f;

inline ContentMaterial material(const char* name, uint8_t r, uint8_t g, uint8_t b, uint16_t shading = 1, bool wire = false) {
    ContentMaterial m;
    m.name = name;
    m.diffuse = {r, g, b};
    m.ambient = {uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4)};
    m.specular = {100, 100, 100};
    m.shading = shading;
    m.wire = wire;
    return m;
}

// A file material the parts never restyle: drawn opaque, lit, without highlights. The darks of
// every part come from these.
inline ContentMaterial matte(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    ContentMaterial m = material(name, r, g, b);
    m.specular = {0, 0, 0};
    return m;
}

// A matte that glows: its full colour as ambient too, so it stays bright whichever way the lights
// strike it (or strike it edge-on).
inline ContentMaterial glow(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    ContentMaterial m = matte(name, r, g, b);
    m.ambient = m.diffuse;
    return m;
}

inline ContentMesh& addMesh(ContentScene& scene, const char* name, const char* materialName) {
    ContentMesh& mesh = scene.meshes.emplace_back();
    mesh.name = name;
    mesh.material = materialName;
    return mesh;
}

inline void addLight(ContentScene& scene, const char* name, float x, float y, float z, uint8_t r, uint8_t g, uint8_t b) {
    scene.lights.push_back({name, {x, y, z}, {r, g, b}});
}

inline ContentCamera& addCamera(ContentScene& scene, const char* name, Point eye, Point target) {
    ContentCamera& camera = scene.cameras.emplace_back();
    camera.name = name;
    camera.eye = eye;
    camera.target = target;
    return camera;
}

// Deterministic pseudo-random numbers for layouts (the same sources give the same bytes).
struct Random {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

inline std::vector<Point> circle(Point centre, float radius, int steps, int plane = 1) {
    std::vector<Point> ring;
    for (int i = 0; i < steps; ++i) {
        float a = 2 * pi * float(i) / float(steps);
        float c = radius * std::cos(a), s = radius * std::sin(a);
        ring.push_back(centre + (plane == 1 ? Point{c, 0, s} : plane == 2 ? Point{c, s, 0} : Point{0, c, s}));
    }
    return ring;
}

// Keys along a closed path sampled every `spacing` frames, the last key equal to the first, so the
// looped flight has no jump where it wraps.
inline void addLoopKeys(std::vector<ContentKey>& keys, int frames, int spacing, const std::function<Point(float)>& path) {
    for (int f = 0; f <= frames; f += spacing) {
        float t = float(f) / float(frames);
        Point p = path(t);
        keys.push_back({f, {std::round(p.x), std::round(p.y), std::round(p.z)}});
    }
    if (keys.back().frame != frames) keys.push_back({frames, keys.front().value});
    keys.back().value = keys.front().value;
}

ContentScene testScene();      // test.3ds, part 1
ContentScene stilScene();      // stil.3ds, part 2
ContentScene rumScene();       // rum.3ds, part 3
ContentScene rum2Scene();      // rum2.3ds, parts 4 and 12
ContentScene machineScene();   // 2d.3ds, part 5
ContentScene orbitScene();     // 3d.3ds, part 6
ContentScene armillaryScene(); // 4d.3ds, part 7
ContentScene cityScene();      // 5d.3ds, part 8
ContentScene plasmaScene();    // 6d.3ds, part 9
ContentScene fogScene();       // 7d.3ds, part 10
ContentScene tunnelScene();    // 8d.3ds, part 11
ContentScene towerScene();     // 9d.3ds, part 13

}  // namespace content
