// ---- test.3ds: part 1 -------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Meshes 0 to 2 turn about the y axis through the origin and fly up after 19 s: a basalt floor
// ring and pit, a crystal and a speck that is never seen. Mesh 3 never shows. Meshes 4 to 23
// appear one per beat, twenty beats. The eye stands at (0, h, 250), h swinging by 80, and looks at
// (0, 40, 0); the field of view is 110 degrees, so at a distance d ahead the frame is 2.86 d wide
// and tall.
//
// White fog pales everything: only what lies within about 85 units of the eye stays under a
// luminance of 40, and anything beyond 250 is a pale grey. So the picture is built in depth: the
// title lies over the bare rust sky in the middle of the frame, the crystal stands below it in a
// pit that darkens towards the eye, and the beats raise two rows of thin obelisks from the frame's
// lower corners towards the crystal. Above the title there is only the rust sky (an eave there
// read as a pipe's inside).
// The title is tinted by the last mesh drawn: the speck until the first beat, then the newest
// obelisk. All of them are a pale opal, which the logo's picture is drawn for; the part's lime
// glass turned its chrome yellow. The lights carry some red and blue beside their green, so the lit
// opal shows a pale grey rather than mint and stays apart from the green glass.
namespace {

// The pit's floor: a cone from its rim, 216 from the axis at -112, down to -175 at the axis.
const float pitRim = 216;
float pitFloor(float radius) { return -175 + 63 * std::min(radius, pitRim) / pitRim; }

// Upright a little under the line of sight, 100 from the eye and at nine twentieths of the size it
// would have at the turning axis: nearly half the frame across, where the two rows meet, and near
// enough that the fog's white does not wash its mint out. The crystal rises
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
                   material("WHITE WIRE", 255, 255, 255, 1, true), matte("BASALT", 16, 12, 12),
                   material("OPAL", 236, 240, 248)};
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
        // Inside the ring, the pit: a shallow cone the obelisks stand in, its rim tucked under the
        // ring's lip so that no sky shows between them, and low enough that its far side, greyed
        // by the fog, stays under the subtitle when the eye is highest. It slopes by only 16
        // degrees: flying up past the eye, a face shows from below only while the eye looks up at
        // it by less than its slope, and a steeper bowl showed as a grey saucer under the crystal
        // and an arc at the top edge.
        addOneSidedLathe(stones, {0, 0, 0}, Profile{{0, pitRim}, {pitFloor(0), pitFloor(pitRim)}}, 48, Facing::inside);
    }
    {
        // a faceted crystal below the title: a lathe of few sides, its tip well under the word's
        // lower edge at every height of the eye and its foot sunk in the pit's floor, so it stands
        // clear of the bottom edge. It is kept a little under half the word's width: as wide as
        // the word and reaching the bottom edge, it outweighed the logo. Alone in the first
        // seconds, before the thin obelisks beside it, it still fills a tenth of the frame.
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        Profile p{{0, 72, 100, 60, 0}, {-200, -168, -136, -104, -64}};
        addLathe(core, {0, 0, 0}, p, 7, Facing::outside, false);
        // Thin glass rods along the ridges and round the girdle: where they lie over the faces the
        // glass is two layers deep and lighter, so the edges catch the light as cut glass does.
        auto ridge = [&](int i, size_t j) {
            float a = 2 * pi * float(i) / 7;
            return Point{p.radius[j] * std::cos(a), p.height[j], -p.radius[j] * std::sin(a)};
        };
        std::vector<Point> girdle;
        for (int i = 0; i < 7; ++i) {
            addTube(core, {ridge(i, 1), ridge(i, 2), ridge(i, 3), ridge(i, 4)}, 2.2f, 4, false, Facing::outside);
            girdle.push_back(ridge(i, 2));
        }
        addTube(core, girdle, 2.2f, 4, true, Facing::outside);
    }
    {
        // Never seen: a speck far up the turning axis, above the frame at every height of the eye
        // (which never looks more than 81 degrees up). It is drawn last until the first beat, so
        // its pale colour is what tints the logo in the first second. Rings about the crystal
        // stood here; they crossed the subtitle and hung off the top edge as they flew up.
        ContentMesh& speck = addMesh(s, "speck", "OPAL");
        addPolyhedron(speck, {0, 3000, 0}, 1, 1);
    }
    {
        ContentMesh& unused = addMesh(s, "unused", "WHITE WIRE");
        addLine(unused, {0, 0, 0}, {0, 1, 0});
    }
    // The obelisks, near to far, left and right in turn: two rows of thin ones from the frame's lower
    // corners to the crystal's flanks, the pairs 118 to 378 ahead of the eye at distances in a
    // constant ratio, so that on screen each stands clear of the next. The eye swings by 80 and
    // tilts with it by 35 degrees, so only near things have room between the bottom edge and the
    // word at every height: past the crystal a row is squeezed into one line or climbs into the
    // letters. The floor under the rows falls gently towards the crystal, so the bases climb the
    // frame as the rows recede; a base is raised further where the bottom edge would cut it, and
    // each crown is the highest that stays under the word's lower edge (34 px under the frame's
    // middle) with 8 px to spare, both found by walking the swing. The rows widen a little with
    // distance, so their far ends stand beside the crystal's waist rather than behind its glass.
    auto pitchAt = [](float eye) { return std::atan2(40 - eye, 250.0f); };
    const float halfView = 55 * pi / 180, wordDrop = std::atan(42.0f / 240 * std::tan(halfView));
    for (int i = 0; i < 20; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        float d = 118 * std::pow(3.2f, float(i / 2) / 9);
        float ground = -105 - 0.3f * (d - 118), top = 1000;
        for (float eye = -80; eye <= 80; eye += 2) {
            ground = std::max(ground, eye - d * std::tan(halfView - pitchAt(eye)) + 8);
            top = std::min(top, eye + d * std::tan(pitchAt(eye) - wordDrop) - 8);
        }
        float x = side * (108 + 0.12f * (d - 118));
        float z = 250 - d;
        // planted: a near base above the pit's floor would float over it
        ground = std::min(ground, pitFloor(std::hypot(x, z)) - 2);
        float width = 4.2f + 0.012f * (d - 118);
        float height = std::max(2 * width, top - ground - 2.4f * width);
        char name[16];
        std::snprintf(name, sizeof name, "obelisk%02d", i);
        ContentMesh& m = addMesh(s, name, "OPAL");
        addBevelledBox(m, {x - width, ground, z - width}, {x + width, ground + height, z + width}, width * 0.3f);
        addPolyhedron(m, {x, ground + height + width * 1.2f, z}, width * 1.2f, 1);
        // The last two beats come at 19 and 20 s, when the logo has slid away and the crystal
        // flies up out of the frame: they raise what the part ends on, an opal gate standing
        // upright where the crystal was, at the avenue's end and round the frame's middle,
        // and then the star inside it. Nothing of them shows before the title has gone.
        if (i == 18) addEndGate(m);
        if (i == 19) addEndStar(m);
    }
    // The part restyles the glass to a half-transparent lime that multiplies what lies behind it, so
    // over the rust sky, and with white lights adding up past full red, it read butter-yellow. Lights
    // weak in red keep the lit glass green enough to stay lime over the rust. Pure green lights made
    // it a harsh emerald and the obelisks mint: some red and blue, and less strength, soften the
    // glass to a lime and leave the opal a pale grey, with no face lit to pure white. They are the
    // scene's only two, and part 2 brings its own two, so nothing later inherits them.
    addLight(s, "key", 0, 160, 260, 70, 165, 125);
    addLight(s, "rim", -320, 40, 120, 105, 75, 115);
    addCamera(s, "camera", {0, 0, 250}, {0, 40, 0});
    return s;
}

}  // namespace content
