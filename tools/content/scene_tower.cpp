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
// The ending: the eye's last descent (at 222.55 s it sinks past -135, 143 from the axis, and
// reaches 300 below by 226.2 s) carries it under a crown of broad bright rays, lit only on their
// undersides, so it shows only from below and opens at once, on the music's last hit, as the eye
// passes through its surface (see the rays below).
ContentScene towerScene() {
    ContentScene s;
    s.entry = "9d.3ds";
    // The sun takes its full colour as ambient too, so the rays stay bright even where the lights
    // strike them edge-on. It is a deep gold with almost no blue: the rust fog adds red and some
    // blue with distance, which turned a cream-white pink and a pale gold tan; a deep gold stays gold.
    // The rays' spines (see the burst below) glow like the sun, darker and redder, so that the two
    // read apart from close by.
    s.materials = {matte("CORE", 20, 12, 10), matte("STEPS", 14, 9, 8), matte("VAULT", 10, 7, 7),
                   glow("SUN", 255, 204, 40), glow("EMBER", 190, 96, 12), material("RINGS", 255, 240, 220, 1, true)};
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
            // Steps 11 and 12 stand where the eye's last descent passes closest (50 and 75 away
            // at 223.5 s): their lanterns swelled into gold shards, one in the dash of the words.
            if (k == 11 || k == 12) continue;
            float a = 0.52f * float(k);
            float y = -400 + 17.0f * float(k);
            size_t first = lanterns.positions.size();
            addPolyhedron(lanterns, {96, y + 15, 0}, 4, 1);
            rotateVerticesY(lanterns, first, a);
        }
    }
    {
        // The burst: 36 broad rays round the tower over a near-black vault just above them, so they
        // read bright on dark rather than pale on rust. The crown is not a flat disc but a shallow
        // roof, lit and seen only from below: it passes through the point where the eye sinks
        // through it on the music's last hit (222.55 s, 143 from the axis, azimuth 17 degrees),
        // rises 0.8 for every unit in toward the axis and falls 0.35 for every unit out. A flat
        // canopy at the eye's height filled the whole frame above the horizon, and the horizon
        // falls in the band of the closing words, so the rays lay under them; the roof ahead of
        // the eye climbs faster than the sight lines through that band, which pass under it to the
        // tower, while those above the band meet it at once. Its outer part falls more gently, so
        // the ends of the rays to either side stay above the band as the eye sinks. The eye comes
        // up through the middle of a ray, so on the hit itself that ray fills the top of the frame,
        // and the crown opens out of it round the tower as the eye goes down. (Coming through
        // between two rays left the top of the frame on the black vault for the first frames of
        // the hit, with the rays only as wedges at the sides.) Each ray is gold at its edges with a
        // deep orange spine down its middle third: from a few units under a ray, one colour was a
        // flat gold wall over the top of the frame, while the spine's two edges run in to the axis
        // and so converge on the tower from the top edge, a burst even on the hit's first frame;
        // from afar the spine reads as the ray's shading.
        //
        // The rays are wedges of constant angle, each 4.5 of its 10 degrees, so that from close
        // below they keep their width in the frame instead of thinning into shimmering stripes.
        // The hole of radius 128 keeps the sight lines toward the axis on the dark core: with a
        // smaller one, the rays near the axis lay along the band at the moment of the burst.
        //
        // The eye's descent of 201 to 209 s passes azimuths -103 to -180 to 162, as deep as the
        // last one, and from below the crown shows whatever the height: no ray stands over 132 to
        // 260 degrees, the side of the axis that descent passes under and, from the last descent,
        // always behind the tower or out of the frame. (The rays of 132 to 160 were in view for
        // most of the first descent and in no frame of the last.) The rays that stay are on both
        // sides of the picture at the last hit, and so they show, through the fog, on either side
        // of the first descent as well.
        addMesh(s, "vault", "VAULT");
        addMesh(s, "sun", "SUN");
        addMesh(s, "sun spines", "EMBER");
        ContentMesh& vault = s.meshes[s.meshes.size() - 3];
        ContentMesh& sun = s.meshes[s.meshes.size() - 2];
        ContentMesh& ember = s.meshes.back();
        const float passHeight = -134.5f, passRadius = 143.1f, passAt = 17.0f, riseIn = 0.8f, fallOut = 0.35f;
        const float inner = 128, outer = 225, spacing = 10, halfWidth = 2.25f, gapFrom = 132, gapTo = 260;
        auto at = [&](float radius, float degrees, float lift = 0) {
            float a = degrees * pi / 180, over = passRadius - radius;
            float y = passHeight + (over > 0 ? riseIn * over : fallOut * over) + lift;
            return Point{radius * std::cos(a), y, radius * std::sin(a)};
        };
        // the undersides face down (and in, toward the axis, on the inner part)
        auto under = [&](float degrees) {
            float a = degrees * pi / 180;
            return normalised(Point{-riseIn * std::cos(a), -1, -riseIn * std::sin(a)});
        };
        auto open = [&](float degrees) {
            float a = std::fmod(degrees + 720, 360);
            return a < gapFrom || a > gapTo;
        };
        // Each piece in two quads, split where the slope changes, so every quad is flat.
        auto piece = [&](ContentMesh& mesh, float r0, float r1, float a0, float a1, float lift) {
            const float radii[] = {r0, passRadius, r1};
            for (int j = 0; j < 2; ++j)
                addFacingQuad(mesh, at(radii[j], a0, lift), at(radii[j + 1], a0, lift), at(radii[j + 1], a1, lift),
                              at(radii[j], a1, lift), under((a0 + a1) / 2));
        };
        for (int k = 0; k < 36; ++k) {
            float a = passAt + spacing * float(k);
            if (!open(a - halfWidth) || !open(a + halfWidth)) continue;
            piece(sun, inner, outer, a - halfWidth, a - halfWidth / 3, 0);
            piece(ember, inner, outer, a - halfWidth / 3, a + halfWidth / 3, 0);
            piece(sun, inner, outer, a + halfWidth / 3, a + halfWidth, 0);
        }
        // The vault reaches a little past the rays on every side and lies only just above them.
        for (float a0 = gapTo - 360; a0 < gapFrom; a0 += 5) piece(vault, inner - 4, outer + 6, a0, std::min(a0 + 5, gapFrom), 0.3f);
    }
    {
        ContentMesh& rings = addMesh(s, "rings", "RINGS");
        for (int k = 0; k < 17; ++k) {
            float y = -400 + 50.0f * float(k);
            // No rings under the crown: both deep descents (201 to 209 s and the last one) pass
            // just outside them at their height, where each swelled into a wide ellipse through
            // the closing words.
            if (y < -100) continue;
            addPolyline(rings, circle({0, y, 0}, 128, 40), true);
            // No struts in the rings that end under the crown (at -100 or lower): the last descent
            // passes 12 to 37 outside the shell there, and they crossed the closing words as long
            // lines from edge to edge.
            for (int i = 0; i < 8 && y + 50 > -100; ++i) {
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
