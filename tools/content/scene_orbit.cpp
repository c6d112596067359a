// ---- 3d.3ds: part 6 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// The eye circles the y axis at radius 600 in warm fog (about 30 per cent of a colour survives 600
// units). The particle stream runs along z in the space of the last mesh drawn, 1.1 times, offset
// by that mesh's centre plus (-20, 60): the last mesh is the rail under the stream, centred at
// (20, -115, 0), so the stream runs along z at height -60 through a row of gates of radius 170,
// well below the eye (height 200) where the orbit crosses it.
ContentScene orbitScene() {
    ContentScene s;
    s.entry = "3d.3ds";
    s.materials = {material("GREEN FLAT", 55, 155, 105), material("ORANGE FLAT", 205, 125, 5),
                   matte("MONOLITH", 14, 10, 10)};
    {
        // A ring of black stones at radius 560, drawn again 1.1 times larger by the part's wire
        // pass (at 616), their tops 280 to 300 under the eye: from the orbit the stretch just below
        // the eye shows as a thin band along the bottom edge, near enough that the fog leaves it
        // black, and the ring's far side fades into the fog behind the gates. The stones
        // next to the rail, where it crosses the ring, are left out, so rail and stones never meet.
        ContentMesh& stones = addMesh(s, "monoliths", "MONOLITH");
        for (int k = 0; k < 24; ++k) {
            float a = 2 * pi * float(k) / 24 + 0.3f;
            if (std::fabs(560 * std::cos(a)) < 120) continue;
            size_t first = stones.positions.size();
            addBevelledBox(stones, {-72, -420, -45}, {72, -100 + 10 * float(k % 3), 45}, 8);
            rotateVerticesY(stones, first, -a + pi / 2);
            translateVertices(stones, first, {560 * std::cos(a), 0, 560 * std::sin(a)});
        }
        // and a black floor inside the ring, under the rail: the fog leaves it a dark rust that
        // the gates and the stream glow against, where the fog alone showed its own flat colour
        addLathe(stones, {0, -300, 0}, Profile{{0, 520}, {0, 0}}, 24, Facing::outside, false);
    }
    {
        // Seven gates within 330 of the middle, so from the orbit (600 out) the nearest stands
        // at least 270 off and whole in the frame; the middle ones widest, so the row reads as one
        // lens-shaped whole from the side and as nested rings from its ends.
        ContentMesh& gates = addMesh(s, "gates", "ORANGE FLAT");
        for (int k = 0; k < 7; ++k) {
            float z = -330 + 110.0f * float(k);
            float r = 170 - 12 * std::fabs(float(k) - 3);
            addTorus(gates, {0, 0, z}, r, 14, 20, 4, 2, false);
        }
    }
    {
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        addPolyhedron(core, {0, 0, 0}, 70, 2);
        addPolyhedron(core, {0, 0, -300}, 40, 1);
        addPolyhedron(core, {0, 0, 300}, 40, 1);
    }
    {
        // the rail: its centre decides where the particle stream runs
        ContentMesh& rail = addMesh(s, "rail", "ORANGE FLAT");
        // a thin rail, so the stream it carries reads as the line through the gates
        addBox(rail, {12, -190, -700}, {28, -182, 700});
        for (int k = 0; k < 8; ++k) {
            float z = -630 + 180.0f * float(k);
            addBox(rail, {14, -230, z - 6}, {26, -190, z + 6});
        }
        // the mean of the vertices must be (20, -115, 0): shift the whole rail
        Point c = meshCentre(rail);
        translateVertices(rail, 0, Point{20, -115, 0} - c);
    }
    addLight(s, "eye", 0, 200, 600, 255, 255, 255);
    addCamera(s, "camera", {0, 200, 600}, {0, -40, 0});
    return s;
}

}  // namespace content
