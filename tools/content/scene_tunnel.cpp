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
// panels in near-black, cream, amber and the part's grey-blue, in a pattern that switches hard every
// five rings, two seconds (black and cream checks, amber stripes along the flight, cream bands that
// flash past, a cream and amber spiral, cream dots with grey-blue seams), warm wire rings every
// second ring and a dark rib at every switch, tight to the wall, so that the walls stream past in
// depth and nothing ever stands across the bore.
ContentScene tunnelScene() {
    ContentScene s;
    s.entry = "8d.3ds";
    s.materials = {material("BLUE FLAT", 115, 125, 135), matte("DEEP TILE", 14, 10, 10), matte("CREAM TILE", 240, 220, 160),
                   matte("AMBER TILE", 240, 150, 30), matte("RIB", 20, 12, 12), material("LIGHT RING", 255, 236, 200, 1, true)};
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
        enum Tone { black, cream, amber, blue };
        // The word "INVERT" is added to the picture below the vanishing point, and added light
        // cannot be read over cream: the floor of the bore, the facets within about 55 degrees of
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
            switch ((i / 5) % 5) {
                case 0: return (int(i) + k) % 2 ? cream : black;                            // checks
                case 1: return k % 4 < 2 ? amber : black;                                   // stripes
                case 2: return i % 2 ? black : cream;                                       // bands
                case 3: return (int(i) + k) % 4 == 0 ? cream : (int(i) + k) % 4 == 2 ? amber : black;  // spiral
                default: return i % 2 == 0 && k % 2 == 0 ? cream : k % 5 == 0 ? blue : black;       // dots
            }
        };
        const struct {
            const char* name;
            const char* material;
            Tone tone;
        } layers[] = {{"tunnel", "BLUE FLAT", blue}, {"tiles", "DEEP TILE", black}, {"cream", "CREAM TILE", cream},
                      {"amber", "AMBER TILE", amber}};
        for (const auto& layer : layers) {
            ContentMesh& mesh = addMesh(s, layer.name, layer.material);
            addTube(mesh, centreline, 70, sides, true, Facing::inside, [&](size_t i, int k) { return tone(i, k) == layer.tone; });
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
        // dark ribs standing 10 proud of the wall: the bore narrows to 58 at each, never more
        ContentMesh& ribs = addMesh(s, "ribs", "RIB");
        for (int i = 0; i < rings; i += 5) {
            Point p, a, b;
            frameAt(float(i) / float(rings), p, a, b);
            std::vector<Point> loop;
            for (int k = 0; k <= 16; ++k) {
                float angle = 2 * pi * float(k) / 16;
                loop.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * 64.0f);
            }
            for (int k = 0; k < 16; ++k) {
                Point inner0 = p + (loop[size_t(k)] - p) * (58.0f / 64.0f), inner1 = p + (loop[size_t(k + 1)] - p) * (58.0f / 64.0f);
                Point outward = p - (loop[size_t(k)] + loop[size_t(k + 1)]) * 0.5f;  // faces the bore's axis
                addFacingQuad(ribs, loop[size_t(k)], loop[size_t(k + 1)], inner1, inner0, outward);
            }
        }
    }
    {
        ContentMesh& lights = addMesh(s, "rings", "LIGHT RING");
        for (int i = 0; i < rings; i += 2) {
            Point p, a, b;
            frameAt(float(i) / float(rings) + 0.5f / float(rings), p, a, b);
            std::vector<Point> ring;
            for (int k = 0; k < 16; ++k) {
                float angle = 2 * pi * float(k) / 16;
                ring.push_back(p + (a * std::cos(angle) + b * std::sin(angle)) * (i % 10 == 4 ? 55.0f : 62.0f));
            }
            addPolyline(lights, ring, true);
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
