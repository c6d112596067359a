// ---- 6d.3ds: part 9 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Mesh 3 is the plasma body, field 0 to 1.275 times the template mesh 4 (a bigger sphere than part
// 2's, for the smaller factor). The eye roams 120, 90 and 50 about the origin with the first light
// on it. Mesh 0, drawn only filled, is the sunburst; meshes 1, 2 and 5 are outlined too. Scaling
// about the origin, next to the eye, keeps the outlines on their bodies.
//
// The word lies low in the frame, so the picture is split at a horizon: the camera looks 95 below
// the body, which therefore rides above the centre whichever way the eye roams, its spikes short of
// the word and, but for the eye's lowest passes, of the top edge; the sunburst rises only above the
// body's horizon, like a sun coming up, short enough to end inside the frame, and the ring lies flat
// about the body's middle (its near side, close to the eye, would otherwise sweep down over the
// word). Behind it all is black to the frame's edges, so no rim of rust ever cuts across the word.
ContentScene plasmaScene() {
    ContentScene s;
    s.entry = "6d.3ds";
    s.materials = {material("ORANGE FLAT", 205, 125, 5), material("GREEN FLAT", 45, 135, 95),
                   material("BLACK WIRE", 45, 135, 95), matte("VOID", 6, 4, 4)};
    const Point centre{0, 0, -300};
    {
        // a half sunburst of slats behind the body, facing the viewer, above its horizon
        ContentMesh& sunburst = addMesh(s, "sunburst", "GREEN FLAT");
        const int slats = 20;
        for (int k = 1; k < slats / 2; ++k) {
            float a0 = 2 * pi * (float(k) - 0.3f) / float(slats), a1 = 2 * pi * (float(k) + 0.3f) / float(slats);
            float r0 = 250, r1 = 440;
            auto at = [&](float r, float a) { return Point{r * std::cos(a), r * std::sin(a), -760}; };
            addFacingQuad(sunburst, at(r0, a0), at(r1, a0), at(r1, a1), at(r0, a1), {0, 0, 1});
        }
    }
    {
        ContentMesh& ring = addMesh(s, "ring", "BLACK WIRE");
        addTorus(ring, centre + Point{0, 10, 0}, 180, 12, 40, 4, 1, false);
    }
    {
        // a black disc behind the sunburst, so the slats glow on black and the body stands clear;
        // wide enough that the eye never sees past its rim, even looking sideways
        ContentMesh& disc = addMesh(s, "void", "VOID");
        addLathe(disc, {0, 0, 0}, Profile{{0, 5000}, {0, 0}}, 40, Facing::outside, false);
        rotateVerticesX(disc, 0, pi / 2);
        translateVertices(disc, 0, {0, 0, -800});
        // and a black floor under everything, meeting the disc, for the eye's high passes, when the
        // bottom of the frame looks down past the disc's lower edge: the rust then shows only round
        // the disc's upper rim, far from the word
        addFacingQuad(disc, {-3000, -620, 600}, {3000, -620, 600}, {3000, -620, -800}, {-3000, -620, -800}, {0, 1, 0});
    }
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    addSphere(body, centre, 135, 20, 28, true);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 135, 20, 28, true);
    {
        ContentMesh& beads = addMesh(s, "beads", "BLACK WIRE");
        for (int k = 0; k < 12; ++k) {
            float a = 2 * pi * float(k) / 12;
            addPolyhedron(beads, centre + Point{180 * std::cos(a), 10, 180 * std::sin(a)}, 19, 3);
        }
    }
    // the first pass places lights in eye space: this one lies beyond the body, for the sides of
    // its spikes that turn away from the eye
    addLight(s, "eye", 0, 0, 0, 255, 255, 255);
    addLight(s, "beyond", 100, 150, -700, 255, 110, 50);
    addLight(s, "fill", -200, 200, 100, 200, 150, 110);
    addCamera(s, "camera", {0, 0, 0}, centre + Point{0, -95, 0});
    return s;
}

}  // namespace content
