// ---- 2d.3ds: part 5 ----------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Meshes 0 to 4 turn about the z axis through the origin at different speeds and directions: a
// coaxial machine of gears and wheels stacked along z. The eye slides from x 1220 to 724 at a fixed
// height and depth, turning the machine a little towards the viewer. The first light rides on the
// eye, far to the right of the eye-space origin and behind the viewer.
static std::vector<float> gearOutline(float inner, float outer, int teeth) {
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
static void addGear(ContentMesh& mesh, float z, float inner, float outer, int teeth, float thickness, float hole) {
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

static void addSpokes(ContentMesh& mesh, float z, float hub, float rim, int spokes, float width, float thickness) {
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
        addGear(m, -120, 620, 680, 30, 50, 500);
        addSpokes(m, -120, 120, 505, 12, 60, 36);
    }
    {
        ContentMesh& m = addMesh(s, "wheel", "GREEN FLAT");
        addGear(m, 0, 440, 470, 36, 40, 380);
        addSpokes(m, 0, 90, 385, 12, 34, 30);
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
        addGear(m, 110, 280, 330, 20, 44, 180);
        addSpokes(m, 110, 70, 185, 8, 44, 30);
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
        // black, and a crescent of it shows round them on the right, the frame's dark.
        ContentMesh& m = addMesh(s, "disc", "NIGHT");
        Profile p{{0, 960}, {-280, -280}};
        addLathe(m, {0, 0, 0}, p, 48, Facing::outside, false);
        rotateVerticesX(m, 0, pi / 2);
    }
    // the still frame last: the picture takes its grey-blue
    std::swap(s.meshes[5], s.meshes[6]);
    // Built at a comfortable size and grown by half. The parts turn and scale about the origin,
    // so the machine stays on the z axis; the camera looks just past it, so the machine stays near
    // the line of sight and in the middle of the frame whatever x the eye has reached. The eye
    // stands back (z 1150), so the gears are seen nearly face on and whole, about 270 to 330 px
    // tall, and the picture's words keep to a column down the left edge.
    for (ContentMesh& m : s.meshes) scaleVertices(m, 0, {1.5f, 1.5f, 1.5f});
    addLight(s, "eye", 1220, 200, 1150, 255, 245, 235);
    addLight(s, "side", 1220, -300, 750, 255, 170, 100);
    // aimed between the gears and the disc behind them and a little to the left of the axis, so
    // that the gears stand right of the words and the disc runs off the right edge
    addCamera(s, "camera", {1220, 150, 1150}, {-200, 0, -150});
    return s;
}

}  // namespace content
