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

// Upright a little under the line of sight, 100 from the eye and at nine twentieths of the size it
// would have at the turning axis: nearly half the frame across, where the two rows meet, and near
// enough that the fog's white does not turn its lime khaki. The crystal rises
// behind its opening on the beat that raises it.
const Point gateCentre{0, 34, 150};
const float gateSize = 0.45f;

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
    {
        ContentMesh& stones = addMesh(s, "stones", "BASALT");
        // Boulders below the eye sit too deep in the fog to stay dark, so a basalt floor rings the
        // axis about the eye, a ring so the turning does not move it. Its inner edge is only 45 ahead
        // of the eye: low, the eye sees it along the bottom edge of the frame, and past that edge it
        // looks down into the pit where the obelisks stand. It is one-sided and falls away outwards
        // more steeply than the eye ever looks down at its far side, so that side turns its back and
        // is culled: a flat ring showed there as a grey band through the logo's subtitle whenever
        // the eye was high. Seen from below as it flies off, every face is turned away and the
        // floor simply goes.
        addOneSidedLathe(stones, {0, 0, 0}, Profile{{300, 205}, {-180, -100}}, 48, Facing::outside);
    }
    {
        // a faceted crystal below the title: a lathe of few sides, its tip just under the words,
        // short enough that its foot stays above the bottom edge when the eye, at its lowest, looks
        // up the most (a foot at -250 was cut off there), and broad, so that alone in the first
        // seconds it still fills a tenth of the frame
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        Profile p{{0, 85, 120, 72, 0}, {-205, -179, -141, -104, -70}};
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
    // The obelisks, near to far, left and right in turn, all behind the crystal: from level with it
    // to 800 ahead of the eye, at a share of the half frame that shrinks from 0.54 to 0.26 (the rows
    // 210 to 300 apart from the axis), so the two rows stand whole inside the frame's sides and
    // converge towards the crystal, the first pair pale lime, the last a ghost in the fog. Each
    // stands lower the further it is: the eye looks down at the far ones, and a base under the
    // bottom edge or a crown in the logo's band would cut it.
    for (int i = 0; i < 20; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        float t = float(i) / 19;
        float d = 280 + 520 * t;
        float share = 0.54f - 0.28f * t;
        float x = side * share * 1.43f * d;
        float z = 250 - d;
        float width = 12 + 10 * t;
        // The band's lower edge, 85 px under the frame's middle, lies under the line of sight by a
        // share of d that grows as the eye rises; a crown below 54 - 0.58 d clears it while the eye
        // is under 60, three quarters of the swing. The base, 70 + 0.56 d down, stays just above
        // the bottom edge when the eye is at its lowest and looks up the most, so no obelisk is cut
        // there; the crown is 2.4 widths tall; the crowns step down by 0, 30 or 60 in turn (less far
        // off) so the rows do not read as a ramp.
        float ground = -70 - 0.56f * d;
        float top = 54 - 0.58f * d - 30 * (1 - 0.5f * t) * float((i * 7) % 3);
        float height = std::max(2 * width, top - ground - 2.4f * width);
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
    // The part restyles the glass to a half-transparent lime that multiplies what lies behind it, so
    // over the rust sky, and with white lights adding up past full red, it read butter-yellow. Lights
    // weak in red keep the lit glass green enough to stay lime over the rust; they are the scene's
    // only two, and part 2 brings its own two, so nothing later inherits them.
    addLight(s, "key", 0, 160, 260, 40, 255, 90);
    addLight(s, "rim", -320, 40, 120, 30, 170, 70);
    addCamera(s, "camera", {0, 0, 250}, {0, 40, 0});
    return s;
}

}  // namespace content
