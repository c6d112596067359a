// ---- rum2.3ds: parts 4 and 12 -------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A swarm of glowing bodies in a deep shaft. Meshes 0 to 5 stand still; 6 and up fly on sines of
// 500, 400 and 700 about their file places. The eye sways within 70 and 135 of the shaft's axis and
// looks down, and each of its four heights frames a picture of its own:
// - from the start to the cut at 46 s, 500 above the rim (the file's eye), high in the crater's
//   bowl: the whole mouth below, the swarm deep in it, and two wheels down the shaft's axis,
//   one inside the other;
// - from 46 s, 20, just under the rim, so the wheels (built to face up) are gone and the walls
//   close in round the swarm, which flies round and over a ring of lamps on the shaft's floor;
// - from 52 s, 120, looking at (40, 40, -10), the rose's centre, from close above: a warm wheel of
//   terraces, tracery and lamps filling the frame over the blue swarm;
// - all of part 12, 150, looking at the same point from further out: the whole wheel in the middle
//   of the frame, turning as the eye sways past it, the swarm round and below it, and the
//   crater's lit stone tiers stepping down into the mouth as arcs across the top of the frame,
//   under the dark terraces of its bowl, every tier edged with lamps.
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
    // the front edges of the crater's terraces over the rim, which its rings and lamps follow, and
    // the sides of its polygon: the rings and lamps stand 1.5 % in from the true circle, clear of
    // the facets' middles
    const float bowlRadius[] = {1.1f, 1.22f, 1.35f, 1.58f, 1.8f};
    const float bowlHeight[] = {rim + 120, rim + 300, rim + 500, rim + 1050, rim + 1600};
    const int bowlSegments = 20;
    auto onBowl = [&](float a, float scale, float y) {
        return Point{0.985f * scale * radiusX * std::cos(a), y, 0.985f * scale * radiusZ * std::sin(a)};
    };
    // the lit terraces under the rim: their heights, their edges' share of the mouth's width and
    // how far each riser drops to the next tread (the last one 200 into the shaft)
    const float tierHeight[] = {rim - 50, rim - 200, rim - 400};
    const float tierScale[] = {0.96f, 0.92f, 0.88f};
    const float riserDepth[] = {150, 200, 200};
    const float floorRing = 0.6f;  // the floor's ring of lamps, a share of the mouth's width
    {
        // The walls, seen from inside, in courses of stone that narrow a little as they go down,
        // and the floor at the bottom.
        ContentMesh& walls = addMesh(s, "walls", "SHAFT STONE");
        Profile p;
        const int courses = 8;
        for (int k = 0; k <= courses; ++k) {
            float y = rim + (bottom - rim) * float(k) / courses;
            p.radius.push_back(1.0f - 0.06f * float(k) / courses - (k % 2 ? 0.012f : 0.0f));
            p.height.push_back(y);
        }
        addLathe(walls, {0, 0, 0}, p, 28, Facing::inside, false);
        Profile floor{{0.0f, 0.94f}, {bottom, bottom}};
        addLathe(walls, {0, 0, 0}, floor, 28, Facing::outside, false);
        // The crater's three terraces under the rim step down into the mouth: the riser under each
        // lit tier's edge faces the axis and takes the light that rides with the eye, so the tiers
        // read as bands of stone between their rows of lamps; the treads between them are the
        // dark slots behind each riser's top.
        for (int k = 0; k < 3; ++k) {
            Profile riser{{tierScale[k], tierScale[k]}, {tierHeight[k], tierHeight[k] - riserDepth[k]}};
            addLathe(walls, {0, 0, 0}, riser, 28, Facing::outside, false);
        }
        for (Point& q : walls.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // Round the mouth the ground rises as a crater's bowl to 4 200 above the rim, far beyond the
        // top of any frame, so even the high eye sees stone where the rust sky would show. The
        // lights ride with the eye and fall full on the bowl's upward face, so stone of the shaft's
        // colour would fill the top of part 12's frame, where the eye looks out over the rim, with
        // a flat lit band. The bowl is as dark as the shaft looks: night above the rim, drawn by
        // its terraces' warm edges and lamps, under the strips' haze.
        ContentMesh& crater = addMesh(s, "crater", "CRATER STONE");
        // Stepped, from the top down: a slope to the highest terrace, then on every terrace a riser
        // facing the axis, lit like the tiers under the rim but in the crater's near-black, and a
        // tread, so part 12's eye, below most of them, sees the bowl over the rim as a ceiling of
        // dark tiers, each edged with a warm line and its row of lamps.
        Profile steps{{2.4f, bowlRadius[4]}, {rim + 4200, bowlHeight[4]}};
        auto corner = [&](float radius, float height) {
            steps.radius.push_back(radius);
            steps.height.push_back(height);
        };
        for (int k = 3; k >= 0; --k) corner(bowlRadius[k + 1], bowlHeight[k]), corner(bowlRadius[k], bowlHeight[k]);
        corner(bowlRadius[0], rim);
        corner(1.0f, rim);
        for (size_t j = 0; j + 1 < steps.radius.size(); ++j) {
            Profile row{{steps.radius[j], steps.radius[j + 1]}, {steps.height[j], steps.height[j + 1]}};
            if (row.height[0] != row.height[1]) {
                addLathe(crater, {0, 0, 0}, row, bowlSegments, Facing::outside, false);
                continue;
            }
            // a tread turned to face down: the eye under it sees its underside as a black band
            // over the riser below it, and from above it is culled, a dark gap
            std::swap(row.radius[0], row.radius[1]);
            addOneSidedLathe(crater, {0, 0, 0}, row, bowlSegments, Facing::outside);
        }
        for (Point& q : crater.positions) q = {q.x * radiusX, q.y, q.z * radiusZ};
    }
    {
        // rings of light down the walls, closer together with depth, and ribs from the rim down
        ContentMesh& rings = addMesh(s, "rings", "GREEN FLAT");
        float y = rim - 60;
        for (int k = 0; k < 14; ++k) {
            std::vector<Point> ring;
            float inset = 30 + 8.0f * float(k);
            for (int i = 0; i < 32; ++i) ring.push_back(wallPoint(2 * pi * float(i) / 32, y, inset));
            addPolyline(rings, ring, true);
            y -= 190 - 9.0f * float(k);
        }
        for (int i = 0; i < 24; ++i) {
            float a = 2 * pi * (float(i) + 0.5f) / 24;
            addLine(rings, wallPoint(a, rim, 24), wallPoint(a, bottom + 200, 24 + 0.06f * radiusX));
        }
    }
    // The wheels. Part 4's three shots look from heights (500, 20, 120) that no single wheel
    // suits: the rose at the mouth is a speck from 460 above and is out of sight from under it.
    // So the wheel is built twice on one pattern:
    // - the rose, radius 80, across the mouth at (40, 40, -10), where the eye of 52 s and all of
    //   part 12 look: from 80 above it, at 52 s, a wider one runs off the bottom edge;
    // - a halo, radius 160, hung 260 over the mouth, whose outer two terraces ring the rose in the
    //   first shot's frame, two wheels down the shaft's axis; every later eye is under it, so its
    //   faces (which face up) are culled there, and its lines stay above the frames' top edges.
    // The shot from under the rim (46 to 52 s) has no wheel: a third one deep in the shaft, on its
    // line of sight, could not be placed where part 12's eye would not see it beside the rose, and
    // two wheels there read as one doubled by mistake. Every point that shot sees, part 12 sees
    // too, so its centre is a plain ring of lamps on the floor (see the lamps), concentric with
    // the shaft, which the other eyes see as one more of its rings.
    // The stone is three narrow broken rings with no spokes, so the swarm stays in view between
    // them; the tracery outlines them and the lamps, unlit wire in full colour, mark every
    // crossing. The faces face up and are culled from below. The file's materials are drawn
    // depth-tested, so what is nearer the eye hides what lies behind it whatever the order drawn.
    struct Wheel {
        Point centre;
        float radius;
        bool inner;  // the innermost terrace and the hub
    };
    const Wheel wheels[] = {{{40, rim, -10}, 80, true}, {{-15, 300, -30}, 160, false}};
    const float terraces[3][2] = {{0.28f, 0.32f}, {0.6f, 0.65f}, {0.94f, 1.0f}};
    auto onWheel = [&](const Wheel& w, float radius, float a, float lift = 0) {
        return Point{w.centre.x + w.radius * radius * std::cos(a), w.centre.y + lift,
                     w.centre.z + w.radius * radius * std::sin(a)};
    };
    {
        ContentMesh& wheel = addMesh(s, "rose", "ROSE");
        for (const Wheel& w : wheels) {
            for (int t = w.inner ? 0 : 1; t < 3; ++t) {
                int pieces = 12 * (t + 1);
                for (int i = 0; i < pieces; ++i) {
                    // one quad a piece: a piece spans 20 degrees at most, so its chord lies within 2 %
                    // of the radius of its arc, under 3 pixels from the closest eye
                    float a0 = 2 * pi * (float(i) + 0.16f) / float(pieces), a1 = 2 * pi * (float(i) + 0.84f) / float(pieces);
                    addFacingQuad(wheel, onWheel(w, terraces[t][0], a0), onWheel(w, terraces[t][1], a0),
                                  onWheel(w, terraces[t][1], a1), onWheel(w, terraces[t][0], a1), {0, 1, 0});
                }
            }
            if (!w.inner) continue;
            for (int i = 0; i < 12; ++i) {
                float a0 = 2 * pi * float(i) / 12, a1 = 2 * pi * float(i + 1) / 12;
                addFacingQuad(wheel, onWheel(w, 0.02f, a0), onWheel(w, 0.07f, a0), onWheel(w, 0.07f, a1),
                              onWheel(w, 0.02f, a1), {0, 1, 0});
            }
        }
    }
    {
        ContentMesh& tracery = addMesh(s, "tracery", "TRACERY");
        for (const Wheel& w : wheels)
            for (int t = w.inner ? 0 : 1; t < 3; ++t)
                for (float r : {terraces[t][0] - 0.025f, terraces[t][1] + 0.025f}) {
                    const int segments = 96;
                    std::vector<Point> ring;
                    for (int i = 0; i < segments; ++i) ring.push_back(onWheel(w, r, 2 * pi * float(i) / float(segments), 0.5f));
                    addPolyline(tracery, ring, true);
                }
        // three terraces stepping down into the mouth under the rim, each narrower than the one
        // above, edged in the wheels' warm line: part 12's eye, 110 over the rim, looks down on
        // them, so they lie inside the top of its frame as arcs one within another, a crater's
        // tiers, where tiers up the bowl above the rim lay in straight lines cut by the top edge
        for (int k = 0; k < 3; ++k) {
            std::vector<Point> ring;
            for (int i = 0; i < 96; ++i) {
                float a = 2 * pi * float(i) / 96;
                ring.push_back({tierScale[k] * radiusX * std::cos(a), tierHeight[k], tierScale[k] * radiusZ * std::sin(a)});
            }
            addPolyline(tracery, ring, true);
        }
        // the same warm line along the front edge of every terrace of the crater over the rim
        for (int k = 0; k < 5; ++k) {
            std::vector<Point> ring;
            for (int i = 0; i < 40; ++i) ring.push_back(onBowl(2 * pi * float(i) / 40, bowlRadius[k], bowlHeight[k] - 4));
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
        for (const Wheel& w : wheels) {
            // lamps grow with their wheel, from the sizes that suited a wheel of radius 99
            float scale = w.radius / 99;
            bool star = w.inner;  // the halo's, seen only from above and close, are plain crosses
            if (w.inner) lamp(w.centre + Point{0, 1, 0}, 6 * scale);
            for (int t = w.inner ? 0 : 1; t < 3; ++t) {
                int count = 12 * (t + 1);
                for (int i = 0; i < count; ++i)
                    lamp(onWheel(w, 0.5f * (terraces[t][0] + terraces[t][1]), 2 * pi * float(i) / float(count), 1),
                         (3 + float(t)) * scale, star);
            }
        }
        // lights round the shaft's rim and along the terraces under it, seen when the eye leans
        // out over the wheel: the tiers at the top of the frame read as rows of lights
        for (int i = 0; i < 64; ++i) lamp(wallPoint(2 * pi * float(i) / 64, rim + 6, 10), 14, false);
        for (int k = 0; k < 3; ++k) {
            const float size = 30 + 8.0f * float(k);
            for (int i = 0; i < 56; ++i) {
                float a = 2 * pi * (float(i) + 0.5f) / 56;
                lamp({tierScale[k] * radiusX * std::cos(a), tierHeight[k] + 2, tierScale[k] * radiusZ * std::sin(a)}, size, false);
            }
        }
        // a ring of lamps on the shaft's floor, so the eye of 46 to 52 s, under the rim with the
        // wheels above it, looks down the shaft onto a lit ring in the lower middle of its frame
        // with the swarm round and over it
        for (int i = 0; i < 56; ++i) {
            float a = 2 * pi * (float(i) + 0.5f) / 56;
            lamp({floorRing * radiusX * std::cos(a), bottom + 4, floorRing * radiusZ * std::sin(a)}, 45, false);
        }
        // a row of lights down the top of each riser of the crater over the rim, one upright
        // stroke a light: seen from under them, a stroke along the edge would merge with its warm
        // line, and crosses would read as ticks
        for (int k = 0; k < 5; ++k) {
            const int count = 40;
            for (int i = 0; i < count; ++i) {
                float a = 2 * pi * (float(i) + 0.5f) / float(count);
                addLine(lamps, onBowl(a, bowlRadius[k], bowlHeight[k] - 16), onBowl(a, bowlRadius[k], bowlHeight[k] - 56));
            }
        }
    }
    // The flyers. Each flies a loop of 1 000 by 800 by 1 400 about its place, one radian further
    // along it than the one before, so at any moment the swarm is spread over most of the shaft's
    // width, and the eye sees only the part of it ahead of where it looks: part 12's eye, 110 above
    // the wheel and about 150 off its centre, looks out across the shaft, and a flyer under its feet
    // sits on the bottom edge, cut by it. The look swings round the shaft as the eye sways, so no
    // one cloud stays in view: each flyer's place is picked from a grid over the shaft's floor plan
    // as the one that keeps its own loop longest whole in the frames of part 12 (and, at half the
    // weight, of part 4), its loop held clear of the walls. Heights and sizes stay random, so the
    // swarm keeps its depth.
    {
        struct View {
            Point eye, forward, side, up;
        };
        auto look = [](Point eye, Point target) {
            View v{eye, {}, {}, {}};
            v.forward = target - eye;
            v.forward = v.forward * (1 / length(v.forward));
            v.side = cross(v.forward, {0, 1, 0});
            v.side = v.side * (1 / length(v.side));
            v.up = cross(v.side, v.forward);
            return v;
        };
        // The parts' eyes every 0.3 s, at their part times (tenths of a second, counted from the
        // end of the part before: part 4 runs 125 to 264, with its cuts at demo times 460 and 520,
        // 270 later; part 12 runs 734 to 901).
        std::vector<View> early, late;
        std::vector<int> earlyTimes, lateTimes;
        for (int t = 125; t < 264; t += 3) {
            Point eye{50 * std::sin(0.03f * float(t)), 500, 35 * std::cos(0.04f * float(t))};
            if (t + 270 < 460) early.push_back(look(eye, {0, -900, -520}));
            else if (t + 270 < 520) early.push_back(look({eye.x, 20, eye.z}, {50, -900, -520}));
            else early.push_back(look({eye.x, 120, eye.z}, {40, 40, -10}));
            earlyTimes.push_back(t);
        }
        for (int t = 734; t < 901; t += 3) {
            late.push_back(look({70 * std::sin(0.03f * float(t)), 150, 135 * std::cos(0.04f * float(t))}, {40, 40, -10}));
            lateTimes.push_back(t);
        }
        // The parts draw with a field of view of 110 degrees, square, stretched to the frame: a
        // point is on screen within tan 55 degrees of the line of sight both ways. A flyer counts
        // for its place where all of it shows, a margin in from the edges, and against it where an
        // edge cuts it, more than it gains, so the swarm keeps off the edges. Everything in the
        // shaft lies in the lower half of these frames, so a swarm that only kept in view would pile
        // up there, and flyers added over one another burn to white: a flyer also loses for every
        // one placed before it that it would lie over. Part 12's eye, over the rim, has the nearest
        // flyers under it, where they show largest and the frame's bottom corners cut them: in the
        // outer 45 % of each of those corners a flyer counts against its place as if an edge cut it.
        struct Disc {
            float x, y, r;
        };
        const float frameEdge = std::tan(55 * pi / 180), edge = 0.9f * frameEdge;
        const float corner = 0.55f * frameEdge;
        auto onScreen = [&](const View& v, Point p, float radius, bool corners, Disc& disc) {
            Point d = p - v.eye;
            float depth = dot(d, v.forward);
            if (depth < 1) return 0.0f;
            disc = {dot(d, v.side) / depth, dot(d, v.up) / depth, radius / depth};
            float x = std::fabs(disc.x), y = std::fabs(disc.y);
            if (corners && disc.y - disc.r < -corner && x + disc.r > corner && x - disc.r < frameEdge) return -3.0f;
            if (x + disc.r < edge && y + disc.r < edge) return 1.0f;
            if (x - disc.r < frameEdge && y - disc.r < frameEdge) return -3.0f;
            return 0.0f;
        };
        auto path = [](int mesh, int t) {
            float i = float(mesh), time = float(t);
            return Point{500 * std::sin(0.01f * time + i), 400 * std::cos(0.03f * time + i), 700 * std::sin(0.02f * time + i)};
        };
        const float crowding = 1.0f;
        std::vector<std::vector<Disc>> earlyPlaced(early.size()), latePlaced(late.size());
        auto share = [&](const std::vector<View>& views, const std::vector<int>& times, std::vector<std::vector<Disc>>& placed,
                         int mesh, Point place, float radius, bool keep) {
            const bool corners = &views == &late;
            float sum = 0;
            for (size_t f = 0; f < views.size(); ++f) {
                Disc disc{};
                float value = onScreen(views[f], place + path(mesh, times[f]), radius, corners, disc);
                if (value > 0)
                    for (const Disc& other : placed[f]) {
                        float reach = disc.r + other.r, gap = std::hypot(disc.x - other.x, disc.y - other.y);
                        if (gap < reach) value -= crowding * (1 - gap / reach);
                    }
                sum += value;
                if (keep && value != 0) placed[f].push_back(disc);
            }
            return sum / float(views.size());
        };
        // the walls narrow by 6 % to the floor; a flyer reaches 170 from its middle, which is set off
        // the grid by up to 45
        const float clearX = 0.94f * radiusX - 250, clearZ = 0.94f * radiusZ - 250;
        auto clearOfWalls = [&](int mesh, Point place) {
            for (const std::vector<int>* times : {&earlyTimes, &lateTimes})
                for (int t : *times) {
                    Point p = place + path(mesh, t);
                    if ((p.x / clearX) * (p.x / clearX) + (p.z / clearZ) * (p.z / clearZ) > 1) return false;
                }
            return true;
        };
        Random random{29};
        for (int i = 0; i < 66; ++i) {
            const int mesh = 6 + i;
            float height = -1000 + random.range(-180, 180);
            float size = 110 + 40 * random.next();
            Point best{0, height, 0};
            // a little off the grid, so that flyers given one place do not start as one in the
            // first frame, drawn before any flight
            Point jitter{random.range(-45, 45), 0, random.range(-45, 45)};
            float bestScore = -1e9f;
            for (float x = -700; x <= 700; x += 100)
                for (float z = -900; z <= 900; z += 100) {
                    Point place{x, height, z};
                    if (!clearOfWalls(mesh, place)) continue;
                    float value = share(late, lateTimes, latePlaced, mesh, place, size, false) +
                                  0.5f * share(early, earlyTimes, earlyPlaced, mesh, place, size, false);
                    if (value > bestScore) bestScore = value, best = place;
                }
            best = best + jitter;
            share(late, lateTimes, latePlaced, mesh, best, size, true);
            share(early, earlyTimes, earlyPlaced, mesh, best, size, true);
            char name[16];
            std::snprintf(name, sizeof name, "flyer%02d", i);
            ContentMesh& m = addMesh(s, name, "BLUE FLAT");
            switch (i % 3) {
                case 0: addPolyhedron(m, best, size * 1.15f, 1); break;
                case 1: addPolyhedron(m, best, size, 2); break;
                default: addPolyhedron(m, best, size * 1.1f, 0); break;
            }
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
