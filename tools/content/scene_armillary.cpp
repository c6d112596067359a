// ---- 4d.3ds: part 7 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Every mesh tumbles about the origin, each half a degree ahead of the one before; mesh i is pushed
// out by (30, 30, 30) while the level sum lies in its band of 35. Six nested rings of an armillary
// sphere, innermost first, so the quiet bands move the small rings and loud music the big ones. The
// camera swings at 200 to 360 from the origin. The push moves a ring by 57 (30 on each axis, turned
// and scaled 1.1 with it); the outer ring, 75 out with a tube of 12, is as large as the sphere can
// be and still, pushed at the closest swing, stay in the gap between the greetings' columns, and
// the push reads as a real step against rings this small. The last ring is orange, so the greetings, tinted by the last
// material drawn, come out amber.
ContentScene armillaryScene() {
    ContentScene s;
    s.entry = "4d.3ds";
    s.materials = {material("RED FLAT", 155, 55, 15), material("BLUE FLAT", 15, 55, 155),
                   material("GREEN FLAT", 55, 155, 105), material("ORANGE FLAT", 205, 125, 5),
                   matte("SHELL", 34, 20, 18)};
    const char* materials[6] = {"RED FLAT", "BLUE FLAT", "GREEN FLAT", "RED FLAT", "BLUE FLAT", "ORANGE FLAT"};
    for (int i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "band%d", i);
        ContentMesh& m = addMesh(s, name, i == 0 ? "SHELL" : materials[i]);
        float r = 25 + 10.0f * float(i);
        if (i == 0) {
            // The quietest band carries the room: a black faceted shell around everything, seen
            // from inside (the camera swings 200 to 360 from the middle), and a black core. Pushed
            // out by the quiet band, the whole room shifts a little.
            addPolyhedron(m, {0, 0, 0}, 18, 2);
            addLathe(m, {0, 0, 0}, Profile{{0, 700, 700, 0}, {-700, -350, 350, 700}}, 12, Facing::inside, false);
        } else {
            addTorus(m, {0, 0, 0}, r, 7 + 1.1f * float(i), 24, 4, 1, false);
            // a second, crossing ring on every band but the innermost, a third on the outer ones:
            // the sphere stays within the gap between the columns, so it gains its weight in
            // the thickness and number of its rings rather than in size
            if (i >= 2) {
                size_t first = m.positions.size();
                addTorus(m, {0, 0, 0}, r - 7, 4.5f, 20, 4, 1, false);
                rotateVerticesZ(m, first, pi / 2);
            }
            if (i >= 4) {
                size_t first = m.positions.size();
                addTorus(m, {0, 0, 0}, r - 4, 4.0f, 20, 4, 1, false);
                rotateVerticesX(m, first, pi / 2);
            }
        }
        // each band leans its own way
        rotateVerticesX(m, 0, 0.45f * float(i));
        rotateVerticesZ(m, 0, 0.3f * float(i));
    }
    // the rings are added to the frame: moderate lights keep two overlapping rings from white
    addLight(s, "key", 60, 120, 200, 150, 145, 140);
    addLight(s, "rim", -200, -60, 40, 170, 110, 75);
    addCamera(s, "camera", {0, 200, 300}, {0, 0, 0});
    return s;
}

}  // namespace content
