// The thirteen scenes. Each is laid out for the camera motion, mesh motion, fog and material
// restyling of the demo part that draws it; the comments say which facts of the part decide the
// layout. Positions are in scene axes: y is up, the demo's cameras mostly look along -z.
//
// Lighting: a draw step that resets the model-view matrix before its overlays places the next
// frame's first-pass lights in eye space, so a light "following the camera" at eye position (x, y, z)
// shines from (x, y, z) relative to the viewer: from behind the viewer when z is positive. Scenes lit
// by their file lights in such parts carry lights meant as eye-space positions (above and behind
// the viewer); part 8, which never resets the matrix, sees its lights near their world positions.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/content/content.h"

namespace content {

namespace {

constexpr float pi = 3.14159265358979f;

ContentMaterial material(const char* name, uint8_t r, uint8_t g, uint8_t b, uint16_t shading = 1, bool wire = false) {
    ContentMaterial m;
    m.name = name;
    m.diffuse = {r, g, b};
    m.ambient = {uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4)};
    m.specular = {100, 100, 100};
    m.shading = shading;
    m.wire = wire;
    return m;
}

// A file material the parts never restyle: drawn opaque, lit, without highlights. The darks of
// every part come from these.
ContentMaterial matte(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    ContentMaterial m = material(name, r, g, b);
    m.specular = {0, 0, 0};
    return m;
}

ContentMesh& addMesh(ContentScene& scene, const char* name, const char* materialName) {
    ContentMesh& mesh = scene.meshes.emplace_back();
    mesh.name = name;
    mesh.material = materialName;
    return mesh;
}

void addLight(ContentScene& scene, const char* name, float x, float y, float z, uint8_t r, uint8_t g, uint8_t b) {
    scene.lights.push_back({name, {x, y, z}, {r, g, b}});
}

ContentCamera& addCamera(ContentScene& scene, const char* name, Point eye, Point target) {
    ContentCamera& camera = scene.cameras.emplace_back();
    camera.name = name;
    camera.eye = eye;
    camera.target = target;
    return camera;
}

// Deterministic pseudo-random numbers for layouts (the same sources give the same bytes).
struct Random {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

std::vector<Point> circle(Point centre, float radius, int steps, int plane = 1) {
    std::vector<Point> ring;
    for (int i = 0; i < steps; ++i) {
        float a = 2 * pi * float(i) / float(steps);
        float c = radius * std::cos(a), s = radius * std::sin(a);
        ring.push_back(centre + (plane == 1 ? Point{c, 0, s} : plane == 2 ? Point{c, s, 0} : Point{0, c, s}));
    }
    return ring;
}

// ---- test.3ds: part 1 -------------------------------------------------------------------------
// Meshes 0 to 2 turn about the y axis through the origin and fly up after 19 s: a ring of black
// stones, a crystal and its orbit rings. Mesh 3 never shows. Meshes 4 to 23 appear one per beat,
// twenty beats: an avenue of glass pillars into the white fog, near to far, left and right in
// turn. The camera's height swings by 80 either way, so the avenue is read from below and from
// above. Everything but the stones is "GREEN FLAT", lime glass, and the overlay takes the colour
// of the last mesh drawn: the title is lime throughout, never white, so where it lies over the
// pale crystal it stays short of pure white. (The part draws "WHITE WIRE" unlit in pure white;
// nothing here wears it.)
ContentScene testScene() {
    ContentScene s;
    s.entry = "test.3ds";
    s.materials = {material("GREEN FLAT", 160, 210, 55), material("BLACK WIRE", 0, 0, 0, 1, true),
                   material("WHITE WIRE", 255, 255, 255, 1, true), matte("BASALT", 16, 12, 12)};
    {
        // A ring of black standing stones about the turning axis, just inside the eye's radius
        // (250): as the ring turns, a stone sweeps past 15 to 40 units in front of the eye every
        // three seconds, near enough that the white fog cannot pale it, and the title, which lies
        // over the middle, reads against its black.
        ContentMesh& stones = addMesh(s, "stones", "BASALT");
        for (int k = 0; k < 10; ++k) {
            float a = 2 * pi * (float(k) + 0.5f) / 10;
            size_t first = stones.positions.size();
            float h = 260 + 90 * float(k % 3);
            addBevelledBox(stones, {-30, -260, -8}, {30, -260 + h, 8}, 6);
            rotateVerticesY(stones, first, -a + pi / 2);
            translateVertices(stones, first, {222 * std::cos(a), 0, 222 * std::sin(a)});
        }
    }
    {
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        // a tall faceted crystal: a lathe of few sides
        Profile p{{0, 80, 105, 80, 0}, {-150, -70, 60, 190, 260}};
        addLathe(core, {0, 0, 0}, p, 7, Facing::outside, false);
    }
    {
        ContentMesh& orbit = addMesh(s, "orbit", "GREEN FLAT");
        for (int k = 0; k < 2; ++k) {
            // thin glass rings, tilted, each turned a little further
            size_t first = orbit.positions.size();
            addTorus(orbit, {0, 0, 0}, 165 + 18.0f * float(k), 2.5f, 40, 3, 1, false);
            rotateVerticesX(orbit, first, 0.35f + 0.3f * float(k));
            translateVertices(orbit, first, {0, 50, 0});
        }
    }
    {
        ContentMesh& unused = addMesh(s, "unused", "WHITE WIRE");
        addLine(unused, {0, 0, 0}, {0, 1, 0});
    }
    const float ground = -230;
    for (int i = 0; i < 20; ++i) {
        int pair = i / 2;
        float side = i % 2 ? 1.0f : -1.0f;
        float z = 110 - 125.0f * float(pair);
        float x = side * (250 + 14.0f * float(pair));
        float height = 300 + 45.0f * float((pair * 3) % 4);
        char name[16];
        std::snprintf(name, sizeof name, "pillar%02d", i);
        ContentMesh& m = addMesh(s, name, "GREEN FLAT");
        if (i % 2 == 0) {
            addBevelledBox(m, {x - 30, ground, z - 30}, {x + 30, ground + height, z + 30}, 11);
            addPolyhedron(m, {x, ground + height + 46, z}, 30, 1);
        } else {
            // a slimmer column of stacked glass drums
            for (int k = 0; k < 3; ++k) {
                float y0 = ground + float(k) * (height + 60) / 3;
                addBox(m, {x - 20, y0, z - 20}, {x + 20, y0 + (height + 60) / 3 - 16, z + 20});
            }
        }
    }
    addLight(s, "key", 0, 160, 260, 255, 250, 235);
    addLight(s, "rim", -320, 40, 120, 255, 170, 110);
    addCamera(s, "camera", {0, 0, 250}, {0, 40, 0});
    return s;
}

// ---- stil.3ds: part 2 -------------------------------------------------------------------------
// Mesh 0 is rebuilt every frame as field x (the template's vertex relative to its centre), the
// field 0 to 3.825: a sphere whose vertices the plasma pushes in and out. Single pole vertices and a
// mapping folded at the seam keep the body closed whatever the field. Its centre is the origin so
// that the 1.2 shell, scaled about the origin, stays concentric. The camera stands still with the
// first light on it; depth testing is off, so only the near side (the front faces) shows.
ContentScene stilScene() {
    ContentScene s;
    s.entry = "stil.3ds";
    s.materials = {material("ORANGE FLAT", 255, 125, 0), matte("NIGHT", 60, 18, 12), matte("EMBER", 230, 200, 170)};
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    // A sphere pressed to a wide oval: the field stretches every vertex along its own ray, so the
    // lobes reach out sideways, above the credits, rather than down into them.
    addSphere(body, {0, 0, 0}, 34, 26, 36, true);
    scaleVertices(body, 0, {1.3f, 0.6f, 1.0f});
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 34, 26, 36, true);
    scaleVertices(shape, 0, {1.3f, 0.6f, 1.0f});
    {
        // A dark red disc behind the body, framed by the rust: the body hangs in front of a dark
        // sun (the body's blend adds a share of what lies behind it), and the credits below it
        // read on the dark. The disc switches depth testing back on
        // for what follows, so the body also hides its own far side.
        ContentMesh& wall = addMesh(s, "wall", "NIGHT");
        addLathe(wall, {0, 0, 0}, Profile{{0, 900}, {0, 0}}, 40, Facing::outside, false);
        rotateVerticesX(wall, 0, pi / 2);
        translateVertices(wall, 0, {0, 55, -520});
    }
    {
        // the rim of the opening, last: the pictures are tinted by its pale warm colour
        ContentMesh& rim = addMesh(s, "rim", "EMBER");
        addTorus(rim, {0, 55, -515}, 150, 3, 48, 3, 2, false);
    }
    // The body pass places its lights under the model-view matrix the shell pass left: that of the
    // last mesh drawn, the rim, whose centre (0, 55, -515) it adds. The part puts the first light at
    // the eye, which that offset moves behind the body: with depth testing off the inner sides of
    // far lobes show through, their normals away from the eye, and this light tints them red. The
    // second light is written as where it should shine from less the rim's centre: a key above the
    // camera, in front of the body. Two lights only: lights stay switched on after their part, and
    // later scenes with fewer lights would inherit a third and fourth.
    const Point rimCentre{0, 55, -515};
    addLight(s, "behind", 0, 30, 250, 255, 70, 40);
    addLight(s, "key", -60 - rimCentre.x, 90 - rimCentre.y, 250 - rimCentre.z, 255, 245, 235);
    // the body high in the frame, so the credits in the middle lie over the black wall below it
    addCamera(s, "camera", {0, -30, 250}, {0, -150, 0});
    return s;
}

// ---- rum.3ds: part 3 ---------------------------------------------------------------------------
// Everything is drawn as lines: "GREEN FLAT" adds grey, "WHITE WIRE" darkens. The eye stands in a
// long vaulted hall and sways 50 sideways and 35 back and forth; the target lies far down the hall,
// so the arches slide against each other. The last mesh is white wire, so the strips are tinted
// its lighter grey.
std::vector<Point> pointedArch(float x0, float x1, float spring, float apex, float z, int steps) {
    // two circular arcs meeting at the apex
    std::vector<Point> points;
    float half = (x1 - x0) / 2, mid = (x0 + x1) / 2;
    float rise = apex - spring;
    // radius of the arcs through the springing point and the apex, centred on the springing line
    float r = (half * half + rise * rise) / (2 * half);
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        float x = x0 + t * half;  // left arc from the left springing point to the apex
        float dx = x - (x0 + r);
        float y = spring + std::sqrt(std::max(0.0f, r * r - dx * dx));
        points.push_back({x, y, z});
    }
    for (int i = steps - 1; i >= 0; --i) {
        Point p = points[size_t(i)];
        points.push_back({2 * mid - p.x, p.y, z});
    }
    return points;
}

