// ---- 6d.3ds: part 9 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Mesh 3 is the plasma body, field 0 to 1.275 times the template mesh 4 (a bigger sphere than part
// 2's, for the smaller factor). The eye roams 120, 90 and 50 about the origin with the first light
// on it. Mesh 0, drawn only filled, is the sunburst; the others are outlined too. Scaling
// about the origin, next to the eye, keeps the outlines on their bodies.
//
// The word lies low in the frame, so the picture is split at a horizon: the camera looks 95 below
// the body, which therefore rides above the centre whichever way the eye roams, its lobes inside
// the ring, short of the word and of the top edge; the sunburst rises only above the body's
// horizon, like a sun coming up, short enough to end inside the frame, and the ring stands round
// the body (below). Behind the slats stands the sun's black disc with a warm gold rim, setting
// behind a dark plain, on a warm ground lit to a dark brown above it: the black disc reads as a
// shape of its own, and no rust ever shows.
// The third light stays on through parts 10 to 12 where this part last places it, so the camera's
// target and that light stay as they are.
ContentScene plasmaScene() {
    ContentScene s;
    s.entry = "6d.3ds";
    s.materials = {material("ORANGE FLAT", 205, 125, 5), material("GREEN FLAT", 45, 135, 95),
                   material("BLACK WIRE", 45, 135, 95), matte("SLATE", 200, 92, 52), matte("VOID", 3, 2, 2), matte("NIGHT", 20, 12, 10),
                   matte("RIM", 210, 112, 36)};
    const Point centre{0, 0, -300};
    // the sun behind the body: its disc, its rim and its slats share one centre a little below the
    // body's, so the slats' tips stay inside the frame on the eye's high passes
    const Point sun{0, -40, 0};
    const float sunRadius = 470;
    // The ring faces the eye, which roams 90 above and below the body and looks down at the point
    // 95 under it, so the ring stays open, never the edge-on brim that a flat ring was. Leaned back
    // by 20 degrees and a little above the body's middle, it keeps between the top edge and EVER
    // even at the part's end, when the eye, low and nearest, looks up at it: its top then lies
    // about 40 pixels under the top edge and its bottom just above the word's top (measured over
    // every frame of the eye's path).
    const Point ringCentre = centre + Point{0, 15, 0};
    const float ringRadius = 172, ringLean = 20 * pi / 180;
    {
        // a half sunburst of slats behind the body, facing the viewer, above its horizon
        ContentMesh& sunburst = addMesh(s, "sunburst", "GREEN FLAT");
        const int slats = 20;
        for (int k = 1; k < slats / 2; ++k) {
            float a0 = 2 * pi * (float(k) - 0.44f) / float(slats), a1 = 2 * pi * (float(k) + 0.44f) / float(slats);
            float r0 = 215, r1 = 440;
            auto at = [&](float r, float a) { return Point{sun.x + r * std::cos(a), sun.y + r * std::sin(a), -760}; };
            addFacingQuad(sunburst, at(r0, a0), at(r1, a0), at(r1, a1), at(r0, a1), {0, 0, 1});
        }
    }
    {
        // the ring stands round the body, facing the eye, its top leaned back
        ContentMesh& ring = addMesh(s, "ring", "BLACK WIRE");
        addTorus(ring, ringCentre, ringRadius, 18, 40, 6, 2, false);
        rotateVerticesX(ring, 0, -ringLean, ringCentre);
    }
    {
        // a warm ground behind it all, wide enough that the eye never sees past its edge, even
        // looking sideways, so the black disc in front of it reads as a disc; it stands on the
        // floor (a little below its edge, so no seam opens) rather than reaching under it, and is
        // one quad with its corners far off, so the lights leave it an even dark brown
        ContentMesh& ground = addMesh(s, "void", "SLATE");
        addFacingQuad(ground, {-5000, -360, -800}, {5000, -360, -800}, {5000, 5000, -800}, {-5000, 5000, -800}, {0, 0, 1});
    }
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    addSphere(body, centre, 143, 20, 28, true);
    // The field waves twice across the plasma grid, and the sphere's mapping spans it whole, so the
    // body broke into a dozen spikes; over half the grid each way it swells into a few broad lobes
    // that roll round it, a body of plasma rather than a crystal. The lobes swell to 1.275 times
    // the template and the outline pass draws them 1.1 times larger again, so a template of 126
    // reaches 161 filled and 177 outlined from the body's middle: inside the ring's tube, and under
    // the top edge on the eye's high passes, which a template of 152 (213) overran.
    for (float& u : body.u) u *= 0.5f;
    for (float& v : body.v) v *= 0.5f;
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 126, 20, 28, true);
    {
        // the sun's black disc, just in front of the grey ground, and its warm rim
        ContentMesh& disc = addMesh(s, "disc", "VOID");
        addLathe(disc, {0, 0, 0}, Profile{{0, sunRadius}, {0, 0}}, 48, Facing::outside, false);
        rotateVerticesX(disc, 0, pi / 2);
        translateVertices(disc, 0, sun + Point{0, 0, -790});
        // The rim's quads face the viewer with normals of their own: the lathe's ring, turned up
        // to face the eye, had its normals turned away from every light and showed only its
        // ambient, a dark brown.
        ContentMesh& rim = addMesh(s, "rim", "RIM");
        const int rimSegments = 48;
        for (int k = 0; k < rimSegments; ++k) {
            float a0 = 2 * pi * float(k) / float(rimSegments), a1 = 2 * pi * float(k + 1) / float(rimSegments);
            auto at = [&](float r, float a) { return sun + Point{r * std::cos(a), r * std::sin(a), -788}; };
            addFacingQuad(rim, at(sunRadius, a0), at(sunRadius + 30, a0), at(sunRadius + 30, a1), at(sunRadius, a1), {0, 0, 1});
        }
    }
    {
        // a dark plain meeting the ground at a horizon under the body: high enough that EVER, fixed
        // in the lower third of the frame, always lies on it and not across its edge, and the black
        // sun sets behind it, its rim an arc over the horizon; still 250 under the eye's lowest
        // pass and 180 under the ring (a mesh of its own after the body's template, so the plasma's
        // meshes keep their places)
        ContentMesh& floor = addMesh(s, "floor", "NIGHT");
        addFacingQuad(floor, {-5000, -340, 600}, {5000, -340, 600}, {5000, -340, -800}, {-5000, -340, -800}, {0, 1, 0});
    }
    {
        ContentMesh& beads = addMesh(s, "beads", "BLACK WIRE");
        for (int k = 0; k < 12; ++k) {
            float a = 2 * pi * (float(k) + 0.5f) / 12;
            addPolyhedron(beads, ringCentre + Point{ringRadius * std::cos(a), ringRadius * std::sin(a), 0}, 20, 3);
        }
        rotateVerticesX(beads, 0, -ringLean, ringCentre);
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
