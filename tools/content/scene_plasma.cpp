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
// the body, which therefore rides above the centre whichever way the eye roams, short of the word
// and of the top edge. Round it, in one plane facing the eye, lie the ring, the sun's black disc
// with its warm gold rim, and two wings of slats off the rim's sides like a sun's rays; below lies a
// dark plain, walled all round by a warm ground lit a dark brown, so no rust ever shows.
// The third light stays on through parts 10 to 12 where this part last places it, so the camera's
// target and that light stay as they are.
ContentScene plasmaScene() {
    ContentScene s;
    s.entry = "6d.3ds";
    s.materials = {material("ORANGE FLAT", 205, 125, 5), material("GREEN FLAT", 45, 135, 95),
                   material("BLACK WIRE", 45, 135, 95), matte("SLATE", 42, 18, 11), matte("VOID", 3, 2, 2), matte("NIGHT", 110, 72, 60),
                   matte("RIM", 210, 112, 36)};
    // The camera looks at this point whatever the eye does; the third light, which parts 10 to 12
    // keep where this part last places it, depends on it too.
    const Point target{0, -95, -300};
    // Everything of the poster lies in one plane through the body's middle, at the target's
    // distance: layers at other depths slid against each other as the eye roams (the sun's disc,
    // 500 further back, hung 55 pixels to one side of the ring at the swing's ends), while points
    // at the target's distance stay where they are on screen. 95 above the target (it was 125,
    // where the rim touched the top edge on the eye's high passes), the rim keeps some 30 pixels
    // under the top edge and still ends over 20 above EVER.
    const Point centre = target + Point{0, 95, 0};
    // The plane faces the eye's mean place (the eye bobs 90 above and below the origin, so on
    // average it lies a little under the body and looks up at it): leaned back, as before, the
    // ring showed the inside of its upper tube through most of the part and read as tilted away.
    const float meanEyeHeight = -9;
    const float lean = std::atan2(centre.y - meanEyeHeight, -centre.z);
    // A broad tube, grown inward so the rim comes no nearer the frame's edges: with the slats
    // kept short, ring and body have to carry the picture where the eye is far.
    const float ringRadius = 141, tube = 22;
    const float discRadius = ringRadius + tube + 8, rimWidth = 14;
    const float floorRadius = 820;
    auto facing = [&](ContentMesh& mesh, size_t first) { rotateVerticesX(mesh, first, lean, centre); };
    auto inPlane = [&](float r, float a, float back) {
        return centre + Point{r * std::cos(a), r * std::sin(a), -back};
    };
    {
        // Two wings of four slats off the rim's sides, 18 degrees apart from 36 below the level to
        // 18 above it, one the other's mirror image, like a sun's rays: a fan over the rim's top
        // was cut by the top edge and, seen from the swing's ends, leaned to one side and pulled
        // the eye with it. Kept this low and short, the nearer wing stays inside the frame when the
        // eye swings close to it at the start, the ring alone comes near the top edge, and the
        // lowest slats end at the horizon, wide of EVER.
        ContentMesh& sunburst = addMesh(s, "sunburst", "GREEN FLAT");
        const float r0 = discRadius + rimWidth + 10, r1 = 260, step = pi / 10, half = 0.42f * step;
        for (int k = -2; k <= 1; ++k) {
            for (float mid : {step * float(k), pi - step * float(k)}) {
                addFacingQuad(sunburst, inPlane(r0, mid - half, 14), inPlane(r1, mid - half, 14),
                              inPlane(r1, mid + half, 14), inPlane(r0, mid + half, 14), {0, 0, 1});
            }
        }
        facing(sunburst, 0);
    }
    {
        ContentMesh& ring = addMesh(s, "ring", "BLACK WIRE");
        addTorus(ring, centre, ringRadius, tube, 40, 6, 2, false);
        facing(ring, 0);
    }
    {
        // A warm ground all round, a wall standing on the floor's rim (below), which the eye
        // never sees past; smooth, so the lights leave it a soft dark brown, brighter ahead. It
        // ends at the floor, so the floor is the ground under EVER and hides nothing.
        ContentMesh& ground = addMesh(s, "void", "SLATE");
        addLathe(ground, target + Point{0, -275, 0}, Profile{{floorRadius, floorRadius}, {0, 4500}}, 64, Facing::inside,
                 true);
    }
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    addSphere(body, centre, 143, 20, 28, true);
    // The field waves twice across the plasma grid, and the sphere's mapping spans it whole, so the
    // body broke into a dozen spikes; over half the grid each way it swells into a few broad lobes
    // that roll round it. The lobes swell to 1.275 times the template and the outline pass draws
    // them 1.1 times larger again. The template is a sixth smaller than the 126 it was, so that
    // the lobes stay within the ring's outer edge.
    for (float& u : body.u) u *= 0.5f;
    for (float& v : body.v) v *= 0.5f;
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 106, 20, 28, true);
    {
        // The sun's black disc in the ring's plane, just behind the ring's tube: it hides the back
        // half of the body, whose lobes reached past the ring from behind it, and its warm rim
        // closes round it, in front of the floor, so the disc's black never runs into the floor's.
        ContentMesh& disc = addMesh(s, "disc", "VOID");
        addLathe(disc, {0, 0, 0}, Profile{{0, discRadius}, {0, 0}}, 48, Facing::outside, false);
        rotateVerticesX(disc, 0, pi / 2);
        translateVertices(disc, 0, centre + Point{0, 0, -12});
        facing(disc, 0);
        // The rim's quads face the viewer with normals of their own: a lathe's ring, turned up to
        // face the eye, had its normals turned away from every light and showed a dark brown.
        ContentMesh& rim = addMesh(s, "rim", "RIM");
        const int rimSegments = 48;
        for (int k = 0; k < rimSegments; ++k) {
            float a0 = 2 * pi * float(k) / float(rimSegments), a1 = 2 * pi * float(k + 1) / float(rimSegments);
            addFacingQuad(rim, inPlane(discRadius, a0, 10), inPlane(discRadius + rimWidth, a0, 10),
                          inPlane(discRadius + rimWidth, a1, 10), inPlane(discRadius, a1, 10), {0, 0, 1});
        }
        facing(rim, 0);
    }
    {
        // The dark plain under it, a round one about the vertical through the target: the eye
        // swings 120 to either side, and a straight edge then ran across the frame at a slant,
        // rolling the picture; every line of sight crosses this edge square on, so it lies level,
        // a shallow arc falling off evenly to both sides. Low and broad enough that its edge stays
        // above EVER, fixed in the lower third of the frame, at both ends of the word. The lights
        // graze it, so a pale stone shows as a dark warm grey, a step above the sun's black, so
        // the two read apart.
        ContentMesh& floor = addMesh(s, "floor", "NIGHT");
        addLathe(floor, target + Point{0, -270, 0}, Profile{{0, floorRadius}, {0, 0}}, 160, Facing::outside, false);
    }
    {
        // large enough to stand proud of the broad tube
        ContentMesh& beads = addMesh(s, "beads", "BLACK WIRE");
        for (int k = 0; k < 12; ++k) {
            float a = 2 * pi * (float(k) + 0.5f) / 12;
            addPolyhedron(beads, inPlane(ringRadius, a, 0), 27, 3);
        }
        facing(beads, 0);
    }
    // the first pass places lights in eye space: this one lies beyond the body, for the sides of
    // its spikes that turn away from the eye
    addLight(s, "eye", 0, 0, 0, 255, 255, 255);
    addLight(s, "beyond", 100, 150, -700, 255, 110, 50);
    addLight(s, "fill", -200, 200, 100, 200, 150, 110);
    addCamera(s, "camera", {0, 0, 0}, target);
    return s;
}

}  // namespace content
