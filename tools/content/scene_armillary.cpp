// ---- 4d.3ds: part 7 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// The great circles stand at right angles to each other: the first about the y axis, the others
// turned onto the x and z axes.
static void orientCircle(ContentMesh& m, size_t first, int k) {
    if (k == 1) rotateVerticesX(m, first, pi / 2);
    if (k == 2) rotateVerticesZ(m, first, pi / 2);
}

// Every mesh tumbles about the origin, each half a degree ahead of the one before; mesh i is pushed
// out by (30, 30, 30) while the level sum lies in its band of 35. Five nested rings of an armillary
// sphere, innermost first, so the quiet bands move the small rings and loud music the big ones; the
// loudest band, the outer ring's, is the one the music reaches least, and only for a moment. The
// camera swings at 200 to 360 from the origin, so the sphere's size on screen changes by nearly
// two: it is sized so that from afar it still fills a good part of the frame, and from close by
// it just fills the free middle between the greetings' columns. The rings are few, broad and
// spaced by about their own thickness, so the nesting reads at a glance. Round it, far off, the
// great circles of the sky it models; the sun at its middle is drawn last.
ContentScene armillaryScene() {
    ContentScene s;
    s.entry = "4d.3ds";
    s.materials = {material("RED FLAT", 155, 55, 15), material("BLUE FLAT", 15, 55, 155),
                   material("GREEN FLAT", 55, 155, 105), material("ORANGE FLAT", 205, 125, 5),
                   matte("SHELL", 34, 20, 18), matte("BRASS", 84, 60, 30)};
    // Red and orange in turn, the sphere's metal: the part adds them to the frame, so where two
    // rings cross they burn gold, and the sphere keeps to the brass of the sky round it.
    const char* materials[6] = {"RED FLAT", "ORANGE FLAT", "RED FLAT", "ORANGE FLAT", "RED FLAT", "ORANGE FLAT"};
    const float outer = 92;   // the outer ring's radius; the others nest inside it in steps of 0.16 of it
    const float belt = 8;     // half the width of a great circle of the sky (below)
    for (int i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "band%d", i);
        ContentMesh& m = addMesh(s, name, i == 0 ? "SHELL" : materials[i]);
        if (i == 0) {
            // The quietest band carries the room: a black faceted shell around everything, seen
            // from inside (the camera swings 200 to 360 from the middle). Pushed out by the quiet
            // band, the whole room shifts a little.
            addLathe(m, {0, 0, 0}, Profile{{0, 700, 700, 0}, {-700, -350, 350, 700}}, 12, Facing::inside, false);
        } else {
            float r = outer * (0.36f + 0.16f * float(i - 1));
            float tube = outer * (0.07f + 0.012f * float(i));
            addTorus(m, {0, 0, 0}, r, tube, 32, 4, 1, false);
            // the outer ring carries a meridian across it: the frame the others turn in
            if (i == 5) {
                size_t first = m.positions.size();
                addTorus(m, {0, 0, 0}, r - tube, tube * 0.6f, 32, 4, 1, false);
                rotateVerticesZ(m, first, pi / 2);
            }
        }
        // each band leans its own way
        rotateVerticesX(m, 0, 0.45f * float(i));
        rotateVerticesZ(m, 0, 0.3f * float(i));
    }
    {
        // The sky the sphere models: three great circles of the heavens, thin brass bands round
        // the room, each at right angles to the others, so whichever way the camera looks at least
        // two cross the frame behind the sphere. The camera's swing takes the sphere from a
        // third of the frame's height to a sixth; the bands, four times farther off, keep their
        // size, so the picture is never a small toy on black. Thin, they cross a name only for a
        // few letters, and read as metal lines; broad, they read as brown smears. A step dimmer
        // than the names, which the part adds over them, so a name stays the brighter where one
        // crosses it. Past the loudest band, the music never pushes them.
        ContentMesh& sky = addMesh(s, "great circles", "BRASS");
        for (int k = 0; k < 3; ++k) {
            size_t first = sky.positions.size();
            // each edge bevelled inwards, so the light picks out a rim along it
            addLathe(sky, {0, 0, 0}, Profile{{532, 540, 540, 532}, {-belt - 4, -belt + 3, belt - 3, belt + 4}}, 48,
                     Facing::inside, false);
            orientCircle(sky, first, k);
        }
    }
    {
        // The sun at the middle, and the last mesh drawn: it is orange, so the greetings, tinted
        // by the last material drawn, come out amber.
        ContentMesh& sun = addMesh(s, "sun", "ORANGE FLAT");
        addPolyhedron(sun, {0, 0, 0}, 18, 2);
    }
    // the rings are added to the frame: moderate lights keep two overlapping rings from white
    addLight(s, "key", 60, 120, 200, 150, 145, 140);
    addLight(s, "rim", -200, -60, 40, 170, 110, 75);
    addCamera(s, "camera", {0, 200, 300}, {0, 0, 0});
    return s;
}

}  // namespace content
