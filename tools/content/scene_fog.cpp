// ---- 7d.3ds: part 10 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// The eye runs on an ellipse of 140 by 200 in fog of density 0.008, so only what lies within about
// 150 units is seen: a long split stone at the centre, dark below and pale above, whose halves
// (meshes 0 and 1) part by 20 each for the outline pass, a dark cleft and a bright lip at the crack
// between them, shards close round the stone, standing slabs beyond it, and posts at the frame's
// edges.
// The last mesh is white, so the picture keeps its colours.
ContentScene fogScene() {
    ContentScene s;
    const Point stoneScale{1.2f, 0.8f, 1.8f};
    s.entry = "7d.3ds";
    s.materials = {material("WHITE FLAT", 200, 200, 200), material("ORANGE FLAT", 115, 125, 135),
                   matte("BASALT", 10, 8, 8), matte("SEAM", 255, 240, 210),
                   matte("UMBER", 16, 13, 12), matte("DUST", 70, 48, 40)};
    {
        // The lower half is dark stone, the upper pale: the word lies across the lower middle of
        // the frame, so it is set on the dark half. The outline pass draws this half filled, a
        // little larger, as a dark base under the pale cap.
        ContentMesh& lower = addMesh(s, "lower", "UMBER");
        // split above the middle, so the crack shows above the word across the lower frame
        Profile p{{0, 42, 60, 66, 64}, {-80, -74, -30, 0, 36}};
        addLathe(lower, {0, 0, 0}, p, 8, Facing::outside, false);
        Profile cap{{64, 0}, {36, 36}};
        addLathe(lower, {0, 0, 0}, cap, 8, Facing::outside, false);
    }
    {
        ContentMesh& upper = addMesh(s, "upper", "WHITE FLAT");
        // a low dome: the outline pass lifts its wire cage 20 and draws it 1.1 times larger, and
        // from the ends of the ellipse, 85 from the stone, a taller one touched the top edge
        Profile p{{64, 58, 44, 0}, {44, 74, 100, 118}};
        addLathe(upper, {0, 0, 0}, p, 8, Facing::outside, false);
        Profile cap{{0, 64}, {44, 44}};
        addLathe(upper, {0, 0, 0}, cap, 8, Facing::outside, false);
    }
    {
        // dark dust, not the pale stone the slabs are drawn in: the fog lifts it to a low rust, so
        // the floor under the word and its line is calm ground rather than a bright faceted plane
        ContentMesh& ground = addMesh(s, "ground", "DUST");
        addTerrain(ground, -300, -300, 300, 300, 12, 12,
                   [](float x, float z) { return -80 + 10 * std::sin(x * 0.03f) * std::sin(z * 0.025f); });
    }
    {
        ContentMesh& slabs = addMesh(s, "slabs", "ORANGE FLAT");
        for (int k = 0; k < 14; ++k) {
            float a = 2 * pi * (float(k) + 0.5f) / 14;
            float x = 245 * std::cos(a), z = 300 * std::sin(a);
            size_t first = slabs.positions.size();
            float h = 120 + 40 * float(k % 3);
            addBevelledBox(slabs, {-22, -85, -8}, {22, -85 + h, 8}, 5);
            rotateVerticesY(slabs, first, -a + pi / 2);
            translateVertices(slabs, first, {x, 0, z});
        }
    }
    {
        // Black posts just outside the eye's ellipse (140 by 200), 15 to 25 units beyond it: the
        // eye looks inwards, so a post beside it stands at the edge of the frame, a dark upright
        // against the pale stone, and none ever lies between the eye and the stone.
        ContentMesh& posts = addMesh(s, "posts", "BASALT");
        for (int k = 0; k < 12; ++k) {
            float a = 2 * pi * (float(k) + 0.25f) / 12;
            size_t first = posts.positions.size();
            addBevelledBox(posts, {-9, -85, -9}, {9, 150 + 30 * float(k % 3), 9}, 3);
            translateVertices(posts, first, {140 * 1.12f * std::sin(a), 0, 200 * 1.12f * std::cos(a)});
        }
    }
    {
        // The crack between the halves: a black core set back in the gap, so the cleft reads dark
        // against the pale stone from every side. The outline pass draws it 1.1 times larger,
        // still inside the stone.
        ContentMesh& cleft = addMesh(s, "cleft", "BASALT");
        addLathe(cleft, {0, 0, 0}, Profile{{0, 54, 54, 0}, {36.5f, 36.5f, 43.5f, 43.5f}}, 8, Facing::outside, false);
    }
    {
        // The seam's bright lip along the lower half's edge: drawn inside the stone at full size,
        // where it is hidden, and standing just proud of it in the outline pass's 1.1 scale.
        ContentMesh& seam = addMesh(s, "seam", "SEAM");
        addLathe(seam, {0, 0, 0}, Profile{{58.5f, 58.5f}, {30.9f, 33.0f}}, 8, Facing::outside, false);
    }
    // The stone, its cleft and its seam stretched together along the ellipse's long axis and kept
    // low: the eye is 140 from the axis at the sides and 200 at the ends, so a long stone keeps its
    // faces about as near the eye all the way round, close enough to show through the fog at the
    // ends, and low enough that even its outline stays whole under the top edge at the sides.
    for (size_t k : {0, 1, 5, 6}) scaleVertices(s.meshes[k], 0, stoneScale);
    // The dark half a plinth under the pale cap, a fifth broader and two fifths longer than it, so
    // the word lies on dark stone from every point of the ellipse instead of running past it onto
    // the pale fog; any shorter and the word's ends reach the fog in some stretch of the orbit.
    for (size_t k : {0, 5, 6}) scaleVertices(s.meshes[k], 0, {1.2f, 1, 1.4f});
    {
        // Small shards circling close round the stone's upper half, on an ellipse as long as the
        // stone: above the word, which lies across the lower middle of the frame, and, lying 40 or
        // more above the eye's height, never nearer the eye than about 45 units.
        ContentMesh& shards = addMesh(s, "shards", "WHITE FLAT");
        Random random{10};
        for (int k = 0; k < 14; ++k) {
            float a = 2 * pi * float(k) / 14;
            float r = random.range(100, 110);
            addPolyhedron(shards, {1.05f * r * std::cos(a), random.range(70, 115), 1.4f * r * std::sin(a)},
                          random.range(3, 4.5f), k % 2);
        }
    }
    addLight(s, "key", 40, 120, 120, 255, 245, 230);
    addLight(s, "low", -120, -60, 40, 255, 150, 90);
    addCamera(s, "camera", {0, 30, 200}, {0, 20, 0});
    return s;
}

}  // namespace content
