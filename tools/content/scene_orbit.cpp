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
                   matte("MONOLITH", 14, 10, 10), material("RIB", 120, 84, 60, 1, true)};
    // The fog leaves little dark beyond about 300 units (half a colour survives 350), and the gates
    // stand 270 to 930 from the eye, so a backdrop behind them would only ever show as rust. What
    // can be dark is what lies close to the eye: a low black ceiling 32 over the orbit, open over
    // the middle out to 160, takes the top of the frame from near-black at its edge to rust at its
    // rim just over the eye's level, above the gates' tops; and a black ledge 120 under the orbit,
    // from 520 out past it, takes the bottom of the frame below the nearest gate's foot. The gates
    // glow in the band of haze between them. The fog is worked out at the vertices, so both
    // surfaces have rows of vertices close round the orbit: one broad face would carry the fog of
    // its far corners onto the part next to the eye.
    const std::vector<float> ceilingRows{160, 300, 420, 500, 550, 590, 630, 700, 900};
    const std::vector<float> ledgeRows{520, 560, 600, 650, 760};
    {
        ContentMesh& hall = addMesh(s, "hall", "MONOLITH");
        Profile ceiling{ceilingRows, std::vector<float>(ceilingRows.size(), 0.0f)};
        addLathe(hall, {0, 232, 0}, ceiling, 48, Facing::inside, false);
        Profile ledge{ledgeRows, std::vector<float>(ledgeRows.size(), 0.0f)};
        addLathe(hall, {0, 80, 0}, ledge, 48, Facing::outside, false);
        // a black floor inside, under the rail: a dark rust where the fog alone showed its own colour
        addLathe(hall, {0, -300, 0}, Profile{{0, 300, 560, 900}, {0, 0, 0, 0}}, 24, Facing::outside, false);
    }
    {
        // Five gates within 330 of the middle, so from the orbit (600 out) the nearest stands
        // at least 270 off and whole in the frame. Halfway through the part the eye looks down the
        // row from its +z end, 200 above it, where gates of one size crossed into a coil of rings;
        // growing toward that end and rising a fifth of their spacing toward it, each one frames
        // the next from there, a tunnel of rings round the stream, and from the side they stay a
        // row. The stream, 60 under the middle gate's centre, passes inside every one.
        ContentMesh& gates = addMesh(s, "gates", "ORANGE FLAT");
        for (int k = 0; k < 5; ++k) {
            float z = -330 + 165.0f * float(k);
            float r = 104 + 21 * float(k);
            addTorus(gates, {0, 0.2f * z, z}, r, 14, 20, 4, 2, false);
        }
    }
    {
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        addPolyhedron(core, {0, 0, 0}, 70, 2);
        addPolyhedron(core, {0, 0, -300}, 40, 1);
        addPolyhedron(core, {0, 0, 300}, 40, 1);
    }
    {
        // A line along the ledge's lip, so its edge reads as a parapet. The ceiling keeps no lines:
        // it lies just over the eye, so any line on it streaks across the top of the frame, through
        // the words, at some point of the orbit. After the gates, so that the gates keep the place,
        // and with it the measuring colour, they had before the hall came.
        ContentMesh& ribs = addMesh(s, "ribs", "RIB");
        addPolyline(ribs, circle({0, 81, 0}, 521, 64), true);
    }
    {
        // the rail: its centre decides where the particle stream runs
        ContentMesh& rail = addMesh(s, "rail", "ORANGE FLAT");
        // a thin rail, so the stream it carries reads as the line through the gates, reaching
        // 200 past the end gates: at 700 its ends ran off the frame's edge from the orbit
        addBox(rail, {12, -190, -530}, {28, -182, 530});
        for (int k = 0; k < 8; ++k) {
            float z = -490 + 140.0f * float(k);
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
