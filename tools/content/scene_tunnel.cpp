// ---- 8d.3ds: part 11 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A key-framed flight through a closed tunnel at 50 key frames a second, part times 764 to 1024:
// frames 3820 to 5120, one full loop of 1300. "BLUE FLAT" is drawn filled and then as wire over
// itself; the light rings keep their file material (bright wire) and, drawn last, leave the
// picture nearly untinted. The lights are eye-space headlights.
//
// The part's showpiece: a bore of fourteen facets in 72 rings, its panels in light and dark, in a
// pattern that changes every three seconds (a spiral that turns the flight as it goes, bands that
// flash past, a lattice, a long stripe run), warm wire rings every second ring and a dark rib
// every eighth, tight to the wall, so that the walls stream past in depth and nothing ever stands
// across the bore.
ContentScene tunnelScene() {
    ContentScene s;
    s.entry = "8d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), matte("DEEP TILE", 44, 16, 14), matte("RIB", 20, 12, 12),
                   material("LIGHT RING", 255, 190, 120, 1, true)};
    const int frames = 1300;
    auto path = [](float t) {
        float a = 2 * pi * t;
        // a figure of eight whose two passes through the middle are 240 apart in height, so the
        // tunnel never cuts through itself
        return Point{700 * std::sin(a), 120 * std::cos(a) + 30 * std::sin(3 * a), 450 * std::sin(2 * a)};
    };
    const int rings = 72, sides = 14;
    std::vector<Point> centreline;
    for (int i = 0; i < rings; ++i) centreline.push_back(path(float(i) / float(rings)));
    {
        // Two materials: the part restyles one, the other keeps its dark file colour.
        auto light = [](size_t i, int k) {
            switch ((i / 8) % 4) {
                case 0: return (int(i) + k) % 4 < 2;           // spiral
                case 1: return i % 4 == 0;                     // bands across the flight
                case 2: return k % 4 == 0 || i % 4 == 2;       // lattice
                default: return k % 8 < 3;                     // stripes along the flight
            }
        };
        ContentMesh& tube = addMesh(s, "tunnel", "BLUE FLAT");
        addTube(tube, centreline, 70, sides, true, Facing::inside, light);
        ContentMesh& dark = addMesh(s, "tiles", "DEEP TILE");
        addTube(dark, centreline, 70, sides, true, Facing::inside, [&](size_t i, int k) { return !light(i, k); });
    }
    auto frameAt = [&](float t, Point& p, Point& a, Point& b) {
        p = path(t);
        Point q = path(t + 0.001f);
        Point tangent = normalised(q - p);
        a = normalised(cross(tangent, {0, 1, 0}));
        b = cross(a, tangent);
    };
    {
        // dark ribs standing 10 proud of the wall: the bore narrows to 58 at each, never more
        ContentMesh& ribs = addMesh(s, "ribs", "RIB");
        for (int i = 0; i < rings; i += 8) {
            Point p, a, b;
            frameAt(float(i) / float(rings), p, a, b);
            std::vector<Point> loop;
            for (int k = 0; k <= 24; ++k) {
                float angle = 2 * pi * float(k) / 24;
                loop.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * 64.0f);
            }
            for (int k = 0; k < 24; ++k) {
                Point inner0 = p + (loop[size_t(k)] - p) * (58.0f / 64.0f), inner1 = p + (loop[size_t(k + 1)] - p) * (58.0f / 64.0f);
                Point outward = p - (loop[size_t(k)] + loop[size_t(k + 1)]) * 0.5f;  // faces the bore's axis
                addFacingQuad(ribs, loop[size_t(k)], loop[size_t(k + 1)], inner1, inner0, outward);
            }
        }
    }
    {
        ContentMesh& lights = addMesh(s, "rings", "LIGHT RING");
        for (int i = 0; i < rings; i += 2) {
            Point p, a, b;
            frameAt(float(i) / float(rings) + 0.5f / float(rings), p, a, b);
            std::vector<Point> ring;
            for (int k = 0; k < 16; ++k) {
                float angle = 2 * pi * float(k) / 16;
                ring.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * (i % 8 == 4 ? 55.0f : 62.0f));
            }
            addPolyline(lights, ring, true);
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
