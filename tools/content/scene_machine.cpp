// ---- 2d.3ds: part 5 ----------------------------------------------------------------------------
#include <algorithm>
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Meshes 0 to 4 turn about the z axis through the origin at different speeds and directions, so
// everything on them is centred on that axis: the black disc behind the machine (mesh 0, whose
// turning does not show), then a planetary train: planets on a carrier, the carrier's arms, a ring
// gear round the planets and a sun gear in the middle. All of them lie in one plane across the
// axis, so the camera sees the wheels side by side rather than stacked into a cylinder, and the
// neighbours turn against each other.
//
// The eye slides from x 1220 to 724 at a fixed height and depth. It stands on the near side of
// the machine's plane and looks along +z, almost straight at it, so the wheels keep their round
// shapes and the machine sits right of the frame's middle, clear of the picture's words on the
// left. Both lights stand behind the viewer in eye space: the first rides on the eye, the second
// (lower) keeps its place and colour, since part 6 inherits it.

namespace {

// A toothed outline as radius against angle: root, a flank up to the tip, the tip, a flank down,
// a quarter of a pitch each.
struct Teeth {
    int count = 0;      // 0: a plain circle at `root`
    float root = 0, tip = 0;
    float phase = 0;    // radians
};

float radiusAt(const Teeth& t, float angle) {
    if (t.count == 0) return t.root;
    float pitch = 2 * pi / float(t.count);
    float u = (angle - t.phase) / pitch;
    u -= std::floor(u);
    float rise = u < 0.25f ? u / 0.25f : u < 0.5f ? 1.0f : u < 0.75f ? 1.0f - (u - 0.5f) / 0.25f : 0.0f;
    return t.root + (t.tip - t.root) * rise;
}

// The angles at which the outline bends, or `plain` even steps for a circle.
std::vector<float> breakAngles(const Teeth& t, int plain) {
    std::vector<float> angles;
    if (t.count == 0) {
        for (int i = 0; i < plain; ++i) angles.push_back(2 * pi * float(i) / float(plain));
        return angles;
    }
    for (int i = 0; i < t.count; ++i)
        for (int k = 0; k < 4; ++k) angles.push_back(t.phase + 2 * pi * (float(i) + 0.25f * float(k)) / float(t.count));
    for (float& a : angles) a = std::fmod(std::fmod(a, 2 * pi) + 2 * pi, 2 * pi);
    std::sort(angles.begin(), angles.end());
    return angles;
}

// A triangle lit on the side `outward` points to, with the logical edges a-b, b-c, c-a flagged.
void addFacingTriangle(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, Point outward, uint16_t edges) {
    Point n = cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    if (dot(n, outward) >= 0) {
        addSolidTriangle(mesh, a, b, c, edges);
        return;
    }
    // a-c-b: its edges a-c, c-b, b-a are the logical c-a, b-c, a-b
    uint16_t flipped =
        uint16_t((edges & edgeCA ? edgeAB : 0) | (edges & edgeBC ? edgeBC : 0) | (edges & edgeAB ? edgeCA : 0));
    addSolidTriangle(mesh, a, c, b, flipped);
}

// A flat wheel in the plane z = `z`, facing -z (towards the camera), between an inner and an outer
// outline about (cx, cy). Only the two outlines are edges, so the wire pass draws a wheel's
// silhouette rather than the triangles that fill it. The outer outline also gets a wall `depth`
// deep, which the camera, standing off the axis, sees on the wheels' inner sides.
//
// The face is a shallow cone, its inner outline `rise` nearer the eye than its outer one. The
// parts light these faces with highlights so tight that a face turned straight to the eye, with
// both lights behind the viewer, comes out white; tilted by 20 to 30 degrees it keeps its colour,
// and each facet round the wheel catches the light a little differently, like turned metal.
void addWheel(ContentMesh& mesh, float cx, float cy, float z, const Teeth& inner, const Teeth& outer, float depth,
              float rise, int holeSteps = 24) {
    const Point towardEye{0, 0, -1};
    auto at = [&](const Teeth& t, float a, float dz) {
        float r = radiusAt(t, a);
        return Point{cx + r * std::cos(a), cy + r * std::sin(a), z + dz};
    };
    std::vector<float> in = breakAngles(inner, holeSteps), out = breakAngles(outer, 48);
    size_t ni = in.size(), no = out.size();
    auto angleOf = [](const std::vector<float>& list, size_t k) {
        return list[k % list.size()] + 2 * pi * float(k / list.size());
    };
    if (inner.root <= 0) {
        uint16_t c = addVertex(mesh, {cx, cy, z - rise});
        for (size_t j = 0; j < no; ++j) {
            uint16_t p = addVertex(mesh, at(outer, out[j], 0)), q = addVertex(mesh, at(outer, out[(j + 1) % no], 0));
            addFacingTriangle(mesh, c, p, q, towardEye, edgeBC);
        }
    } else {
        // a strip between the outlines, always stepping along the one whose next bend comes first
        size_t i = 0, j = 0;
        uint16_t vi = addVertex(mesh, at(inner, in[0], -rise)), vo = addVertex(mesh, at(outer, out[0], 0));
        while (i < ni || j < no) {
            bool stepInner = j >= no || (i < ni && angleOf(in, i + 1) < angleOf(out, j + 1));
            if (stepInner) {
                uint16_t next = addVertex(mesh, at(inner, in[(i + 1) % ni], -rise));
                addFacingTriangle(mesh, vi, vo, next, towardEye, edgeCA);  // next-vi: the inner outline
                vi = next;
                ++i;
            } else {
                uint16_t next = addVertex(mesh, at(outer, out[(j + 1) % no], 0));
                addFacingTriangle(mesh, vi, vo, next, towardEye, edgeBC);  // vo-next: the outer outline
                vo = next;
                ++j;
            }
        }
    }
    if (depth <= 0) return;
    for (size_t j = 0; j < no; ++j) {
        Point p = at(outer, out[j], 0), q = at(outer, out[(j + 1) % no], 0);
        // the outline runs counter-clockwise, so the outside lies to the right of each step
        Point edge = q - p;
        Point away{edge.y, -edge.x, 0};
        uint16_t a = addVertex(mesh, p), b = addVertex(mesh, q), c = addVertex(mesh, q + Point{0, 0, depth}),
                 d = addVertex(mesh, p + Point{0, 0, depth});
        addFacingTriangle(mesh, a, b, c, away, 0);
        addFacingTriangle(mesh, a, c, d, away, 0);
    }
}

}  // namespace