ContentScene rumScene() {
    ContentScene s;
    s.entry = "rum.3ds";
    s.materials = {material("GREEN FLAT", 100, 100, 100, 1, true), material("WHITE WIRE", 155, 155, 155, 1, true),
                   matte("HALL STONE", 30, 18, 16)};
    const float halfWidth = 150, spring = 170, apex = 300, floorY = -60;
    const int bays = 16;
    const float bay = 90, zStart = 220;
    {
        // A black floor and a black far wall, just behind the lines: the grid of joints and the
        // arches read bright on black below, dark on the rust vault above.
        ContentMesh& stone = addMesh(s, "stone", "HALL STONE");
        float z1 = zStart - bay * bays;
        addFacingQuad(stone, {-halfWidth - 90, floorY - 2, zStart + 200}, {halfWidth + 90, floorY - 2, zStart + 200},
                      {halfWidth + 90, floorY - 2, z1}, {-halfWidth - 90, floorY - 2, z1}, {0, 1, 0});
        addFacingQuad(stone, {-halfWidth, floorY, z1 - 4}, {halfWidth, floorY, z1 - 4}, {halfWidth, spring + 40, z1 - 4},
                      {-halfWidth, spring + 40, z1 - 4}, {0, 0, 1});
    }
    {
        // floor: a grid of stone joints, bright lines
        ContentMesh& floor = addMesh(s, "floor", "GREEN FLAT");
        float z1 = zStart - bay * bays;
        for (int i = 0; i <= 12; ++i) {
            float x = -halfWidth + 2 * halfWidth * float(i) / 12;
            addLine(floor, {x, floorY, zStart}, {x, floorY, z1});
        }
        for (int j = 0; j <= bays * 2; ++j) {
            float z = zStart - bay * 0.5f * float(j);
            addLine(floor, {-halfWidth, floorY, z}, {halfWidth, floorY, z});
        }
    }
    {
        // arches across the nave, one per bay, doubled for depth
        ContentMesh& arches = addMesh(s, "arches", "GREEN FLAT");
        for (int b = 0; b <= bays; ++b) {
            float z = zStart - bay * float(b);
            addPolyline(arches, pointedArch(-halfWidth, halfWidth, spring, apex, z, 10), false);
            addPolyline(arches, pointedArch(-halfWidth + 14, halfWidth - 14, spring, apex - 18, z, 10), false);
        }
        // ridge and the two springing lines along the hall
        float z1 = zStart - bay * bays;
        addLine(arches, {0, apex, zStart}, {0, apex, z1});
        addLine(arches, {-halfWidth, spring, zStart}, {-halfWidth, spring, z1});
        addLine(arches, {halfWidth, spring, zStart}, {halfWidth, spring, z1});
    }
    {
        // diagonal vault ribs: dark lines crossing each bay
        ContentMesh& ribs = addMesh(s, "ribs", "WHITE WIRE");
        for (int b = 0; b < bays; ++b) {
            float z0 = zStart - bay * float(b), z1 = z0 - bay;
            for (int side = -1; side <= 1; side += 2) {
                std::vector<Point> rib;
                for (int i = 0; i <= 12; ++i) {
                    float t = float(i) / 12;
                    float x = side * halfWidth * (1 - 2 * t);
                    float z = z0 + (z1 - z0) * t;
                    float y = spring + (apex - spring) * std::sin(pi * t);
                    rib.push_back({x, y, z});
                }
                addPolyline(ribs, rib, false);
            }
        }
    }
    {
        // clustered columns at every bay on both sides
        ContentMesh& columns = addMesh(s, "columns", "WHITE WIRE");
        for (int b = 0; b <= bays; ++b) {
            float z = zStart - bay * float(b);
            for (int side = -1; side <= 1; side += 2) {
                float x = side * halfWidth;
                for (int k = 0; k < 3; ++k) {
                    float dx = (float(k) - 1) * 7;
                    addLine(columns, {x + dx, floorY, z}, {x + dx, spring, z});
                }
                addPolyline(columns, circle({x, floorY + 12, z}, 16, 8), true);
                addPolyline(columns, circle({x, spring - 6, z}, 18, 8), true);
            }
        }
    }
    {
        // the aisles behind the columns: lower arcades, darker
        ContentMesh& aisles = addMesh(s, "aisles", "WHITE WIRE");
        for (int side = -1; side <= 1; side += 2) {
            for (int b = 0; b < bays; ++b) {
                float z0 = zStart - bay * float(b), z1 = z0 - bay;
                std::vector<Point> arc;
                for (int i = 0; i <= 10; ++i) {
                    float t = float(i) / 10;
                    arc.push_back({side * (halfWidth + 70), floorY + 140 + 40 * std::sin(pi * t), z0 + (z1 - z0) * t});
                }
                addPolyline(aisles, arc, false);
                addLine(aisles, {side * (halfWidth + 70), floorY, z0}, {side * (halfWidth + 70), floorY + 140, z0});
            }
        }
    }
    addLight(s, "eye", 0, 60, 0, 255, 255, 255);
    addLight(s, "side", 0, 200, 100, 255, 200, 150);
    addCamera(s, "camera", {0, 40, 0}, {0, 90, -600});
    return s;
}

