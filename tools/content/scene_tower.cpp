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
// The ending: the eye's last descent (at 222.55 s it sinks past the rays and reaches 300 below by
// 226.2 s) carries it under a canopy of bright rays at height -90, lit only on its underside, so it
// shows only from below: it opens at once, on the music's last hit, and closes into a crown
// overhead as the eye sinks on. The rays fill only the
// sector over the eye's last positions (the +x side): the same depth at 205 s, on the -x side,
// passes under open fog, and from that side the sector lies beyond the fog's reach. The canopy
// leaves a hole of radius 95 about the tower, so the word's band (the sight lines towards the
// axis) looks through it at the dark core and the fog, not at the rays.
ContentScene towerScene() {
    ContentScene s;
    s.entry = "9d.3ds";
    // the sun takes its full colour as ambient too, so the rays stay cream-white even where the
    // lights strike them edge-on
    ContentMaterial sunMaterial = matte("SUN", 255, 246, 226);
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
        // Rays from radius 110 to 280 at -90, over world angles -65 to +25 degrees (the final eye
        // sits at -14 to -48, radius 141 to 165): many thin tapering quads, so the burst reads as
        // light and not as one more row of the stair's slabs. Exp fog of 0.008 keeps two thirds of
        // a ray's colour at 50, where the eye passes under them on the last hit, and a fifth at
        // 200, where it ends; a near-black vault just above the rays keeps the sky between them
        // dark at every distance, so they read white on dark rather than pale on rust. Both face
        // down and are culled from above.
        addMesh(s, "vault", "VAULT");
        addMesh(s, "sun", "SUN");
        ContentMesh& vault = s.meshes[s.meshes.size() - 2];
        ContentMesh& sun = s.meshes.back();
        const float y = -90, inner = 110, outer = 280, from = -65, to = 25;
        const int count = 36;
        auto at = [&](float radius, float a, float lift = 0) { return Point{radius * std::cos(a), y + lift, radius * std::sin(a)}; };
        for (int i = 0; i < count; ++i) {
            float a = (from + (to - from) * (float(i) + 0.5f) / float(count)) * pi / 180;
            float w0 = 0.005f, w1 = 0.016f;  // half-widths in radians at the inner and outer ends
            addFacingQuad(sun, at(inner, a - w0), at(outer, a - w1), at(outer, a + w1), at(inner, a + w0), {0, -1, 0});
        }
        const int pieces = 16;
        for (int k = 0; k < pieces; ++k) {
            float a0 = (from + (to - from) * float(k) / pieces) * pi / 180, a1 = (from + (to - from) * float(k + 1) / pieces) * pi / 180;
            addFacingQuad(vault, at(inner - 4, a0, 1), at(outer + 6, a0, 1), at(outer + 6, a1, 1), at(inner - 4, a1, 1), {0, -1, 0});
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
