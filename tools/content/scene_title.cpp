// ---- test.3ds: part 1 -------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Meshes 0 to 2 turn about the y axis through the origin and fly up after 19 s: a ring of black
// stones, a crystal and its orbit rings. Mesh 3 never shows. Meshes 4 to 23 appear one per beat,
// twenty beats: an avenue of glass pillars into the white fog, near to far, left and right in
// turn. The camera's height swings by 80 either way, so the avenue is read from below and from
// above. Everything but the stones is "GREEN FLAT", lime glass, and the overlay takes the colour
// of the last mesh drawn: the title is lime throughout, never white, so where it lies over the
// pale crystal it stays short of pure white. (The part draws "WHITE WIRE" unlit in pure white;
// nothing here wears it.)
ContentScene testScene() {
    ContentScene s;
    s.entry = "test.3ds";
    s.materials = {material("GREEN FLAT", 160, 210, 55), material("BLACK WIRE", 0, 0, 0, 1, true),
                   material("WHITE WIRE", 255, 255, 255, 1, true), matte("BASALT", 16, 12, 12)};
    {
        // A ring of black standing stones about the turning axis, just inside the eye's radius
        // (250): as the ring turns, a stone sweeps past 15 to 40 units in front of the eye every
        // three seconds, near enough that the white fog cannot pale it, and the title, which lies
        // over the middle, reads against its black.
        ContentMesh& stones = addMesh(s, "stones", "BASALT");
        for (int k = 0; k < 10; ++k) {
            float a = 2 * pi * (float(k) + 0.5f) / 10;
            size_t first = stones.positions.size();
            float h = 260 + 90 * float(k % 3);
            addBevelledBox(stones, {-30, -260, -8}, {30, -260 + h, 8}, 6);
            rotateVerticesY(stones, first, -a + pi / 2);
            translateVertices(stones, first, {222 * std::cos(a), 0, 222 * std::sin(a)});
        }
    }
    {
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        // a tall faceted crystal: a lathe of few sides
        Profile p{{0, 80, 105, 80, 0}, {-150, -70, 60, 190, 260}};
        addLathe(core, {0, 0, 0}, p, 7, Facing::outside, false);
    }
    {
        ContentMesh& orbit = addMesh(s, "orbit", "GREEN FLAT");
        for (int k = 0; k < 2; ++k) {
            // thin glass rings, tilted, each turned a little further
            size_t first = orbit.positions.size();
            addTorus(orbit, {0, 0, 0}, 165 + 18.0f * float(k), 2.5f, 40, 3, 1, false);
            rotateVerticesX(orbit, first, 0.35f + 0.3f * float(k));
            translateVertices(orbit, first, {0, 50, 0});
        }
    }
    {
        ContentMesh& unused = addMesh(s, "unused", "WHITE WIRE");
        addLine(unused, {0, 0, 0}, {0, 1, 0});
    }
    const float ground = -230;
    for (int i = 0; i < 20; ++i) {
        int pair = i / 2;
        float side = i % 2 ? 1.0f : -1.0f;
        float z = 110 - 125.0f * float(pair);
        float x = side * (250 + 14.0f * float(pair));
        float height = 300 + 45.0f * float((pair * 3) % 4);
        char name[16];
        std::snprintf(name, sizeof name, "pillar%02d", i);
        ContentMesh& m = addMesh(s, name, "GREEN FLAT");
        if (i % 2 == 0) {
            addBevelledBox(m, {x - 30, ground, z - 30}, {x + 30, ground + height, z + 30}, 11);
            addPolyhedron(m, {x, ground + height + 46, z}, 30, 1);
        } else {
            // a slimmer column of stacked glass drums
            for (int k = 0; k < 3; ++k) {
                float y0 = ground + float(k) * (height + 60) / 3;
                addBox(m, {x - 20, y0, z - 20}, {x + 20, y0 + (height + 60) / 3 - 16, z + 20});
            }
        }
    }
    addLight(s, "key", 0, 160, 260, 255, 250, 235);
    addLight(s, "rim", -320, 40, 120, 255, 170, 110);
    addCamera(s, "camera", {0, 0, 250}, {0, 40, 0});
    return s;
}

}  // namespace content
