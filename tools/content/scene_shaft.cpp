// ---- rum2.3ds: parts 4 and 12 -------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A swarm of glowing bodies in a deep shaft, seen from its rim. Meshes 0 to 5 stand still; 6 and up
// fly on sines of 500, 400 and 700 about their file places. The eye sways within 70 and 135 of the
// shaft's axis at heights 20 to 150 and always looks down: at first at the file's target, far down
// and ahead, then (cuts at 46 s and 52 s, and all of part 12) at (40, 40, -10), close below it. The
// flyers' places lie 820 to 1 180 below the rim, so their paths (y -1 580 to -420) keep them 550
// to 1 900 from the eye: never a sheet across the view, never a speck. The shaft is dark stone in a file
// material the parts leave alone, so the flyers, added to the frame in "BLUE FLAT", glow against
// it; rings of additive grey lines down the walls give the depth, and the rust sky shows only past
// the rim. The last mesh is a flyer, so the strips take its pale blue.
ContentScene rum2Scene() {
    ContentScene s;
    s.entry = "rum2.3ds";
    ContentMaterial stone = material("SHAFT STONE", 96, 52, 40);
    stone.specular = {0, 0, 0};
    ContentMaterial blue = material("BLUE FLAT", 100, 140, 200);
    blue.specular = {0, 0, 0};
    s.materials = {material("GREEN FLAT", 100, 100, 100, 1, true), blue, material("WHITE WIRE", 155, 155, 155, 1, true),
                   stone};
    const float rim = 40, bottom = -2300;
    const float radiusX = 1350, radiusZ = 1550;  // holds the paths' 500 and 700 about places 600 apart
    auto wallPoint = [&](float a, float y, float inset) {
        return Point{(radiusX - inset) * std::cos(a), y, (radiusZ - inset) * std::sin(a)};
    };
    {
        // the walls, seen from inside, in courses of stone that narrow a little as they go down
        ContentMesh& walls = addMesh(s, "walls", "SHAFT STONE");
        Profile p;
        for (int k = 0; k <= 12; ++k) {
            float y = rim + (bottom - rim) * float(k) / 12;
            p.radius.push_back(1.0f - 0.06f * float(k) / 12 - (k % 2 ? 0.012f : 0.0f));
            p.height.push_back(y);
        }
        addLathe(walls, {0, 0, 0}, p, 28, Facing::inside, false);
        for (Point& q : walls.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // The ground around the mouth rises as a crater's bowl to 4 200 above the rim, far beyond
        // the top of any frame: the eye, at most 150 above the rim and looking down, sees stone
        // where the rust sky showed past the mouth.
        ContentMesh& ground = addMesh(s, "ground", "SHAFT STONE");
        Profile p{{2.4f, 1.8f, 1.35f, 1.1f, 1.0f}, {rim + 4200, rim + 1600, rim + 500, rim + 120, rim}};
        addLathe(ground, {0, 0, 0}, p, 28, Facing::outside, false);
        for (Point& q : ground.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        ContentMesh& floor = addMesh(s, "floor", "SHAFT STONE");
        Profile p{{0.0f, 0.94f}, {bottom, bottom}};
        addLathe(floor, {0, 0, 0}, p, 28, Facing::outside, false);
        for (Point& q : floor.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // rings of light down the walls, closer together with depth
        ContentMesh& rings = addMesh(s, "rings", "GREEN FLAT");
        float y = rim - 60;
        for (int k = 0; k < 14; ++k) {
            std::vector<Point> ring;
            float inset = 30 + 8.0f * float(k);
            for (int i = 0; i < 64; ++i) ring.push_back(wallPoint(2 * pi * float(i) / 64, y, inset));
            addPolyline(rings, ring, true);
            y -= 190 - 9.0f * float(k);
        }
    }
    {
        // ribs down the walls, from the rim to the floor
        ContentMesh& ribs = addMesh(s, "ribs", "GREEN FLAT");
        for (int i = 0; i < 24; ++i) {
            float a = 2 * pi * (float(i) + 0.5f) / 24;
            addLine(ribs, wallPoint(a, rim, 24), wallPoint(a, bottom + 200, 24 + 0.06f * radiusX));
        }
    }
    {
        // a darkening grate across part of the mouth, in front of the sky
        ContentMesh& grate = addMesh(s, "grate", "WHITE WIRE");
        for (int i = -3; i <= 3; ++i) addLine(grate, {-radiusX * 1.6f, rim + 4, 260.0f * float(i)}, {radiusX * 1.6f, rim + 4, 260.0f * float(i)});
    }
    // The flyers: their places a cloud 1 000 below the rim. At any moment the flight's sines put
    // the flyers, each a radian further along them, on one ellipse that now and then flattens to
    // a line; places spread wider than the ellipse turn it into a swarm that never lines up, and
    // keep the first frame (drawn before any flight) from showing one clump.
    Random random{29};
    for (int i = 0; i < 60; ++i) {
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
    addCamera(s, "camera", {0, 150, 0}, {0, -900, -520});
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
