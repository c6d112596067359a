// ---- rum2.3ds: parts 4 and 12 -------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A swarm of glowing bodies in a deep shaft. Meshes 0 to 5 stand still; 6 and up fly on sines of
// 500, 400 and 700 about their file places. The eye sways within 70 and 135 of the shaft's axis and
// looks down, and each of its four heights frames a picture of its own:
// - from the start to the cut at 46 s, 500 above the rim (the file's eye), high in the crater's
//   bowl: the whole mouth below, the swarm deep in it, the rose small at its centre;
// - from 46 s, 20, just under the rose's plane, so the rose (built to face up) is gone and the
//   walls close in round the swarm;
// - from 52 s, 120, and all of part 12, 150, looking at (40, 40, -10), the rose's centre, from
//   close above: a warm wheel of terraces, tracery and lamps over the blue swarm, turning in the
//   frame as the eye sways past its centre.
// The flyers' places lie 820 to 1 180 below the rim, so their paths (y -1 580 to -420) keep them 440
// to 2 000 from the eye: never a sheet across the view, never a speck. The shaft is dark stone in a
// file material the parts leave alone, so the flyers, added to the frame in "BLUE FLAT", glow
// against it; rings of additive grey lines down the walls give the depth. The last mesh is a flyer,
// so the strips take its pale blue.
ContentScene rum2Scene() {
    ContentScene s;
    s.entry = "rum2.3ds";
    ContentMaterial stone = material("SHAFT STONE", 96, 52, 40);
    stone.specular = {0, 0, 0};
    ContentMaterial blue = material("BLUE FLAT", 100, 140, 200);
    blue.specular = {0, 0, 0};
    s.materials = {material("GREEN FLAT", 100, 100, 100, 1, true), blue, material("WHITE WIRE", 155, 155, 155, 1, true),
                   stone, matte("ROSE", 226, 132, 52), material("TRACERY", 236, 150, 64, 1, true),
                   material("LAMP", 255, 238, 200, 1, true), matte("CRATER STONE", 34, 20, 17)};
    const float rim = 40, bottom = -2300;
    const float radiusX = 1350, radiusZ = 1550;  // holds the paths' 500 and 700 about places 600 apart
    auto wallPoint = [&](float a, float y, float inset) {
        return Point{(radiusX - inset) * std::cos(a), y, (radiusZ - inset) * std::sin(a)};
    };
    {
        // The walls, seen from inside, in courses of stone that narrow a little as they go down,
        // and the floor at the bottom.
        ContentMesh& walls = addMesh(s, "walls", "SHAFT STONE");
        Profile p;
        for (int k = 0; k <= 12; ++k) {
            float y = rim + (bottom - rim) * float(k) / 12;
            p.radius.push_back(1.0f - 0.06f * float(k) / 12 - (k % 2 ? 0.012f : 0.0f));
            p.height.push_back(y);
        }
        addLathe(walls, {0, 0, 0}, p, 28, Facing::inside, false);
        Profile floor{{0.0f, 0.94f}, {bottom, bottom}};
        addLathe(walls, {0, 0, 0}, floor, 28, Facing::outside, false);
        for (Point& q : walls.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // Round the mouth the ground rises as a crater's bowl to 4 200 above the rim, far beyond the
        // top of any frame, so even the high eye sees stone where the rust sky would show. The
        // lights ride with the eye and fall full on the bowl's upward face, so stone of the shaft's
        // colour would fill the top of part 12's frame, where the eye looks out over the rim, with
        // a flat lit band. The bowl is as dark as the shaft looks: night above the rim, drawn by
        // the rings and ribs of light that climb it and the tiers of lamps, under the strips' haze.
        ContentMesh& crater = addMesh(s, "crater", "CRATER STONE");
        Profile bowl{{2.4f, 1.8f, 1.35f, 1.1f, 1.0f}, {rim + 4200, rim + 1600, rim + 500, rim + 120, rim}};
        addLathe(crater, {0, 0, 0}, bowl, 28, Facing::outside, false);
        for (Point& q : crater.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // rings of light down the walls, closer together with depth, and ribs from the rim down
        ContentMesh& rings = addMesh(s, "rings", "GREEN FLAT");
        float y = rim - 60;
        for (int k = 0; k < 14; ++k) {
            std::vector<Point> ring;
            float inset = 30 + 8.0f * float(k);
            for (int i = 0; i < 64; ++i) ring.push_back(wallPoint(2 * pi * float(i) / 64, y, inset));
            addPolyline(rings, ring, true);
            y -= 190 - 9.0f * float(k);
        }
        for (int i = 0; i < 24; ++i) {
            float a = 2 * pi * (float(i) + 0.5f) / 24;
            addLine(rings, wallPoint(a, rim, 24), wallPoint(a, bottom + 200, 24 + 0.06f * radiusX));
        }
        // up the crater's bowl: its terraces' edges and the ribs carried on from the rim, so the
        // dark slope above the mouth has the shaft's lines and depth
        auto onBowl = [&](float a, float scale, float y) {
            return Point{0.99f * scale * radiusX * std::cos(a), y, 0.99f * scale * radiusZ * std::sin(a)};
        };
        const float bowlRadius[] = {1.1f, 1.22f, 1.35f, 1.58f, 1.8f};
        const float bowlHeight[] = {rim + 120, rim + 300, rim + 500, rim + 1050, rim + 1600};
        for (int k = 0; k < 5; ++k) {
            std::vector<Point> ring;
            for (int i = 0; i < 64; ++i) ring.push_back(onBowl(2 * pi * float(i) / 64, bowlRadius[k], bowlHeight[k]));
            addPolyline(rings, ring, true);
        }
        for (int i = 0; i < 24; ++i) {
            float a = 2 * pi * (float(i) + 0.5f) / 24;
            std::vector<Point> rib{wallPoint(a, rim, 24)};
            for (int k = 0; k < 5; ++k) rib.push_back(onBowl(a, bowlRadius[k], bowlHeight[k]));
            addPolyline(rings, rib, false);
        }
    }
    // The rose: a wheel across the mouth at the rim's height, centred where the late eye looks, so
    // it fills the frame of part 12 and of part 4's last seconds. Its terraces face up and are
    // culled from below, so the eye of 46 to 52 s, 20 under them, looks down past nothing. Three
    // narrow broken rings of warm stone, with no spokes, leave the swarm in full view between them;
    // the tracery outlines them and the lamps, unlit wire in full colour, mark every crossing and
    // the rim of the shaft.
    const Point rose{40, rim, -10};
    const float terraces[3][2] = {{56, 61}, {116, 121}, {183, 189}};
    auto onRose = [&](float radius, float a, float lift = 0) {
        return Point{rose.x + radius * std::cos(a), rose.y + lift, rose.z + radius * std::sin(a)};
    };
    {
        ContentMesh& wheel = addMesh(s, "rose", "ROSE");
        for (int t = 0; t < 3; ++t) {
            int pieces = 12 * (t + 1);
            for (int i = 0; i < pieces; ++i) {
                float a0 = 2 * pi * (float(i) + 0.16f) / float(pieces), a1 = 2 * pi * (float(i) + 0.84f) / float(pieces);
                const int steps = 2;
                for (int k = 0; k < steps; ++k) {
                    float b0 = a0 + (a1 - a0) * float(k) / steps, b1 = a0 + (a1 - a0) * float(k + 1) / steps;
                    addFacingQuad(wheel, onRose(terraces[t][0], b0), onRose(terraces[t][1], b0), onRose(terraces[t][1], b1),
                                  onRose(terraces[t][0], b1), {0, 1, 0});
                }
            }
        }
        // the hub
        for (int i = 0; i < 12; ++i) {
            float a0 = 2 * pi * float(i) / 12, a1 = 2 * pi * float(i + 1) / 12;
            addFacingQuad(wheel, onRose(3, a0), onRose(12, a0), onRose(12, a1), onRose(3, a1), {0, 1, 0});
        }
    }
    {
        ContentMesh& tracery = addMesh(s, "tracery", "TRACERY");
        for (int t = 0; t < 3; ++t)
            for (float r : {terraces[t][0] - 4, terraces[t][1] + 4}) {
                std::vector<Point> ring;
                for (int i = 0; i < 96; ++i) ring.push_back(onRose(r, 2 * pi * float(i) / 96, 0.5f));
                addPolyline(tracery, ring, true);
            }
    }
    {
        ContentMesh& lamps = addMesh(s, "lamps", "LAMP");
        auto lamp = [&](Point c, float size, bool star = true) {
            addLine(lamps, c - Point{size, 0, 0}, c + Point{size, 0, 0});
            addLine(lamps, c - Point{0, 0, size}, c + Point{0, 0, size});
            if (!star) return;
            addLine(lamps, c - Point{size, 0, size} * 0.6f, c + Point{size, 0, size} * 0.6f);
            addLine(lamps, c - Point{size, 0, -size} * 0.6f, c + Point{size, 0, -size} * 0.6f);
        };
        lamp(rose + Point{0, 1, 0}, 9);
        for (int t = 0; t < 3; ++t) {
            int count = 12 * (t + 1);
            for (int i = 0; i < count; ++i)
                lamp(onRose(0.5f * (terraces[t][0] + terraces[t][1]), 2 * pi * float(i) / float(count), 1), 4.5f + 1.5f * float(t));
        }
        // lights round the shaft's rim and along two terraces of the crater's bowl above it, seen
        // when the eye leans out over the wheel: the bowl's band at the top of the frame reads as
        // tiers of lights, not as a flat wall
        for (int i = 0; i < 64; ++i) lamp(wallPoint(2 * pi * float(i) / 64, rim + 6, 10), 14, false);
        for (float tier : {1.1f, 1.35f}) {
            float height = tier < 1.2f ? rim + 120 : rim + 500;
            for (int i = 0; i < 56; ++i) {
                float a = 2 * pi * (float(i) + 0.5f) / 56;
                lamp({0.985f * tier * radiusX * std::cos(a), height, 0.985f * tier * radiusZ * std::sin(a)}, tier < 1.2f ? 20 : 28, false);
            }
        }
    }
    // The flyers: their places a cloud 1 000 below the rim. At any moment the flight's sines put
    // the flyers, each a radian further along them, on one ellipse that now and then flattens to
    // a line; places spread wider than the ellipse turn it into a swarm that never lines up, and
    // keep the first frame (drawn before any flight) from showing one clump.
    Random random{29};
    for (int i = 0; i < 66; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "flyer%02d", i);
        ContentMesh& m = addMesh(s, name, "BLUE FLAT");
        Point c{random.range(-600, 600), -1000 + random.range(-180, 180), random.range(-600, 600)};
        float size = 110 + 40 * random.next();
        switch (i % 3) {
            case 0: addPolyhedron(m, c, size * 1.15f, 1); break;
            case 1: addPolyhedron(m, c, size, 2); break;
            default: addPolyhedron(m, c, size * 1.1f, 0); break;
        }
    }
    // The first pass of these parts places the lights in eye space (see the top): both shine from
    // above the viewer, neutral so the flyers keep their blue, and dim, so that three flyers
    // added over one another still fall short of white.
    addLight(s, "eye", 0, 60, 0, 80, 80, 80);
    addLight(s, "fill", 0, 400, 200, 20, 20, 20);
    // the file's eye is the first stage's, high over the mouth; its target stays for the second
    addCamera(s, "camera", {0, 500, 0}, {0, -900, -520});
    return s;
}

ContentScene swarmIdentityScene() {
    ContentScene s = rum2Scene();
    int k = 0;
    for (ContentMesh& mesh : s.meshes) {
        if (mesh.material != "BLUE FLAT") continue;
        char name[16];
        std::snprintf(name, sizeof name, "ID%02d", k);
        // red and green a step of 12 % of blue apart in each; the scene's dim lights clip none
        ContentMaterial m = material(name, uint8_t(6 + 19 * (k % 8)), uint8_t(6 + 19 * (k / 8)), 160);
        m.specular = {0, 0, 0};
        s.materials.push_back(m);
        mesh.material = name;
        ++k;
    }
    return s;
}

}  // namespace content