// ---- rum2.3ds: parts 4 and 12 -------------------------------------------------------------------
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
        // the ground around the mouth, out to where the sky begins
        ContentMesh& ground = addMesh(s, "ground", "SHAFT STONE");
        Profile p{{3.2f, 1.0f}, {rim, rim}};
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

// ---- 2d.3ds: part 5 ----------------------------------------------------------------------------
// Meshes 0 to 4 turn about the z axis through the origin at different speeds and directions: a
// coaxial machine of gears and wheels stacked along z. The eye slides from x 1220 to 724 at a fixed
// height and depth, so the machine is big and seen obliquely, turning towards the viewer. The first
// light rides on the eye, far to the right of the eye-space origin and behind the viewer.
std::vector<float> gearOutline(float inner, float outer, int teeth) {
    std::vector<float> xz;
    for (int i = 0; i < teeth; ++i) {
        for (int k = 0; k < 4; ++k) {
            float a = 2 * pi * (float(i) + float(k) * 0.25f) / float(teeth);
            float r = (k == 1 || k == 2) ? outer : inner;
            xz.push_back(r * std::cos(a));
            xz.push_back(r * std::sin(a));
        }
    }
    return xz;
}

// A flat ring in the xy plane (thickness along z): built as a prism along y, then turned.
void addGear(ContentMesh& mesh, float z, float inner, float outer, int teeth, float thickness, float hole) {
    size_t first = mesh.positions.size();
    std::vector<float> outline = gearOutline(inner, outer, teeth);
    // the rim as separate quads between the toothed outline and the hole circle
    int n = int(outline.size() / 2);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Point p{outline[size_t(2 * i)], 0, outline[size_t(2 * i + 1)]};
        Point q{outline[size_t(2 * j)], 0, outline[size_t(2 * j + 1)]};
        float ap = std::atan2(p.z, p.x), aq = std::atan2(q.z, q.x);
        Point hp{hole * std::cos(ap), 0, hole * std::sin(ap)}, hq{hole * std::cos(aq), 0, hole * std::sin(aq)};
        // only the face towards +z: the eye never goes behind the machine
        for (int face = 1; face < 2; ++face) {
            float y = face ? thickness / 2 : -thickness / 2;
            Point out{0, face ? 1.0f : -1.0f, 0};
            uint16_t a = addVertex(mesh, hp + Point{0, y, 0}), b = addVertex(mesh, p + Point{0, y, 0}),
                     c = addVertex(mesh, q + Point{0, y, 0}), d = addVertex(mesh, hq + Point{0, y, 0});
            Point nrm = cross(mesh.positions[c] - mesh.positions[a], mesh.positions[d] - mesh.positions[b]);
            if (dot(nrm, out) < 0) addSolidQuad(mesh, a, d, c, b);
            else addSolidQuad(mesh, a, b, c, d);
        }
        // outer wall
        Point edge = q - p;
        Point out = Point{edge.z, 0, -edge.x};
        if (dot(out, p) < 0) out = out * -1.0f;
        uint16_t a = addVertex(mesh, p + Point{0, -thickness / 2, 0}), b = addVertex(mesh, q + Point{0, -thickness / 2, 0}),
                 c = addVertex(mesh, q + Point{0, thickness / 2, 0}), d = addVertex(mesh, p + Point{0, thickness / 2, 0});
        Point nrm = cross(mesh.positions[c] - mesh.positions[a], mesh.positions[d] - mesh.positions[b]);
        if (dot(nrm, out) < 0) addSolidQuad(mesh, a, d, c, b);
        else addSolidQuad(mesh, a, b, c, d);
    }
    // the prism's +y face becomes the +z face
    rotateVerticesX(mesh, first, pi / 2);
    translateVertices(mesh, first, {0, 0, z});
}

