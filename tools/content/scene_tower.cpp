// ---- 9d.3ds: part 13 ---------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// The last orbit: the eye on the ellipse of part 10 while it rises and sinks by 300, in dense fog,
// looking at the origin. A tall tower on the y axis reaches from below the lowest to above the
// highest eye, so something lies within the fog's reach at every height. The tower is dark (a
// matte core and steps), because the word lies over the screen's centre, where the tower always
// stands, and broad (radius 60 to 76), so that its nearest face is close enough to the eye's
// ellipse (140 to 200 from the axis) for the fog to leave it a dark silhouette. The steps end at
// 102, well inside the eye's path, so none ever passes across the lens. Materials are the file's: a dark core, dark spiral steps, bright wire rings; the rings,
// drawn last, tint the picture white.
//
// The ending: the eye's last descent (at 222.55 s it sinks past -135 and reaches 300 below by
// 226.2 s) carries it under two canopies of bright rays, lit only on their undersides, so each
// shows only from below: the first opens at once, on the music's last hit, as a crown overhead,
// and the second, lower one takes over as the eye sinks on, so the crown stays close enough to
// keep its colour through the fog (see the rays below).
ContentScene towerScene() {
    ContentScene s;
    s.entry = "9d.3ds";
    // The sun takes its full colour as ambient too, so the rays stay bright even where the lights
    // strike them edge-on. It is a pale gold with little blue: the rust fog adds red and some blue
    // with distance, which turned a cream-white pink; from gold it goes to a deeper gold instead.
    ContentMaterial sunMaterial = matte("SUN", 255, 228, 100);
    sunMaterial.ambient = sunMaterial.diffuse;
    s.materials = {matte("CORE", 20, 12, 10), matte("STEPS", 14, 9, 8), matte("VAULT", 10, 7, 7), sunMaterial,
                   material("RINGS", 255, 240, 220, 1, true)};
    {
        ContentMesh& core = addMesh(s, "core", "CORE");
        Profile p;
        for (int j = 0; j <= 24; ++j) {
            float y = -420 + 35.0f * float(j);
            p.radius.push_back(j == 0 || j == 24 ? 0.0f : 68 + 8 * std::sin(float(j) * 1.1f));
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
            addBox(steps, {70, y, -14}, {102, y + 10, 14});
            rotateVerticesY(steps, first, a);
        }
    }
    {
        // a lantern on the outer end of every step: a helix of small lights winding up the tower,
        // pale through the fog, in the colour the sunburst will have
        ContentMesh& lanterns = addMesh(s, "lanterns", "SUN");
        for (int k = 0; k < 48; ++k) {
            float a = 0.52f * float(k);
            float y = -400 + 17.0f * float(k);
            size_t first = lanterns.positions.size();
            addPolyhedron(lanterns, {96, y + 15, 0}, 4, 1);
            rotateVerticesY(lanterns, first, a);
        }
    }
    {
        // The burst: thin tapering rays from the tower's axis, each canopy of them over a
        // near-black vault just above, so they read bright on dark rather than pale on rust. Both
        // face down and are culled from above, so a canopy shows only once the eye is below it.
        // The upper one lies at the height the eye passes on the music's last hit (222.55 s,
        // azimuth 17 degrees), so the whole burst opens at once on that frame; its rays are spaced
        // so that the point where the eye passes through falls midway between two of them. They
        // run from -45 to +100 degrees, far to both sides of the eye's path over the next two
        // seconds (17 down to -14), so the fan stands on both sides of the frame's middle, a crown
        // over the tower; the lower canopy below takes its place further on.
        //
        // Exp fog of 0.008 leaves a fifth of a ray's colour at 200, so the upper canopy, high over
        // the eye at the bottom of its descent (-300 at 226.2 s), fades toward pink. A lower one at
        // -215, over the eye's last positions only (-65 to -30 degrees, centred on where the eye
        // ends), takes over the middle of the crown: it swings in from the side once the eye is
        // below its height (223.65 s), the eye comes in under its edge at 225.5 s, nearly 80 below
        // it, so no ray of it sweeps across the lens, and it stays about 80 above the eye to the
        // end, where half of its colour survives. Its vault hides the faded rays of the upper
        // canopy behind it.
        //
        // Below -65 degrees lies the eye's descent of 201 to 209 s (azimuths -98 to -180 to 162): no
        // ray there, so that descent passes under open fog. The upper canopy, which that descent
        // passes under first and closest (201.6 s at -103 degrees), stops at -45, so that at most
        // a faint edge of it shows through the fog on that side. The hole of radius 110 (125 for the
        // lower canopy, which the eye looks through closer to the axis) keeps the word's band, the
        // sight lines toward the axis, on the dark core.
        addMesh(s, "vault", "VAULT");
        addMesh(s, "sun", "SUN");
        ContentMesh& vault = s.meshes[s.meshes.size() - 2];
        ContentMesh& sun = s.meshes.back();
        struct Canopy {
            float y, inner, outer, from, to;  // height, radii and azimuths (degrees) of the rays
            float passAt;                      // the eye's azimuth where it sinks past the canopy's height
        };
        for (const Canopy& c : {Canopy{-134.5f, 110, 280, -45, 100, 17.2f}, Canopy{-215, 125, 300, -65, -30, -0.5f}}) {
            const float spacing = 2.5f;
            auto at = [&](float radius, float degrees, float lift = 0) {
                float a = degrees * pi / 180;
                return Point{radius * std::cos(a), c.y + lift, radius * std::sin(a)};
            };
            // ray centres at passAt + spacing * (k + 1/2)
            float first = c.passAt + spacing * (std::ceil((c.from - c.passAt) / spacing - 0.5f) + 0.5f);
            for (float a = first; a <= c.to; a += spacing) {
                // half-widths in degrees at the inner and outer ends
                const float w0 = 0.3f * 110 / c.inner, w1 = 0.9f;
                addFacingQuad(sun, at(c.inner, a - w0), at(c.outer, a - w1), at(c.outer, a + w1), at(c.inner, a + w0), {0, -1, 0});
            }
            // The vault reaches a little past the outer rays. It lies only just above them: between
            // its height and theirs the eye sees it alone, one dark slab over the lens.
            const int pieces = std::max(2, int((c.to - c.from) / 7));
            for (int k = 0; k < pieces; ++k) {
                float a0 = c.from - 1 + (c.to - c.from + 2) * float(k) / float(pieces);
                float a1 = c.from - 1 + (c.to - c.from + 2) * float(k + 1) / float(pieces);
                addFacingQuad(vault, at(c.inner - 4, a0, 0.3f), at(c.outer + 6, a0, 0.3f), at(c.outer + 6, a1, 0.3f),
                              at(c.inner - 4, a1, 0.3f), {0, -1, 0});
            }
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
    // just under the viewer: strikes the undersides of the rays overhead square on, so that the
    // sunburst is the brightest thing in the demo; the dark core and steps stay dark under it
    addLight(s, "burst", 0, -60, 30, 255, 244, 220);
    addCamera(s, "camera", {0, 230, 200}, {0, 0, 0});
    return s;
}

}  // namespace content
