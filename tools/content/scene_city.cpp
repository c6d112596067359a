// ---- 5d.3ds: part 8 ----------------------------------------------------------------------------
#include <cmath>
#include <functional>

#include "tools/content/scene_kit.h"

namespace content {

// The camera flies a key-framed loop through a city, 40 key frames a second for part times 376 to
// 543: frames 1504 to 2172. With a range of 0 to 752 the flight starts at the loop's start and
// plays it almost once. Towers line the path on both sides, 125 out, and none stands within 100
// of it, so the flight runs down an avenue and no tower passes close enough to fill a third of the
// frame. Part 8
// never resets the model-view matrix, so its lights sit at their world positions offset by the
// centre of the last mesh; the last mesh is centred on the origin.
ContentScene cityScene() {
    ContentScene s;
    s.entry = "5d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135, 1, true), material("GREEN FLAT", 215, 125, 35, 1, true),
                   material("ORANGE FLAT", 205, 125, 5), matte("HAZE", 66, 34, 30), matte("FAR HAZE", 100, 52, 42),
                   glow("DUSK 1", 160, 133, 107), glow("DUSK 2", 150, 116, 79),
                   glow("DUSK 3", 140, 95, 57), glow("DUSK 4", 124, 75, 43), glow("DUSK 5", 106, 55, 32),
                   glow("DUSK 6", 95, 40, 27), glow("DUSK 7", 84, 33, 22),
                   glow("CORE", 140, 50, 27), glow("GROUND 1", 66, 30, 20), glow("GROUND 2", 92, 44, 28), glow("GROUND 3", 130, 62, 34),
                   glow("GROUND 4", 176, 88, 44), glow("GROUND 5", 222, 128, 66), glow("SUNLIT", 124, 60, 30)};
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
    // Calls `at` every `spacing` along the path, from `first` on, with the sample's index among
    // `samples`, its place and the path's direction there on the ground and across it.
    const int samples = 2000;
    auto walkPath = [&](float first, float spacing, const std::function<void(int, Point, Point, Point)>& at) {
        float walked = 0, next = first;
        for (int k = 0; k < samples; ++k) {
            Point p = path(float(k) / samples), q = path(float(k + 1) / samples);
            walked += length(q - p);
            if (walked < next) continue;
            next += spacing;
            Point along = normalised(Point{q.x - p.x, 0, q.z - p.z});
            at(k, p, along, Point{-along.z, 0, along.x});
        }
    };
    Random random{5};
    {
        ContentMesh& towers = addMesh(s, "towers", "ORANGE FLAT");
        // roof rims, floor bands and masts as lines: the filled towers alone read as blocks; built
        // aside and added after the towers, since adding a mesh moves the ones before it
        ContentMesh roofs;
        roofs.name = "roofs";
        roofs.material = "GREEN FLAT";
        // The part blends the towers over what lies behind them, so a tower seen in front of
        // another showed it through its walls. Each tower of the avenue has an opaque core just
        // inside its walls, drawn first, in about the sky's rust once lit: the walls blend over it
        // and look as they did against the sky, solid. Only the core's faces toward the path and
        // at its ends are built, the ones the flight sees, to keep the scene's faces in budget.
        ContentMesh cores;
        cores.name = "cores";
        cores.material = "CORE";
        // a tower of half-widths w (along `along`) and d, with its roof rim, floor bands and mast
        // `side` (1 or -1) for a tower of the avenue: which way it stands from the path, across it
        auto tower = [&](Point c, Point along, float w, float d, float h, float side = 0) {
            Point across{-along.z, 0, along.x};
            auto corner = [&](float u, float v, float grow) {
                return c + along * (u * (w + grow)) + across * (v * (d + grow));
            };
            std::vector<float> xz;
            for (Point q : {corner(-1, -1, 0), corner(1, -1, 0), corner(1, 1, 0), corner(-1, 1, 0)}) {
                xz.push_back(q.x);
                xz.push_back(q.z);
            }
            // no floor: nobody looks at a tower from below
            addPrism(towers, xz, 0, h, Facing::outside, false);
            if (side != 0) {
                // the core's faces toward the path and at the ends, the ones the flight sees
                auto at = [&](float u, float v, float y) {
                    Point q = corner(u, v, -2);
                    return Point{q.x, y, q.z};
                };
                float top = h - 2, v = -side;
                addFacingQuad(cores, at(-1, v, 0), at(1, v, 0), at(1, v, top), at(-1, v, top), across * v);
                addFacingQuad(cores, at(1, -1, 0), at(1, 1, 0), at(1, 1, top), at(1, -1, top), along);
                addFacingQuad(cores, at(-1, -1, 0), at(-1, 1, 0), at(-1, 1, top), at(-1, -1, top), along * -1.0f);
            }
            auto band = [&](float y, float grow) {
                std::vector<Point> rim;
                for (Point q : {corner(-1, -1, grow), corner(1, -1, grow), corner(1, 1, grow), corner(-1, 1, grow)})
                    rim.push_back({q.x, y, q.z});
                addPolyline(roofs, rim, true);
            };
            band(h + 6, -5);
            for (float y = 40; y < h - 20; y += 40) band(y, 1);
            if (h > 180) addLine(roofs, {c.x, h, c.z}, {c.x, h + 60, c.z});
        };
        // The avenue: a row of towers down each side of the flight, square to it, one every 80
        // along the path and 125 out from it, so the flight looks down a street walled on both
        // sides. Where the path turns back on itself or crosses its other loop a tower would stand
        // in the flight's way, and there the row leaves a gap (a tower within 100 of any part of
        // the path is left out).
        walkPath(0, 80, [&](int, Point p, Point along, Point across) {
            for (float side : {-1.0f, 1.0f}) {
                float w = random.range(22, 32), d = random.range(20, 28);
                Point c = Point{p.x, 0, p.z} + across * (side * (125 + d));
                if (nearPath(c.x, c.z, 100 + std::max(w, d))) continue;
                tower(c, along, w, d, random.range(140, 320), side);
            }
        });
        // Behind the avenue's walls, a sparser block grid, lower toward the city's edge.
        for (int i = -7; i <= 7; ++i) {
            for (int j = -6; j <= 6; ++j) {
                float x = 105.0f * float(i), z = 105.0f * float(j);
                float w = random.range(22, 34), d = random.range(22, 34);
                float h = random.range(60, 220) * (1.4f - 0.8f * (std::fabs(float(i)) + std::fabs(float(j))) / 15);
                if (nearPath(x, z, 240 + std::max(w, d))) continue;
                tower({x, 0, z}, {1, 0, 0}, w, d, h);
            }
        }
        s.meshes.push_back(std::move(roofs));
        s.meshes.insert(s.meshes.begin(), std::move(cores));  // before the towers it lies in
    }
    {
        // The ground catches the sunset: dark warm stone inside the city, growing brighter and
        // more golden ring by ring out to the horizon, where it meets the glow's lowest band.
        // Under the flight it is a lit brown, not black: the sun's bands still read on it, and the
        // towers' shaded sides stay the frame's darks.
        const int count = 5;
        const char* names[count][2] = {{"ground", "GROUND 1"}, {"ground 2", "GROUND 2"}, {"ground 3", "GROUND 3"},
                                       {"ground 4", "GROUND 4"}, {"ground 5", "GROUND 5"}};
        const float rows[count + 1] = {0, 900, 1500, 2100, 2600, 3100};
        const int segments = 12;
        for (int b = 0; b < count; ++b) {
            ContentMesh& ring = addMesh(s, names[b][0], names[b][1]);
            for (int k = 0; k < segments; ++k) {
                float a0 = 2 * pi * float(k) / segments, a1 = 2 * pi * float(k + 1) / segments;
                auto at = [&](float r, float a) { return Point{r * std::cos(a), -2, r * std::sin(a)}; };
                addFacingQuad(ring, at(rows[b], a0), at(rows[b + 1], a0), at(rows[b + 1], a1), at(rows[b], a1), {0, 1, 0});
            }
        }
    }
    {
        // Two rings of distant towers, a little paler with distance, as haze would make them (the
        // part draws without fog): the city's edge and the horizon beyond it. Both stay dark, a
        // skyline against the glow: pale, they read as loose cards standing behind the towers. Low
        // (under 8 degrees seen from the middle of the city), so the glow's gold shows above them.
        Random far{17};
        ContentMesh& nearRing = addMesh(s, "outskirts", "HAZE");
        ContentMesh& farRing = addMesh(s, "skyline", "FAR HAZE");
        for (int ring = 0; ring < 2; ++ring) {
            ContentMesh& m = ring ? farRing : nearRing;
            float radius = ring ? 2700.0f : 1500.0f;
            int count = ring ? 22 : 18;
            for (int k = 0; k < count; ++k) {
                float a = 2 * pi * (float(k) + far.next() * 0.6f) / float(count);
                float w = far.range(40, 90) * (ring ? 2.2f : 1.0f), h = far.range(60, 200) * (ring ? 1.8f : 1.0f);
                float x = radius * std::cos(a), z = radius * 0.85f * std::sin(a);
                addPrism(m, {x - w, z - w, x + w, z - w, x + w, z + w, x - w, z + w}, 0, h, Facing::outside, false);
            }
        }
    }
    {
        // Dusk: a ring of glowing bands just inside the ground's edge and behind the skyline, in
        // steps from pale gold at the horizon through orange to a deep rust that meets the sky,
        // tall enough (about 30 degrees over the horizon) to fill the sky above the nearer towers,
        // the gold reaching 7 degrees, over the low skyline. The two lights and the ambient bring
        // a glow's colour up about 2.15, 1.73 and 1.4 times (red, green, blue), so the materials are
        // what the frame shows divided by that: the top step lands just over the sky's rust.
        // Wherever the flight looks, the far towers stand dark against it. The glow is as high all
        // round: the flight turns through every direction, and a glow that rose on one side only
        // showed, from most of the loop, as a curved stripe to one side of the avenue ahead.
        const int count = 7;
        const char* names[count][2] = {{"dusk 1", "DUSK 1"}, {"dusk 2", "DUSK 2"}, {"dusk 3", "DUSK 3"}, {"dusk 4", "DUSK 4"},
                                       {"dusk 5", "DUSK 5"}, {"dusk 6", "DUSK 6"}, {"dusk 7", "DUSK 7"}};
        for (auto& n : names) addMesh(s, n[0], n[1]);
        ContentMesh* bands = &s.meshes[s.meshes.size() - count];
        // the last steps differ from the sky by little, so the glow has no hard upper edge
        const float radius = 3100, tops[count + 1] = {-2, 300, 650, 1050, 1500, 1950, 2400, 2900};
        const int segments = 16;
        auto at = [&](int k, float level) {
            float a = 2 * pi * float(k) / segments;
            const float rise = 0.6f;
            return Point{radius * std::cos(a), level < 0 ? level : level * rise, radius * std::sin(a)};
        };
        for (int k = 0; k < segments; ++k) {
            Point mid = (at(k, 0) + at(k + 1, 0)) * 0.5f;
            for (int b = 0; b < count; ++b)
                addFacingQuad(bands[b], at(k, tops[b]), at(k + 1, tops[b]), at(k + 1, tops[b + 1]), at(k, tops[b + 1]),
                              Point{0, 0, 0} - mid);
        }
    }
    {
        // The low sun rakes across the avenue through the gaps between its towers: a lit band across
        // the road at every gap, one every 80 along the path, so the road ahead is striped warm and
        // dark out to the vanishing point and the flight's speed shows on the ground itself. Drawn
        // last: the loop is symmetric about the origin, and so are its bands, so their centre is
        // the origin's and the lights are not moved (see above). No street lines: thin pale lines
        // across the road read as construction wires, not streets.
        ContentMesh& sunlit = addMesh(s, "sunlit", "SUNLIT");
        walkPath(40, 80, [&](int k, Point p, Point along, Point across) {
            Point c{p.x, -1, p.z};
            // none where the loop crosses its other half: bands at two angles read as loose planks
            for (int i = 0; i < 400; ++i) {
                float dt = std::fabs(float(i) / 400 - float(k) / samples);
                if (std::min(dt, 1 - dt) < 0.06f) continue;
                Point o = path(float(i) / 400);
                if ((o.x - c.x) * (o.x - c.x) + (o.z - c.z) * (o.z - c.z) < 140 * 140) return;
            }
            const float half = 14, wide = 120;
            addFacingQuad(sunlit, c - along * half - across * wide, c + along * half - across * wide,
                          c + along * half + across * wide, c - along * half + across * wide, {0, 1, 0});
        });
    }
    addLight(s, "sun", 300, 900, 600, 255, 240, 220);
    addLight(s, "low", -700, 200, -400, 255, 160, 90);
    // a dim warm fill from where neither light reaches, so the towers' shaded walls are deep brown
    // instead of black holes
    addLight(s, "fill", 2000, 300, -2000, 110, 60, 34);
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

}  // namespace content
