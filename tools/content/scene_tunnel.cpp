// ---- 8d.3ds: part 11 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// A key-framed flight through a closed tunnel at 50 key frames a second, part times 764 to 1024:
// frames 3820 to 5120, one full loop of 1300. "BLUE FLAT" is drawn filled and then as wire over
// itself; the light rings keep their file material (bright cream wire) and, drawn last, tint the
// picture cream. The lights are eye-space headlights.
//
// The part's showpiece: a bore of sixteen facets in 65 rings, flown at 2.5 rings a second, its
// panels in near-black, brass and copper (the part's grey-blue only in a few cells: among the metals
// it read as stray grey), in a pattern that switches hard every five rings, two seconds (black and
// brass checks, brass and copper stripes along the flight, brass bands that flash past, a brass and
// copper spiral, brass dots), warm wire rings every second ring (open over the floor), so that
// the walls stream past in depth. Through it stand 76 copper arches, one every 0.34 s of flight,
// open in the middle and over the floor: the flight looks down a nave of nested gates, and they
// are what the part shows, the walls their setting. The eye flies through every one of them, so
// their opening is wide: a broad arch swelled into a flat slab over half the frame just before
// the eye passed it.
ContentScene tunnelScene() {
    ContentScene s;
    s.entry = "8d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), matte("DEEP TILE", 14, 10, 10), matte("BRASS TILE", 236, 188, 96),
                   matte("COPPER TILE", 214, 108, 44), matte("GATE", 190, 70, 40), matte("GATE SHADE", 120, 36, 26),
                   matte("GREAT GATE", 250, 170, 70),
                   material("LIGHT RING", 255, 236, 200, 1, true)};
    const int frames = 1300;
    auto path = [](float t) {
        float a = 2 * pi * t;
        // a figure of eight whose two passes through the middle are 240 apart in height, so the
        // tunnel never cuts through itself
        return Point{700 * std::sin(a), 120 * std::cos(a) + 30 * std::sin(3 * a), 450 * std::sin(2 * a)};
    };
    const int rings = 65, sides = 16;  // the scenes' face budget allows about a thousand panels
    std::vector<Point> centreline;
    for (int i = 0; i < rings; ++i) centreline.push_back(path(float(i) / float(rings)));
    {
        // Four materials: the part restyles the grey-blue one, the others keep their file colours.
        enum Tone { black, brass, copper, blue };
        // The word "INVERT" is added to the picture below the vanishing point, and added light
        // cannot be read over brass: the floor of the bore, the facets within about 55 degrees of
        // straight down (the eye keeps its head up along the nearly level flight), stays black in
        // every pattern. The tube's own facet frame turns along the path, so each facet is found
        // by building it alone.
        std::vector<bool> floor(size_t(rings) * sides);
        for (size_t i = 0; i < size_t(rings); ++i) {
            for (int k = 0; k < sides; ++k) {
                ContentMesh probe;
                addTube(probe, centreline, 70, sides, true, Facing::inside, [&](size_t j, int m) { return j == i && m == k; });
                Point mid{0, 0, 0};
                for (const Point& v : probe.positions) mid = mid + v * (1.0f / float(probe.positions.size()));
                Point axis = (centreline[i] + centreline[(i + 1) % size_t(rings)]) * 0.5f;
                floor[i * sides + size_t(k)] = dot(normalised(mid - axis), Point{0, -1, 0}) > 0.57f;
            }
        }
        auto tone = [&](size_t i, int k) {
            if (floor[i * sides + size_t(k)]) return black;
            // the flight enters at ring 61, so that run of five is the checks, which read as a
            // bore at once, where a brass band would fill the first frame as a flat fan
            switch ((i / 5 + 3) % 5) {
                case 0: return (int(i) + k) % 2 ? brass : black;                            // checks
                case 1: return k % 4 < 2 ? (i % 2 ? copper : brass) : black;                // stripes
                case 2: return i % 2 ? black : brass;                                       // bands
                case 3: return (int(i) + k) % 4 == 0 ? brass : (int(i) + k) % 4 == 2 ? copper : black;  // spiral
                default: return i % 2 == 0 && k % 2 == 0 ? brass : i % 5 == 2 && k % 8 == 1 ? blue : black;  // dots
            }
        };
        const struct {
            const char* name;
            const char* material;
            Tone tone;
        } layers[] = {{"tunnel", "BLUE FLAT", blue}, {"tiles", "DEEP TILE", black}, {"brass", "BRASS TILE", brass},
                      {"copper", "COPPER TILE", copper}};
        for (const auto& layer : layers) {
            ContentMesh& mesh = addMesh(s, layer.name, layer.material);
            addTube(mesh, centreline, 70, sides, true, Facing::inside, [&](size_t i, int k) { return tone(i, k) == layer.tone; });
            // Near-black panels look the same lit or not, so they keep only their visible faces and
            // go without the two copies that turn their normals to the light: that is two thirds of
            // their faces, and it buys the gates below.
            if (layer.tone == black) {
                std::vector<ContentFace> visible;
                for (size_t f = 0; f < mesh.faces.size(); f += 3) visible.push_back(mesh.faces[f]);
                mesh.faces = visible;
            }
        }
    }
    auto frameAt = [&](float t, Point& p, Point& a, Point& b) {
        p = path(t);
        Point q = path(t + 0.001f);
        Point tangent = normalised(q - p);
        a = normalised(cross(tangent, {0, 1, 0}));
        b = cross(a, tangent);
    };
    {
        // The subject: copper gates all along the flight, arches from the wall in towards the
        // axis, so that ahead of the eye they stand nested round the vanishing point and always
        // fill a good share of the frame. They are spaced evenly along the path, not by ring: the
        // rings lie up to 110 apart where the path runs fastest, and there a gate a ring ahead
        // was too small. Every fifth reaches deeper. The arches stop short of the floor (within
        // 60 degrees of straight down), which stays black under INVERT. They face the eye, which
        // flies towards rising t; the outer edge lies a little outside the wall, so that no gap
        // shows where a gate stands between two of the tube's ring points.
        std::vector<float> along{0};
        const int samples = 4000;
        for (int k = 1; k <= samples; ++k)
            along.push_back(along.back() + length(path(float(k) / samples) - path(float(k - 1) / samples)));
        ContentMesh& gates = addMesh(s, "gates", "GATE");
        ContentMesh& shade = addMesh(s, "gates shade", "GATE SHADE");
        ContentMesh& great = addMesh(s, "gates great", "GREAT GATE");
        const int count = 76, steps = 9;
        const float reach = pi - pi / 3;  // from straight up to the floor's edge, either side
        size_t sample = 0;
        for (int i = 0; i < count; ++i) {
            float wanted = along.back() * float(i) / float(count);
            while (along[sample + 1] < wanted) ++sample;
            Point p, a, b;
            frameAt(float(sample) / samples, p, a, b);
            Point tangent = cross(b, a);
            bool deep = i % 5 == 0;
            float inner = deep ? 50.0f : 56.0f;
            for (int k = 0; k < steps; ++k) {
                // each gate whole in one tone, copper and dark copper in turn, the deep gates in
                // gold: voussoirs alternating within a gate broke the far gates, nested round the
                // vanishing point, into a scatter of shards
                ContentMesh& mesh = deep ? great : i % 2 ? shade : gates;
                float a0 = -reach + 2 * reach * float(k) / float(steps), a1 = -reach + 2 * reach * float(k + 1) / float(steps);
                Point d0 = b * std::cos(a0) + a * std::sin(a0), d1 = b * std::cos(a1) + a * std::sin(a1);
                addFacingQuad(mesh, p + d0 * 72.0f, p + d1 * 72.0f, p + d1 * inner, p + d0 * inner, tangent * -1.0f);
            }
        }
    }
    {
        // The light rings are open over the floor: INVERT lies on the black floor below the
        // vanishing point, and a closed ring, growing as the eye nears it, drew its lower arc right
        // through the word. Each is an arch over the upper part of the bore, ending 15 degrees below
        // the level of the axis, which a ring reaches only once it is wider on screen than the word.
        ContentMesh& lights = addMesh(s, "rings", "LIGHT RING");
        for (int i = 0; i < rings; i += 2) {
            Point p, a, b;
            frameAt(float(i) / float(rings) + 0.5f / float(rings), p, a, b);
            std::vector<Point> ring;
            const int segments = 14;
            for (int k = 0; k <= segments; ++k) {
                float angle = (-15 + 210 * float(k) / float(segments)) * pi / 180;
                ring.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * (i % 10 == 4 ? 55.0f : 62.0f));
            }
            addPolyline(lights, ring, false);
        }
    }
    addLight(s, "head", 0, 40, 80, 200, 194, 186);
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

}  // namespace content