ContentScene machineScene() {
    ContentScene s;
    s.entry = "2d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), material("GREEN FLAT", 55, 155, 105),
                   matte("BRASS", 112, 92, 28), matte("GILT", 120, 112, 62),
                   material("ORANGE FLAT", 205, 125, 5), matte("NIGHT", 14, 10, 10),
                   matte("BRONZE", 78, 58, 40), matte("POLISH", 168, 140, 78)};
    // The wheels' faces, at the plane nearest the eye; the disc stands just behind their walls.
    // The outline pass scales everything by 1.1 about the origin, which moves the wheels back by a
    // tenth of their depth, behind the disc: so the wheels show as their lit faces, and no second
    // outline doubles them or spills onto the rust.
    const float face = 2150, wall = 36, discZ = 2200;
    // The wheels are laid out at their old size and spread a little wider on the disc, close
    // under the bezel, so the machine keeps its share of the frame with the camera further back.
    const float wheelScale = 1.08f;
    // The wheels turn at speeds that do not roll, so their teeth cannot truly mesh. The planets'
    // faces are added to the frame, so teeth passing through each other at one depth would
    // flash; the brass sun and ring are drawn solid at a different depth from the planets' rims,
    // so their teeth overlap the planets' and read as engaged.
    {
        // A black disc behind the machine, whole in the frame at every x the eye reaches, so the
        // machine reads on black inside a round ground with rust all round it. It is the first
        // mesh, drawn before the wheels: they are added to what lies under them, and added to the
        // rust clear colour they came out blown to yellow and white. Being round, its turning
        // does not show. Its black margin outside the bezel carries, with the stand, the frame's
        // darks.
        ContentMesh& m = addMesh(s, "disc", "NIGHT");
        addLathe(m, {0, 0, 0}, Profile{{0, 1450}, {0, 0}}, 64, Facing::outside, false);
        rotateVerticesX(m, 0, -pi / 2);
        translateVertices(m, 0, {0, 0, discZ});
    }
    {
        // five planets between the sun and the ring gear, on a carrier turning one way while the
        // ring gear round them turns the other
        ContentMesh& m = addMesh(s, "wheel", "ORANGE FLAT");
        for (int k = 0; k < 5; ++k) {
            float a = 2 * pi * float(k) / 5 + pi / 10;
            addWheel(m, 530 * std::cos(a), 530 * std::sin(a), face, Teeth{0, 36, 0, 0}, Teeth{13, 252, 295, a}, wall,
                     130, 12);
        }
        scaleVertices(m, 0, {wheelScale, wheelScale, 1});
    }
    {
        // the planets' carrier, turning with them: drawn as lines in both passes, behind the
        // planets' faces, so it shows in the gaps between them as a track and the arms that
        // hold them
        ContentMesh& m = addMesh(s, "ring", "BLUE FLAT");
        addPolyline(m, circle({0, 0, face + 20}, 530, 120, 2), true);
        for (int k = 0; k < 5; ++k) {
            float a = 2 * pi * float(k) / 5 + pi / 10 + pi / 5;
            for (float side : {-1.0f, 1.0f}) {
                Point across = Point{-std::sin(a), std::cos(a), 0} * (18 * side);
                Point dir{std::cos(a), std::sin(a), 0};
                addLine(m, Point{0, 0, face + 20} + dir * 290 + across, Point{0, 0, face + 20} + dir * 770 + across);
            }
        }
        scaleVertices(m, 0, {wheelScale, wheelScale, 1});
    }
    {
        // the ring gear, broad: teeth inside reaching in among the planets' teeth and outside
        // towards the bezel. Its inner edge stands 85 nearer the eye than the planets' rims, so
        // where the teeth overlap the ring's hide the planets' cleanly instead of flickering
        // against them. It and the sun gear are in brass materials the part leaves as they are,
        // since the part's own green added to the black read as a hard clash with the orange
        // planets: the ring a warm brass, lit about 115 in luminance against the sun's 150 and
        // the planets' 170, so it reads as metal and still as its own band round the paler centre.
        // The planets' teeth reach 825 from the axis, past the ring's tips (760) and into its
        // roots (805): the ring's inner edge, nearer the eye, shows further out from the axis than
        // its size says, and with the planets' tips at 795 a black gap stood between every planet
        // and the ring.
        ContentMesh& m = addMesh(s, "big gear", "BRASS");
        addWheel(m, 0, 0, face, Teeth{42, 805, 760, 0}, Teeth{46, 1100, 1135, 0}, wall, 85);
        scaleVertices(m, 0, {wheelScale, wheelScale, 1});
    }
    {
        // the sun gear on the axis, the fastest, its teeth reaching among the planets'; set 25
        // nearer the eye than the planets' rims so that the overlap never fights for depth. In a
        // pale, greyed gold, far lighter than the ring, so the mechanism's centre reads as its own
        // body instead of one gold mass with the ring; lit, it comes out under the planets'
        // luminance, so they stay the brightest things on the disc.
        ContentMesh& m = addMesh(s, "hub", "GILT");
        addWheel(m, 0, 0, face - 25, Teeth{0, 40, 0, 0}, Teeth{14, 252, 292, 0}, wall, 110);
        scaleVertices(m, 0, {wheelScale, wheelScale, 1});
    }
    {
        // A dark stand under the disc, still: a broad low foot whose top lies behind the disc's
        // lowest edge, so the machine stands on something instead of floating over rust. It ends
        // just above the sheet's lower registration corners (screen row 384 against their 389),
        // so the drawing's frame holds the whole machine. Its dark, with the disc's between the
        // wheels, carries the frame's shadows. It lies just behind the disc, so the disc's round
        // edge shows in front of it; faced towards the eye from both sides, so the off-axis light
        // cannot leave it unlit.
        ContentMesh& m = addMesh(s, "stand", "NIGHT");
        const float z = discZ + 10;
        auto quad = [&](float top, float topHalf, float bottom, float bottomHalf) {
            uint16_t a = addVertex(m, {-topHalf, top, z}), b = addVertex(m, {topHalf, top, z}),
                     c = addVertex(m, {bottomHalf, bottom, z}), d = addVertex(m, {-bottomHalf, bottom, z});
            addFacingTriangle(m, a, b, c, {0, 0, -1}, edgeAB | edgeBC);
            addFacingTriangle(m, a, c, d, {0, 0, -1}, edgeBC | edgeCA);
        };
        quad(-1380, 1170, -1780, 1230);
    }
    {
        // The stand's lit edge: a bronze band along the top of the foot, so the stand reads as a
        // shaped casting in the light rather than a black cut-out, while its face keeps the
        // frame's darks. Between the disc and the stand, so the disc's edge still passes in front
        // of it.
        ContentMesh& m = addMesh(s, "stand edge", "BRONZE");
        const float z = discZ + 5;
        auto band = [&](Point a, Point b, Point c, Point d) {
            uint16_t i = addVertex(m, {a.x, a.y, z}), j = addVertex(m, {b.x, b.y, z}), k = addVertex(m, {c.x, c.y, z}),
                     l = addVertex(m, {d.x, d.y, z});
            addFacingTriangle(m, i, j, k, {0, 0, -1}, edgeAB | edgeBC);
            addFacingTriangle(m, i, k, l, {0, 0, -1}, edgeBC | edgeCA);
        };
        const float edge = 35;
        band({-1170, -1380, 0}, {1170, -1380, 0}, {1172, -1380 - edge, 0}, {-1172, -1380 - edge, 0});
    }
    {
        // A polished lip on the ring gear's face, just inside its outer teeth: a narrow pale band
        // that catches the light, so the ring reads as bright metal rather than a flat brass
        // tone. It lies a little nearer the eye than the ring's face there, so the two never
        // fight for depth; being round, it need not turn with the ring.
        ContentMesh& m = addMesh(s, "big gear lip", "POLISH");
        addWheel(m, 0, 0, face - 40, Teeth{0, 1058, 0, 0}, Teeth{0, 1078, 0, 0}, 0, 4, 96);
        scaleVertices(m, 0, {wheelScale, wheelScale, 1});
    }
    {
        // a still graduated bezel on the disc, round the machine; drawn last, so the picture takes
        // its grey-blue
        ContentMesh& m = addMesh(s, "frame", "BLUE FLAT");
        addPolyline(m, circle({0, 0, discZ - 5}, 1290, 120, 2), true);
        for (int i = 0; i < 60; ++i) {
            float a = 2 * pi * float(i) / 60;
            float from = i % 5 == 0 ? 1250 : 1268;
            Point dir{std::cos(a), std::sin(a), 0};
            addLine(m, dir * from + Point{0, 0, discZ - 5}, dir * 1290 + Point{0, 0, discZ - 5});
        }
    }
    addLight(s, "eye", 1220, 150, 40, 150, 142, 135);
    addLight(s, "side", 1220, -300, 750, 255, 170, 100);
    // Looking along +z at a target far beyond the machine, so the view turns only a little as the
    // eye slides; found by projecting the disc at both ends of the slide: it spans x 267 to 603
    // and y 126 to 361 of the 640 x 480 frame throughout, clear of the picture's words on the
    // left and inside its corner brackets on the right.
    addCamera(s, "camera", {1220, 150, 40}, {1253, 7, 4640});
    return s;
}

}  // namespace content
