// ---- 8d.3ds: part 11 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A key-framed flight through a closed tunnel at 50 key frames a second, part times 764 to 1024:
// frames 3820 to 5120, one full loop of 1300. "BLUE FLAT" is drawn filled and then as wire over
// itself; the light rings keep their file material (bright wire) and, drawn last, leave the
// picture nearly untinted. The lights are eye-space headlights.
ContentScene tunnelScene() {
    ContentScene s;
    s.entry = "8d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), matte("DEEP TILE", 44, 16, 14),
                   material("LIGHT RING", 255, 190, 120, 1, true)};
    const int frames = 1300;
    auto path = [](float t) {
        float a = 2 * pi * t;
        // a figure of eight whose two passes through the middle are 240 apart in height, so the
        // tunnel never cuts through itself
        return Point{700 * std::sin(a), 120 * std::cos(a) + 30 * std::sin(3 * a), 450 * std::sin(2 * a)};
    };
    std::vector<Point> centreline;
    for (int i = 0; i < 72; ++i) centreline.push_back(path(float(i) / 72));
    {
        // Two materials: the part restyles one, the other keeps its dark file colour, so the walls
        // read as light and dark panels running past. The pattern changes every twelve rings, in
        // sections of tiles, of stripes along the flight and of bands across it: the flight
        // passes from one to the next every four seconds.
        auto light = [](size_t i, int k) {
            switch ((i / 12) % 3) {
                case 0: return (int(i) + k) % 2 == 0;
                case 1: return k % 3 == 0;
                default: return i % 3 == 0;
            }
        };
        ContentMesh& tube = addMesh(s, "tunnel", "BLUE FLAT");
        addTube(tube, centreline, 70, 12, true, Facing::inside, light);
        ContentMesh& dark = addMesh(s, "tiles", "DEEP TILE");
        addTube(dark, centreline, 70, 12, true, Facing::inside, [&](size_t i, int k) { return !light(i, k); });
    }
    {
        ContentMesh& rings = addMesh(s, "rings", "LIGHT RING");
        for (int i = 0; i < 72; i += 3) {
            Point p = path(float(i) / 72), q = path(float(i) / 72 + 0.001f);
            Point t = normalised(q - p);
            Point a = normalised(cross(t, {0, 1, 0}));
            Point b = cross(a, t);
            std::vector<Point> ring;
            for (int k = 0; k < 16; ++k) {
                float angle = 2 * pi * float(k) / 16;
                ring.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * 60.0f);
            }
            addPolyline(rings, ring, true);
        }
    }
    addLight(s, "head", 0, 40, 80, 150, 146, 142);
    addLight(s, "warm", -60, -30, 20, 160, 90, 50);
    ContentCamera& camera = addCamera(s, "camera", path(0), path(0.02f));
    addLoopKeys(camera.eyeKeys, frames, 18, path);
    addLoopKeys(camera.targetKeys, frames, 18, [&](float t) { return path(t + 0.025f); });
    camera.eye = camera.eyeKeys.front().value;
    camera.target = camera.targetKeys.front().value;
    s.frameStart = 0;
    s.frameEnd = frames;
    return s;
}

}  // namespace content