void addSpokes(ContentMesh& mesh, float z, float hub, float rim, int spokes, float width, float thickness) {
    for (int i = 0; i < spokes; ++i) {
        size_t first = mesh.positions.size();
        addBox(mesh, {hub, -width / 2, z - thickness / 2}, {rim, width / 2, z + thickness / 2});
        rotateVerticesZ(mesh, first, 2 * pi * float(i) / float(spokes));
    }
}

ContentScene machineScene() {
    ContentScene s;
    s.entry = "2d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), material("GREEN FLAT", 55, 155, 105),
                   material("ORANGE FLAT", 205, 125, 5), matte("NIGHT", 14, 10, 10)};
    {
        ContentMesh& m = addMesh(s, "big gear", "ORANGE FLAT");
        addGear(m, -120, 620, 680, 30, 50, 540);
        addSpokes(m, -120, 120, 545, 6, 50, 36);
    }
    {
        ContentMesh& m = addMesh(s, "wheel", "GREEN FLAT");
        addGear(m, 0, 440, 470, 36, 40, 400);
        addSpokes(m, 0, 90, 405, 9, 24, 30);
    }
    {
        // drawn as lines in both passes (lit, then plain), so lines are all it needs
        ContentMesh& m = addMesh(s, "ring", "BLUE FLAT");
        for (int k = 0; k < 3; ++k) addPolyline(m, circle({0, 0, 90 + 30.0f * float(k)}, 560 - 20.0f * float(k), 96, 2), true);
        for (int i = 0; i < 48; ++i) {
            float a = 2 * pi * float(i) / 48;
            addLine(m, {520 * std::cos(a), 520 * std::sin(a), 90}, {560 * std::cos(a), 560 * std::sin(a), 150});
        }
    }
    {
        ContentMesh& m = addMesh(s, "small gear", "ORANGE FLAT");
        addGear(m, 110, 280, 330, 20, 44, 200);
        addSpokes(m, 110, 70, 205, 4, 40, 30);
    }
    {
        ContentMesh& m = addMesh(s, "hub", "GREEN FLAT");
        addGear(m, 210, 130, 160, 12, 60, 60);
        size_t first = m.positions.size();
        Profile p{{0, 60, 60, 0}, {-260, -260, 260, 260}};
        addLathe(m, {0, 0, 0}, p, 10, Facing::outside, false);
        rotateVerticesX(m, first, pi / 2);
    }
    {
        // a still frame behind the machine: not turned, scaled by both passes
        ContentMesh& m = addMesh(s, "frame", "BLUE FLAT");
        for (int k = 0; k < 2; ++k) {
            float r = 760 + 40.0f * float(k);
            std::vector<Point> ring = circle({0, 0, -220}, r, 64, 2);
            addPolyline(m, ring, true);
        }
        for (int i = 0; i < 16; ++i) {
            float a = 2 * pi * float(i) / 16;
            addLine(m, {760 * std::cos(a), 760 * std::sin(a), -220}, {860 * std::cos(a), 860 * std::sin(a), -220});
        }
    }
    {
        // A black disc behind the machine (not turned, scaled by both passes): the wheels read on
        // black, and the rust is left as a rim around it.
        ContentMesh& m = addMesh(s, "disc", "NIGHT");
        Profile p{{0, 900}, {-280, -280}};
        addLathe(m, {0, 0, 0}, p, 48, Facing::outside, false);
        rotateVerticesX(m, 0, pi / 2);
    }
    // the still frame last: the picture takes its grey-blue
    std::swap(s.meshes[5], s.meshes[6]);
    // built at a comfortable size, then shrunk so that the whole machine and its disc stay inside
    // the frame as the eye closes in (the last frames are the largest), over the picture's upper
    // right and clear of its word; the parts turn and scale about the origin, so the machine stays
    // on the z axis and the target, not the machine, sets where it stands in the frame
    for (ContentMesh& m : s.meshes) scaleVertices(m, 0, {0.9f, 0.9f, 0.9f});
    addLight(s, "eye", 1220, 200, 700, 255, 245, 235);
    addLight(s, "side", 1220, -300, 400, 255, 170, 100);
    addCamera(s, "camera", {1220, 150, 900}, {-90, -275, 0});
    return s;
}

