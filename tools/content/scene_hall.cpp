// ---- rum.3ds: part 3 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Everything is drawn as lines: "GREEN FLAT" adds grey, "WHITE WIRE" darkens. The eye stands in a
// long vaulted hall and sways 50 sideways and 35 back and forth; the target lies far down the hall,
// so the arches slide against each other. The last mesh is white wire, so the strips are tinted
// its lighter grey.
static std::vector<Point> pointedArch(float x0, float x1, float spring, float apex, float z, int steps) {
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
    // Eleven bays: with sixteen the far wall stood 1220 off, its window 30 pixels across, too
    // small to be where the hall leads, behind a thicket of far columns.
    const int bays = 11;
    const float bay = 90, zStart = 220;
    // Past the eighth bay (600 and more from the eye) the hall is drawn with fewer lines: every
    // line at full density there closes up toward the vanishing point into a smear that aliases.
    const int farBay = 8;
    const float zFar = zStart - bay * float(farBay);
    {
        // A black floor and a black far wall, just behind the lines: the grid of joints and the
        // arches read bright on black below, dark on the rust vault above. The far wall fills the
        // last arch to its apex, so the window's tracery lies on black.
        ContentMesh& stone = addMesh(s, "stone", "HALL STONE");
        float z1 = zStart - bay * bays;
        addFacingQuad(stone, {-halfWidth - 90, floorY - 2, zStart + 200}, {halfWidth + 90, floorY - 2, zStart + 200},
                      {halfWidth + 90, floorY - 2, z1}, {-halfWidth - 90, floorY - 2, z1}, {0, 1, 0});
        addFacingQuad(stone, {-halfWidth, floorY, z1 - 4}, {halfWidth, floorY, z1 - 4}, {halfWidth, spring, z1 - 4},
                      {-halfWidth, spring, z1 - 4}, {0, 0, 1});
        std::vector<Point> arch = pointedArch(-halfWidth, halfWidth, spring, apex, z1 - 4, 10);
        for (size_t i = 0; i + 1 < arch.size(); ++i)
            addFacingQuad(stone, arch[i], arch[i + 1], {arch[i + 1].x, spring, z1 - 4}, {arch[i].x, spring, z1 - 4},
                          {0, 0, 1});
    }
    {
        // floor: a grid of stone joints, bright lines
        ContentMesh& floor = addMesh(s, "floor", "GREEN FLAT");
        float z1 = zStart - bay * bays;
        // joints 10 apart along the near bays; only every third goes on into the far ones, where
        // they also have only one joint a bay across them
        for (int i = 0; i <= 30; ++i) {
            float x = -halfWidth + 2 * halfWidth * float(i) / 30;
            addLine(floor, {x, floorY, zStart}, {x, floorY, i % 3 == 0 ? z1 : zFar});
        }
        // and four joints a bay across the near ones, where they stand well apart on screen
        for (int j = 0; j <= farBay * 4; ++j) {
            float z = zStart - bay * float(j) / 4;
            addLine(floor, {-halfWidth, floorY, z}, {halfWidth, floorY, z});
        }
        for (int b = farBay + 1; b <= bays; ++b) {
            float z = zStart - bay * float(b);
            addLine(floor, {-halfWidth, floorY, z}, {halfWidth, floorY, z});
        }
    }
    {
        // arches across the nave, one per bay, doubled for depth
        ContentMesh& arches = addMesh(s, "arches", "GREEN FLAT");
        for (int b = 0; b <= bays; ++b) {
            float z = zStart - bay * float(b);
            addPolyline(arches, pointedArch(-halfWidth, halfWidth, spring, apex, z, 10), false);
            if (b > farBay) continue;  // the far arches single
            addPolyline(arches, pointedArch(-halfWidth + 14, halfWidth - 14, spring, apex - 18, z, 10), false);
            addPolyline(arches, pointedArch(-halfWidth + 26, halfWidth - 26, spring, apex - 34, z, 10), false);
        }
        // ridge and the two springing lines along the hall
        float z1 = zStart - bay * bays;
        addLine(arches, {0, apex, zStart}, {0, apex, z1});
        addLine(arches, {-halfWidth, spring, zStart}, {-halfWidth, spring, z1});
        addLine(arches, {halfWidth, spring, zStart}, {halfWidth, spring, z1});
        // The far wall's window, a rose filling the wall under the last arch, so the hall ends on
        // light: its rings and the tracery between them, each ring drawn twice a hair apart, so
        // the added grey doubles and the window is the brightest thing in the hall.
        const Point rose{0, 140, z1 - 2};
        for (float r : {26.0f, 58.0f, 98.0f, 120.0f})
            for (float nearer : {0.0f, 3.0f}) addPolyline(arches, circle(rose + Point{0, 0, nearer}, r, 40, 2), true);
        for (int k = 0; k < 16; ++k) {
            float a = 2 * pi * float(k) / 16;
            Point dir{std::cos(a), std::sin(a), 0};
            addLine(arches, rose + dir * 26, rose + dir * 98);
            // the outer band's foils, a small circle between each pair of spokes
            float b = a + pi / 16;
            addPolyline(arches, circle(rose + Point{109 * std::cos(b), 109 * std::sin(b), 0}, 9, 8, 2), true);
        }
        // liernes: lines along the vault between the springing and the ridge, as far as the far bays
        for (int k = 1; k <= 8; ++k) {
            std::vector<Point> arch = pointedArch(-halfWidth, halfWidth, spring, apex, 0, 10);
            for (int side = 0; side < 2; ++side) {
                Point p = arch[size_t(side == 0 ? k + 1 : arch.size() - 2 - k)];
                addLine(arches, {p.x, p.y, zStart}, {p.x, p.y, zFar});
            }
        }
    }
    {
        // diagonal vault ribs: dark lines crossing each bay but the far ones
        ContentMesh& ribs = addMesh(s, "ribs", "WHITE WIRE");
        for (int b = 0; b < farBay; ++b) {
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
        // clustered columns at every bay on both sides, in the pale line: dark lines on the rust
        // walls vanished at a glance. The far ones have two shafts, not five. The capitals of the
        // columns within 220 of the eye's swing would stand in the frame's top corners, cut by its
        // edges, so those columns run up out of the frame without them.
        ContentMesh& columns = addMesh(s, "columns", "GREEN FLAT");
        for (int b = 0; b <= bays; ++b) {
            float z = zStart - bay * float(b);
            for (int side = -1; side <= 1; side += 2) {
                float x = side * halfWidth;
                for (int k = 0; k < 5; ++k) {
                    if (b > farBay && k % 4 != 0) continue;
                    float dx = (float(k) - 2) * 5;
                    addLine(columns, {x + dx, floorY, z}, {x + dx, spring, z});
                }
                addPolyline(columns, circle({x, floorY + 12, z}, 16, 8), true);
                if (z < -190) addPolyline(columns, circle({x, spring - 6, z}, 18, 8), true);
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

}  // namespace content
