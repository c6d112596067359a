// ---- stil.3ds: part 2 -------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

// Mesh 0 is rebuilt every frame as field x (the template's vertex relative to its centre), the
// field 0 to 3.825: a sphere whose vertices the plasma pushes in and out. Single pole vertices and a
// mapping folded at the seam keep the body closed whatever the field. Its centre is the origin so
// that the 1.2 shell, scaled about the origin, stays concentric. The camera stands still with the
// first light on it; depth testing is off, so only the near side (the front faces) shows.
ContentScene stilScene() {
    ContentScene s;
    s.entry = "stil.3ds";
    s.materials = {material("ORANGE FLAT", 255, 125, 0), matte("NIGHT", 60, 18, 12), matte("EMBER", 230, 200, 170)};
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    // A sphere pressed to a wide oval: the field stretches every vertex along its own ray, so the
    // lobes reach out sideways, above the credits, rather than down into them.
    addSphere(body, {0, 0, 0}, 34, 26, 36, true);
    scaleVertices(body, 0, {1.3f, 0.6f, 1.0f});
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 34, 26, 36, true);
    scaleVertices(shape, 0, {1.3f, 0.6f, 1.0f});
    {
        // A dark red disc behind the body, framed by the rust: the body hangs in front of a dark
        // sun (the body's blend adds a share of what lies behind it), and the credits below it
        // read on the dark. The disc switches depth testing back on
        // for what follows, so the body also hides its own far side.
        ContentMesh& wall = addMesh(s, "wall", "NIGHT");
        addLathe(wall, {0, 0, 0}, Profile{{0, 900}, {0, 0}}, 40, Facing::outside, false);
        rotateVerticesX(wall, 0, pi / 2);
        translateVertices(wall, 0, {0, 55, -520});
    }
    {
        // the rim of the opening, last: the pictures are tinted by its pale warm colour
        ContentMesh& rim = addMesh(s, "rim", "EMBER");
        addTorus(rim, {0, 55, -515}, 150, 3, 48, 3, 2, false);
    }
    // The body pass places its lights under the model-view matrix the shell pass left: that of the
    // last mesh drawn, the rim, whose centre (0, 55, -515) it adds. The part puts the first light at
    // the eye, which that offset moves behind the body: with depth testing off the inner sides of
    // far lobes show through, their normals away from the eye, and this light tints them red. The
    // second light is written as where it should shine from less the rim's centre: a key above the
    // camera, in front of the body. Two lights only: lights stay switched on after their part, and
    // later scenes with fewer lights would inherit a third and fourth.
    const Point rimCentre{0, 55, -515};
    addLight(s, "behind", 0, 30, 250, 255, 70, 40);
    addLight(s, "key", -60 - rimCentre.x, 90 - rimCentre.y, 250 - rimCentre.z, 255, 245, 235);
    // the body high in the frame, so the credits in the middle lie over the black wall below it
    addCamera(s, "camera", {0, -30, 250}, {0, -150, 0});
    return s;
}

}  // namespace content