// ---- 3d.3ds: part 6 ----------------------------------------------------------------------------
// The eye circles the y axis at radius 600 in warm fog (about 30 per cent of a colour survives 600
// units). The particle stream runs along z in the space of the last mesh drawn, 1.1 times, offset
// by that mesh's centre plus (-20, 60): the last mesh is the rail under the stream, centred at
// (20, -115, 0), so the stream runs along z at height -60 through a row of gates of radius 170,
// well below the eye (height 200) where the orbit crosses it.
ContentScene orbitScene() {
    ContentScene s;
    s.entry = "3d.3ds";
    s.materials = {material("GREEN FLAT", 55, 155, 105), material("ORANGE FLAT", 205, 125, 5),
                   matte("MONOLITH", 14, 10, 10)};
    {
        // black monoliths on a ring inside the orbit: the eye passes each at 120 to 200 units,
        // near enough that the rust fog leaves it black, and they stand off the fogged gates
        ContentMesh& stones = addMesh(s, "monoliths", "MONOLITH");
        for (int k = 0; k < 9; ++k) {
            float a = 2 * pi * float(k) / 9 + 0.3f;
            size_t first = stones.positions.size();
            addBevelledBox(stones, {-40, -420, -14}, {40, 260 + 60 * float(k % 2), 14}, 8);
            rotateVerticesY(stones, first, -a + pi / 2);
            translateVertices(stones, first, {440 * std::cos(a), 0, 440 * std::sin(a)});
        }
    }
    {
        ContentMesh& gates = addMesh(s, "gates", "ORANGE FLAT");
        for (int k = 0; k < 7; ++k) {
            float z = -450 + 150.0f * float(k);
            addTorus(gates, {0, 0, z}, 170, 16, 20, 4, 2, false);
        }
    }
    {
        ContentMesh& core = addMesh(s, "core", "GREEN FLAT");
        addPolyhedron(core, {0, 0, 0}, 70, 2);
        addPolyhedron(core, {0, 0, -300}, 40, 1);
        addPolyhedron(core, {0, 0, 300}, 40, 1);
    }
    {
        // the rail: its centre decides where the particle stream runs
        ContentMesh& rail = addMesh(s, "rail", "ORANGE FLAT");
        addBox(rail, {-10, -190, -700}, {50, -178, 700});
        for (int k = 0; k < 8; ++k) {
            float z = -630 + 180.0f * float(k);
            addBox(rail, {-10, -230, z - 8}, {50, -190, z + 8});
        }
        // the mean of the vertices must be (20, -115, 0): shift the whole rail
        Point c = meshCentre(rail);
        translateVertices(rail, 0, Point{20, -115, 0} - c);
    }
    addLight(s, "eye", 0, 200, 600, 255, 255, 255);
    addCamera(s, "camera", {0, 200, 600}, {0, -40, 0});
    return s;
}

// ---- 4d.3ds: part 7 ----------------------------------------------------------------------------
// Every mesh tumbles about the origin, each half a degree ahead of the one before; mesh i is pushed
// out by (30, 30, 30) while the level sum lies in its band of 35. Six nested rings of an armillary
// sphere, innermost first, so the quiet bands move the small rings and loud music the big ones. The
// camera swings at 200 to 360 from the origin.
ContentScene armillaryScene() {
    ContentScene s;
    s.entry = "4d.3ds";
    s.materials = {material("RED FLAT", 155, 55, 15), material("BLUE FLAT", 15, 55, 155),
                   material("GREEN FLAT", 55, 155, 105), material("ORANGE FLAT", 205, 125, 5),
                   matte("SHELL", 34, 20, 18)};
    const char* materials[6] = {"RED FLAT", "BLUE FLAT", "ORANGE FLAT", "RED FLAT", "BLUE FLAT", "GREEN FLAT"};
    for (int i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "band%d", i);
        ContentMesh& m = addMesh(s, name, i == 0 ? "SHELL" : materials[i]);
        float r = 42 + 27.0f * float(i);
        if (i == 0) {
            // The quietest band carries the room: a black faceted shell around everything, seen
            // from inside (the camera swings 200 to 360 from the middle), and a black core. Pushed
            // out by the quiet band, the whole room shifts a little.
            addPolyhedron(m, {0, 0, 0}, 38, 2);
            addLathe(m, {0, 0, 0}, Profile{{0, 700, 700, 0}, {-700, -350, 350, 700}}, 12, Facing::inside, false);
        } else {
            addTorus(m, {0, 0, 0}, r, 6 + 0.8f * float(i), 24, 4, 1, false);
            // a second, crossing ring on the outer bands
            if (i >= 3) {
                size_t first = m.positions.size();
                addTorus(m, {0, 0, 0}, r - 8, 3.5f, 20, 4, 1, false);
                rotateVerticesZ(m, first, pi / 2);
            }
        }
        // each band leans its own way
        rotateVerticesX(m, 0, 0.45f * float(i));
        rotateVerticesZ(m, 0, 0.3f * float(i));
    }
    // the rings are added to the frame: moderate lights keep two overlapping rings from white
    addLight(s, "key", 60, 120, 200, 150, 145, 140);
    addLight(s, "rim", -200, -60, 40, 170, 110, 75);
    addCamera(s, "camera", {0, 200, 300}, {0, 0, 0});
    return s;
}

// Keys along a closed path sampled every `spacing` frames, the last key equal to the first, so the
// looped flight has no jump where it wraps.
void addLoopKeys(std::vector<ContentKey>& keys, int frames, int spacing, const std::function<Point(float)>& path) {
    for (int f = 0; f <= frames; f += spacing) {
        float t = float(f) / float(frames);
        Point p = path(t);
        keys.push_back({f, {std::round(p.x), std::round(p.y), std::round(p.z)}});
    }
    if (keys.back().frame != frames) keys.push_back({frames, keys.front().value});
    keys.back().value = keys.front().value;
}

