// ---- test.3ds: part 1 -------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Meshes 0 to 2 turn about the y axis through the origin and fly up after 19 s: a basalt floor
// and eave, a crystal and its orbit rings. Mesh 3 never shows. Meshes 4 to 23 appear one per beat,
// twenty beats. The eye stands at (0, h, 250), h swinging by 80, and looks at (0, 40, 0); the field
// of view is 110 degrees, so at a distance d ahead the frame is 2.86 d wide and tall.
//
// White fog pales everything: only what lies within about 85 units of the eye stays under a
// luminance of 40, and anything beyond 250 is a pale grey. So the picture is built in depth: the
// title lies over the bare rust sky in the middle of the frame, the crystal stands below it, and
// the beats raise an avenue of lime glass obelisks from the edges of the frame inwards and away,
// greying into the fog. The dark is a basalt floor about the turning axis, 20 below the eye's
// lowest point; above the title there is only the rust sky (an eave there read as a pipe's inside).
// The title is tinted by the last mesh drawn, which is always lime glass.
namespace {

// Upright a little under the line of sight, 150 from the eye and at three fifths of the size it
// would need at the turning axis: the same two fifths of the frame between the two arms of the
// avenue, but with less of the fog's pallor over its lime. The crystal rises behind its opening on
// the beat that raises it.
const Point gateCentre{0, 22, 100};
const float gateSize = 0.6f;

// a thick ring with eight short teeth pointing inwards, like a sun gate
void addEndGate(ContentMesh& m) {
    addTorus(m, gateCentre, 152 * gateSize, 15 * gateSize, 40, 6, 2, false);
    for (int k = 0; k < 8; ++k) {
        float a = 2 * pi * (float(k) + 0.5f) / 8;
        size_t first = m.positions.size();
        addPolyhedron(m, {0, 0, 0}, 1, 1);
        scaleVertices(m, first, Point{26, 10, 10} * gateSize);
        rotateVerticesZ(m, first, a);
        translateVertices(m, first, gateCentre + Point{std::cos(a), std::sin(a), 0} * (124 * gateSize));
    }
}

// eight long rays from a jewel at the gate's centre, reaching nearly to its teeth
void addEndStar(ContentMesh& m) {
    addPolyhedron(m, gateCentre, 26 * gateSize, 2);
    for (int k = 0; k < 8; ++k) {
        float a = 2 * pi * float(k) / 8;
        size_t first = m.positions.size();
        addPolyhedron(m, {0, 0, 0}, 1, 1);
        scaleVertices(m, first, Point{42, 8, 8} * gateSize);
        rotateVerticesZ(m, first, a);
        translateVertices(m, first, gateCentre + Point{std::cos(a), std::sin(a), 0} * (70 * gateSize));
    }
}

}  // namespace

ContentScene testScene() {
    ContentScene s;
    s.entry = "test.3ds";
    s.materials = {material("GREEN FLAT", 160, 210, 55), material("BLACK WIRE", 0, 0, 0, 1, true),
                   material("WHITE WIRE", 255, 255, 255, 1, true), matte("BASALT", 16, 12, 12)};
    const float ground = -330;
    {
        ContentMesh& stones = addMesh(s, "stones", "BASALT");
        // Boulders below the eye sit too deep in the fog to stay dark, so a basalt floor rings the
        // axis about the eye, a ring so the turning does not move it. Its inner edge is only 45 ahead
        // of the eye: low, the eye sees it along the bottom edge of the frame, and past that edge it
        // looks down into the pit where the obelisks stand, which a wider floor would hide to their
        // crowns.
        addLathe(stones, {0, 0, 0}, Profile{{205, 205, 275}, {-130, -100, -100}}, 48, Facing::outside, false);
    }
    {
        // a faceted crystal below the title: a lathe of few sides, its tip just under the words,
        // short enough that its foot stays inside the frame at the eye's lowest
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        Profile p{{0, 70, 100, 60, 0}, {-250, -215, -165, -115, -70}};
        addLathe(core, {0, 0, 0}, p, 7, Facing::outside, false);
    }
    {
        ContentMesh& orbit = addMesh(s, "orbit", "GREEN FLAT");
        for (int k = 0; k < 2; ++k) {
            // thin glass rings about the crystal's waist, tilted, each turned a little further
            size_t first = orbit.positions.size();
            addTorus(orbit, {0, 0, 0}, 185 + 22.0f * float(k), 2.5f, 40, 3, 1, false);
            rotateVerticesX(orbit, first, 0.3f + 0.25f * float(k));
            translateVertices(orbit, first, {0, -170, 0});
        }
    }
    {
        ContentMesh& unused = addMesh(s, "unused", "WHITE WIRE");
        addLine(unused, {0, 0, 0}, {0, 1, 0});
    }
    // The obelisks, near to far, left and right in turn. At distance d ahead of the eye an obelisk
    // stands at a share of the half frame that shrinks from 0.78 to 0.42, so the avenue narrows
    // towards the crystal yet never stands in front of it or under the title; the first pair is
    // bright against the rust, the last a ghost in the fog.
    for (int i = 0; i < 20; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        float t = float(i) / 19;
        float d = 120 + 560 * std::pow(t, 1.3f);
        float share = 0.78f - 0.36f * t;
        float x = side * share * 1.43f * d;
        float z = 250 - d;
        float width = 9 + 16 * t;
        // The logo's band runs from 70 px above the frame's centre to 80 px below it; a top lower
        // than 0.477 d under the line of sight stays under the band, and the line of sight at d
        // lies at h + (40 - h) d / 250. Tops are set for the eye at 20, above its middle height,
        // so the band is clear for most of the swing; the crown is 2.4 widths tall.
        float clear = 20 + 20 * d / 250 - 0.477f * d - 12;
        float height = std::max(40.0f, clear - ground - 2.4f * width - 30 * float((i * 7) % 3));
        char name[16];
        std::snprintf(name, sizeof name, "obelisk%02d", i);
        ContentMesh& m = addMesh(s, name, "GREEN FLAT");
        addBevelledBox(m, {x - width, ground, z - width}, {x + width, ground + height, z + width}, width * 0.3f);
        addPolyhedron(m, {x, ground + height + width * 1.2f, z}, width * 1.2f, 1);
        // The last two beats come at 19 and 20 s, when the logo has slid away and the crystal
        // flies up out of the frame: they raise what the part ends on, a lime gate standing
        // upright where the crystal was, at the avenue's end and round the frame's middle,
        // and then the star inside it. Nothing of them shows before the title has gone.
        if (i == 18) addEndGate(m);
        if (i == 19) addEndStar(m);
    }
    addLight(s, "key", 0, 160, 260, 255, 250, 235);
    addLight(s, "rim", -320, 40, 120, 255, 170, 110);
    addCamera(s, "camera", {0, 0, 250}, {0, 40, 0});
    return s;
}

}  // namespace content