// ---- 5d.3ds: part 8 ----------------------------------------------------------------------------
// The camera flies a key-framed loop through a city, 40 key frames a second for part times 376 to
// 543: frames 1504 to 2172. With a range of 0 to 752 the flight starts at the loop's start and
// plays it almost once. Towers near the path are left out, so the flight runs down a canyon. Part 8
// never resets the model-view matrix, so its lights sit at their world positions offset by the
// centre of the last mesh; the last mesh is centred on the origin.
ContentScene cityScene() {
    ContentScene s;
    s.entry = "5d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135, 1, true), material("GREEN FLAT", 215, 125, 35, 1, true),
                   material("ORANGE FLAT", 205, 125, 5), matte("ASPHALT", 22, 14, 13), matte("HAZE", 150, 80, 66),
                   matte("FAR HAZE", 178, 104, 86)};
    const int frames = 752;
    auto path = [](float t) {
        float a = 2 * pi * t;
        return Point{520 * std::sin(a), 70 + 40 * std::sin(2 * a + 0.5f), 420 * std::sin(2 * a) * 0.9f};
    };
    auto nearPath = [&](float x, float z, float margin) {
        for (int i = 0; i < 400; ++i) {
            Point p = path(float(i) / 400);
            float dx = p.x - x, dz = p.z - z;
            if (dx * dx + dz * dz < margin * margin) return true;
        }
        return false;
    };
    Random random{5};
    {
        ContentMesh& towers = addMesh(s, "towers", "ORANGE FLAT");
        // roof rims, floor bands and masts as lines: the filled towers alone read as blocks; built
        // aside and added after the towers, since adding a mesh moves the ones before it
        ContentMesh roofs;
        roofs.name = "roofs";
        roofs.material = "GREEN FLAT";
        for (int i = -7; i <= 7; ++i) {
            for (int j = -6; j <= 6; ++j) {
                float x = 105.0f * float(i), z = 105.0f * float(j);
                float w = random.range(22, 34), d = random.range(22, 34);
                float h = random.range(80, 300) * (1.4f - 0.8f * (std::fabs(float(i)) + std::fabs(float(j))) / 15);
                if (nearPath(x, z, 42 + std::max(w, d))) continue;
                // no floor: nobody looks at a tower from below
                addPrism(towers, {x - w, z - d, x + w, z - d, x + w, z + d, x - w, z + d}, 0, h, Facing::outside, false);
                auto band = [&](float y, float inset) {
                    addPolyline(roofs, {{x - w - inset, y, z - d - inset}, {x + w + inset, y, z - d - inset},
                                        {x + w + inset, y, z + d + inset}, {x - w - inset, y, z + d + inset}}, true);
                };
                band(h + 6, -5);
                for (float y = 40; y < h - 20; y += 40) band(y, 1);
                if (h > 180) addLine(roofs, {x, h, z}, {x, h + 60, z});
            }
        }
        s.meshes.push_back(std::move(roofs));
    }
    {
        ContentMesh& streets = addMesh(s, "streets", "BLUE FLAT");
        addGrid(streets, -787, -682, 787, 682, 16, 14, 0);
    }
    {
        // Black ground under the streets, out to the horizon: the street lines read on it and
        // the towers stand on something.
        ContentMesh& ground = addMesh(s, "ground", "ASPHALT");
        addFacingQuad(ground, {-3200, -2, -3200}, {3200, -2, -3200}, {3200, -2, 3200}, {-3200, -2, 3200}, {0, 1, 0});
    }
    {
        // Two rings of distant towers, paler with distance, as haze would make them (the part
        // draws without fog): the city's edge and the horizon beyond it.
        Random far{17};
        ContentMesh& nearRing = addMesh(s, "outskirts", "HAZE");
        ContentMesh& farRing = addMesh(s, "skyline", "FAR HAZE");
        for (int ring = 0; ring < 2; ++ring) {
            ContentMesh& m = ring ? farRing : nearRing;
            float radius = ring ? 2700.0f : 1500.0f;
            int count = ring ? 30 : 24;
            for (int k = 0; k < count; ++k) {
                float a = 2 * pi * (float(k) + far.next() * 0.6f) / float(count);
                float w = far.range(40, 90) * (ring ? 2.2f : 1.0f), h = far.range(120, 420) * (ring ? 1.8f : 1.0f);
                float x = radius * std::cos(a), z = radius * 0.85f * std::sin(a);
                addPrism(m, {x - w, z - w, x + w, z - w, x + w, z + w, x - w, z + w}, 0, h, Facing::outside, false);
            }
        }
    }
    {
        // the flight's own line, a bright wire ribbon under the path
        ContentMesh& trail = addMesh(s, "trail", "GREEN FLAT");
        std::vector<Point> left, right;
        for (int i = 0; i < 96; ++i) {
            float t = float(i) / 96;
            Point p = path(t), q = path(t + 0.002f);
            Point dir = normalised(q - p);
            Point side = normalised(cross(dir, {0, 1, 0})) * 24.0f;
            left.push_back({p.x + side.x, 2, p.z + side.z});
            right.push_back({p.x - side.x, 2, p.z - side.z});
        }
        addPolyline(trail, left, true);
        addPolyline(trail, right, true);
        for (size_t i = 0; i < left.size(); i += 4) addLine(trail, left[i], right[i]);
        // centred on the origin, so the lights are not moved (see above)
        Point c = meshCentre(trail);
        translateVertices(trail, 0, Point{0, 0, 0} - Point{c.x, 0, c.z});
    }
    addLight(s, "sun", 300, 900, 600, 255, 240, 220);
    addLight(s, "low", -700, 200, -400, 255, 160, 90);
    ContentCamera& camera = addCamera(s, "camera", path(0), path(0.04f));
    addLoopKeys(camera.eyeKeys, frames, 16, path);
    addLoopKeys(camera.targetKeys, frames, 16, [&](float t) {
        Point p = path(t + 0.05f);
        return Point{p.x, p.y - 30, p.z};
    });
    camera.eye = camera.eyeKeys.front().value;
    camera.target = camera.targetKeys.front().value;
    s.frameStart = 0;
    s.frameEnd = frames;
    return s;
}

// ---- 6d.3ds: part 9 ----------------------------------------------------------------------------
// Mesh 3 is the plasma body, field 0 to 1.275 times the template mesh 4 (a bigger sphere than part
// 2's, for the smaller factor). The eye roams 120, 90 and 50 about the origin with the first light
// on it. Mesh 0, drawn only filled, is the backdrop; meshes 1, 2 and 5 are outlined too. Scaling
// about the origin, next to the eye, keeps the outlines on their bodies.
//
// The word lies low in the frame, so the picture is split at a horizon: the camera looks 130 below
// the body, which therefore rides about 70 pixels above the centre whichever way the eye roams, its
// spikes short of the word; the sunburst rises only above the body's horizon, like a sun coming up,
// and the ring lies flat as a halo above the body's middle (its near side, close to the eye, would
// otherwise sweep down over the word), so below the horizon the word has the black disc to itself.
ContentScene plasmaScene() {
    ContentScene s;
    s.entry = "6d.3ds";
    s.materials = {material("ORANGE FLAT", 205, 125, 5), material("GREEN FLAT", 45, 135, 95),
                   material("BLACK WIRE", 45, 135, 95), matte("VOID", 12, 9, 9)};
    const Point centre{0, 0, -300};
    {
        // a half sunburst of slats behind the body, facing the viewer, above its horizon
        ContentMesh& backdrop = addMesh(s, "backdrop", "GREEN FLAT");
        const int slats = 20;
        for (int k = 1; k < slats / 2; ++k) {
            float a0 = 2 * pi * (float(k) - 0.3f) / float(slats), a1 = 2 * pi * (float(k) + 0.3f) / float(slats);
            float r0 = 330, r1 = 900;
            auto at = [&](float r, float a) { return Point{r * std::cos(a), r * std::sin(a), -760}; };
            addFacingQuad(backdrop, at(r0, a0), at(r1, a0), at(r1, a1), at(r0, a1), {0, 0, 1});
        }
    }
    {
        ContentMesh& ring = addMesh(s, "ring", "BLACK WIRE");
        addTorus(ring, centre + Point{0, 70, 0}, 190, 8, 40, 4, 1, false);
    }
    {
        // a black disc behind the sunburst, so the slats glow on black and the body stands clear
        ContentMesh& disc = addMesh(s, "void", "VOID");
        addLathe(disc, {0, 0, 0}, Profile{{0, 1400}, {0, 0}}, 40, Facing::outside, false);
        rotateVerticesX(disc, 0, pi / 2);
        translateVertices(disc, 0, {0, 0, -800});
    }
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    addSphere(body, centre, 125, 20, 28, true);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 125, 20, 28, true);
    {
        ContentMesh& beads = addMesh(s, "beads", "BLACK WIRE");
        for (int k = 0; k < 12; ++k) {
            float a = 2 * pi * float(k) / 12;
            addPolyhedron(beads, centre + Point{190 * std::cos(a), 70, 190 * std::sin(a)}, 14, 3);
        }
    }
    // the first pass places lights in eye space: this one lies beyond the body, for the sides of
    // its spikes that turn away from the eye
    addLight(s, "eye", 0, 0, 0, 255, 255, 255);
    addLight(s, "beyond", 100, 150, -700, 255, 110, 50);
    addLight(s, "fill", -200, 200, 100, 200, 150, 110);
    addCamera(s, "camera", {0, 0, 0}, centre + Point{0, -130, 0});
    return s;
}

// ---- 7d.3ds: part 10 ---------------------------------------------------------------------------
// The eye runs on an ellipse of 140 by 200 in fog of density 0.008, so only what lies within about
// 150 units is seen: a split stone at the centre whose halves (meshes 0 and 1) part by 20 each for
// the outline pass, shards floating just inside the eye's path, and standing slabs just outside it.
// The last mesh is white, so the picture keeps its colours.
ContentScene fogScene() {
    ContentScene s;
    s.entry = "7d.3ds";
    s.materials = {material("WHITE FLAT", 200, 200, 200), material("ORANGE FLAT", 115, 125, 135), matte("BASALT", 10, 8, 8)};
    {
        ContentMesh& lower = addMesh(s, "lower", "WHITE FLAT");
        Profile p{{0, 42, 60, 66}, {-80, -74, -30, 0}};
        addLathe(lower, {0, 0, 0}, p, 8, Facing::outside, false);
        Profile cap{{66, 0}, {0, 0}};
        addLathe(lower, {0, 0, 0}, cap, 8, Facing::outside, false);
    }
    {
        ContentMesh& upper = addMesh(s, "upper", "WHITE FLAT");
        Profile p{{66, 62, 44, 0}, {8, 60, 115, 140}};
        addLathe(upper, {0, 0, 0}, p, 8, Facing::outside, false);
        Profile cap{{0, 66}, {8, 8}};
        addLathe(upper, {0, 0, 0}, cap, 8, Facing::outside, false);
    }
    {
        ContentMesh& ground = addMesh(s, "ground", "ORANGE FLAT");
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
        // Black posts close either side of the eye's ellipse (140 by 200): each passes within
        // 20 to 45 units, where the dense fog cannot reach it, a dark beat against the pale stone.
        ContentMesh& posts = addMesh(s, "posts", "BASALT");
        for (int k = 0; k < 16; ++k) {
            float a = 2 * pi * (float(k) + 0.25f) / 16;
            float out = k % 2 ? 1.22f : 0.8f;
            size_t first = posts.positions.size();
            addBevelledBox(posts, {-9, -85, -9}, {9, 150 + 30 * float(k % 3), 9}, 3);
            translateVertices(posts, first, {140 * out * std::sin(a), 0, 200 * out * std::cos(a)});
        }
    }
    {
        ContentMesh& shards = addMesh(s, "shards", "WHITE FLAT");
        Random random{10};
        for (int k = 0; k < 18; ++k) {
            float a = 2 * pi * float(k) / 18;
            float r = random.range(112, 124);
            addPolyhedron(shards, {r * std::cos(a) * 1.05f, random.range(-20, 70), r * std::sin(a) * 1.3f},
                          random.range(5, 9), k % 2);
        }
    }
    addLight(s, "key", 40, 120, 120, 255, 245, 230);
    addLight(s, "low", -120, -60, 40, 255, 150, 90);
    addCamera(s, "camera", {0, 30, 200}, {0, 20, 0});
    return s;
}

// ---- 8d.3ds: part 11 ---------------------------------------------------------------------------
// A key-framed flight through a closed tunnel at 50 key frames a second, part times 764 to 1024:
// frames 3820 to 5120, one full loop of 1300. "BLUE FLAT" is drawn filled and then as wire over
// itself; the light rings keep their file material (bright wire) and, drawn last, leave the
// picture nearly untinted. The lights are eye-space headlights.
ContentScene tunnelScene() {
    ContentScene s;
    s.entry = "8d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), matte("DEEP TILE", 44, 16, 14),
                   material("LIGHT RING", 255, 190, 120, 1, true)};
    const int frames = 1300;
    auto path = [](float t) {
        float a = 2 * pi * t;
        // a figure of eight whose two passes through the middle are 240 apart in height, so the
        // tunnel never cuts through itself
        return Point{700 * std::sin(a), 120 * std::cos(a) + 30 * std::sin(3 * a), 450 * std::sin(2 * a)};
    };
    std::vector<Point> centreline;
    for (int i = 0; i < 72; ++i) centreline.push_back(path(float(i) / 72));
    {
        // Two materials: the part restyles one, the other keeps its dark file colour, so the walls
        // read as light and dark panels running past. The pattern changes every twelve rings, in
        // sections of tiles, of stripes along the flight and of bands across it: the flight
        // passes from one to the next every four seconds.
        auto light = [](size_t i, int k) {
            switch ((i / 12) % 3) {
                case 0: return (int(i) + k) % 2 == 0;
                case 1: return k % 3 == 0;
                default: return i % 3 == 0;
            }
        };
        ContentMesh& tube = addMesh(s, "tunnel", "BLUE FLAT");
        addTube(tube, centreline, 70, 12, true, Facing::inside, light);
        ContentMesh& dark = addMesh(s, "tiles", "DEEP TILE");
        addTube(dark, centreline, 70, 12, true, Facing::inside, [&](size_t i, int k) { return !light(i, k); });
    }
    {
        ContentMesh& rings = addMesh(s, "rings", "LIGHT RING");
        for (int i = 0; i < 72; i += 3) {
            Point p = path(float(i) / 72), q = path(float(i) / 72 + 0.001f);
            Point t = normalised(q - p);
            Point a = normalised(cross(t, {0, 1, 0}));
            Point b = cross(a, t);
            std::vector<Point> ring;
            for (int k = 0; k < 16; ++k) {
                float angle = 2 * pi * float(k) / 16;
                ring.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * 60.0f);
            }
            addPolyline(rings, ring, true);
        }
    }
    addLight(s, "head", 0, 40, 80, 150, 146, 142);
    addLight(s, "warm", -60, -30, 20, 160, 90, 50);
    ContentCamera& camera = addCamera(s, "camera", path(0), path(0.02f));
    addLoopKeys(camera.eyeKeys, frames, 18, path);
    addLoopKeys(camera.targetKeys, frames, 18, [&](float t) { return path(t + 0.025f); });
    camera.eye = camera.eyeKeys.front().value;
    camera.target = camera.targetKeys.front().value;
    s.frameStart = 0;
    s.frameEnd = frames;
    return s;
}

// ---- 9d.3ds: part 13 ---------------------------------------------------------------------------
// The last orbit: the eye on the ellipse of part 10 while it rises and sinks by 300, in dense fog,
// looking at the origin. A tall tower on the y axis reaches from below the lowest to above the
// highest eye, so something lies within the fog's reach at every height. The tower is dark (a
// matte core and steps), because the word lies over the screen's centre, where the tower always
// stands. Materials are the file's: a dark core, dark spiral steps, bright wire rings; the rings,
// drawn last, tint the picture white.
//
// The ending: the eye's last descent (from 223.5 s to 226.2 s it sinks below 210 and reaches 300
// below) carries it under a canopy of bright rays at height -210, lit only on its underside, so it
// shows only from below and builds to the last picture: a sunburst overhead. The rays fill only the
// sector over the eye's last positions (the +x side): the same depth at 205 s, on the -x side,
// passes under open fog, and from that side the sector lies beyond the fog's reach. The canopy
// leaves a hole of radius 95 about the tower, so the word's band (the sight lines towards the
// axis) looks through it at the dark core and the fog, not at the rays.
ContentScene towerScene() {
    ContentScene s;
    s.entry = "9d.3ds";
    s.materials = {matte("CORE", 46, 26, 22), matte("STEPS", 26, 16, 14), matte("SUN", 255, 232, 176),
                   material("RINGS", 255, 240, 220, 1, true)};
    {
        ContentMesh& core = addMesh(s, "core", "CORE");
        Profile p;
        for (int j = 0; j <= 24; ++j) {
            float y = -420 + 35.0f * float(j);
            p.radius.push_back(j == 0 || j == 24 ? 0.0f : 52 + 10 * std::sin(float(j) * 1.1f));
            p.height.push_back(y);
        }
        addLathe(core, {0, 0, 0}, p, 14, Facing::outside, true);
    }
    {
        ContentMesh& steps = addMesh(s, "steps", "STEPS");
        for (int k = 0; k < 48; ++k) {
            float a = 0.52f * float(k);
            float y = -400 + 17.0f * float(k);
            size_t first = steps.positions.size();
            addBox(steps, {60, y, -16}, {124, y + 10, 16});
            rotateVerticesY(steps, first, a);
        }
    }
    {
        // rays from radius 130 to 270 over world angles -85 to +20 degrees (the final eye sits at
        // -14 to -48, radius 141 to 165), each a tapering quad with a fog-coloured gap beside it
        ContentMesh& sun = addMesh(s, "sun", "SUN");
        const float y = -210, inner = 130, outer = 270;
        for (int i = 0; i < 11; ++i) {
            float a = (-85.0f + 105.0f * (float(i) + 0.5f) / 11.0f) * pi / 180;
            float w0 = 0.03f, w1 = 0.06f;  // half-widths in radians at the inner and outer ends
            Point p0{inner * std::cos(a - w0), y, inner * std::sin(a - w0)};
            Point p1{outer * std::cos(a - w1), y, outer * std::sin(a - w1)};
            Point p2{outer * std::cos(a + w1), y, outer * std::sin(a + w1)};
            Point p3{inner * std::cos(a + w0), y, inner * std::sin(a + w0)};
            addFacingQuad(sun, p0, p1, p2, p3, {0, -1, 0});
        }
    }
    {
        ContentMesh& rings = addMesh(s, "rings", "RINGS");
        for (int k = 0; k < 17; ++k) {
            float y = -400 + 50.0f * float(k);
            addPolyline(rings, circle({0, y, 0}, 128, 40), true);
            for (int i = 0; i < 8; ++i) {
                float a = 2 * pi * float(i) / 8 + 0.2f * float(k);
                addLine(rings, {128 * std::cos(a), y, 128 * std::sin(a)}, {128 * std::cos(a), y + 50, 128 * std::sin(a)});
            }
        }
    }
    addLight(s, "head", 0, 80, 100, 255, 250, 240);
    addLight(s, "warm", 120, -40, -60, 255, 140, 70);
    addCamera(s, "camera", {0, 230, 200}, {0, 0, 0});
    return s;
}

}  // namespace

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

ContentScene buildScene(const std::string& entry) {
    struct Maker {
        const char* entry;
        ContentScene (*make)();
    };
    static const Maker makers[] = {{"test.3ds", testScene},    {"stil.3ds", stilScene},      {"rum.3ds", rumScene},
                                   {"rum2.3ds", rum2Scene},    {"2d.3ds", machineScene},     {"3d.3ds", orbitScene},
                                   {"4d.3ds", armillaryScene}, {"5d.3ds", cityScene},        {"6d.3ds", plasmaScene},
                                   {"7d.3ds", fogScene},       {"8d.3ds", tunnelScene},      {"9d.3ds", towerScene}};
    for (const Maker& maker : makers)
        if (entry == maker.entry) return maker.make();
    // only the library's own names are asked for
    assert(false && "no scene has that name");
    ContentScene empty;
    empty.entry = entry;
    return empty;
}

std::vector<ContentScene> buildScenes() {
    std::vector<ContentScene> scenes;
    for (const std::string& entry : libraryOrder())
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".3ds") == 0) scenes.push_back(buildScene(entry));
    return scenes;
}

}  // namespace content
