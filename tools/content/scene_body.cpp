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
    // A sphere pressed to a wide, flat oval: the field stretches every vertex along its own ray, so
    // the lobes reach out sideways, above the credits, rather than down into them, and low, so
    // that at the field's peaks the body stays inside the disc's upper half (its 1.2 shell is
    // hidden where the disc lies behind it and shows as loose red wire only where a lobe's tip
    // pokes past the rim), yet wide enough to fill a tenth of the frame.
    const Point bodyShape{1.5f, 0.72f, 1.2f};
    addSphere(body, {0, 0, 0}, 27, 26, 36, true);
    scaleVertices(body, 0, bodyShape);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 27, 26, 36, true);
    scaleVertices(shape, 0, bodyShape);
    // The eye is at (0, -30, 250) and looks 23 degrees down, so the body at the origin rides
    // high in the frame and the credits, fixed on the screen below its middle, have the band under
    // it. The disc stands a little above the line of sight, its normal pointing back at the eye,
    // so that its centre lies between the two and its top stays inside the frame: the body fills its upper half, the credits its
    // lower half, and the rim runs close round both with no empty third below them. Stretched a
    // seventh upwards and tipped a little lower, it reaches from near the top edge to well under
    // the last credit line, so the rim runs clear of the credits' ends and the lobes' tips.
    const Point eye{0, -30, 250};
    const float pitch = 23.0f * pi / 180, discPitch = 17.5f * pi / 180, discDistance = 813;
    const Point discCentre = eye + Point{0, -std::sin(discPitch), -std::cos(discPitch)} * discDistance;
    const Point target = eye + Point{0, -std::sin(pitch), -std::cos(pitch)} * discDistance;
    const float discTilt = -discPitch;
    const float discRadius = 800;
    const Point discShape{1.06f, 1.14f, 1};
    {
        // A dark red disc behind the body, whole and between the corner brackets: the body
        // hangs in front of its upper half (the body's blend adds a share of what lies behind it),
        // and the credits read on the dark of its lower half. The disc switches depth testing back
        // on for what follows, so the body also hides its own far side.
        // It is turned to face the eye, so that it shows as a round disc and not as an ellipse
        // leaning back.
        ContentMesh& wall = addMesh(s, "wall", "NIGHT");
        addLathe(wall, {0, 0, 0}, Profile{{0, discRadius}, {0, 0}}, 48, Facing::outside, false);
        rotateVerticesX(wall, 0, pi / 2);
        scaleVertices(wall, 0, discShape);
        rotateVerticesX(wall, 0, discTilt);
        translateVertices(wall, 0, discCentre);
    }
    {
        // the disc's rim, last: the pictures are tinted by its pale warm colour
        ContentMesh& rim = addMesh(s, "rim", "EMBER");
        addTorus(rim, {0, 0, 0}, discRadius, 5, 64, 3, 2, false);
        scaleVertices(rim, 0, discShape);
        rotateVerticesX(rim, 0, discTilt);
        translateVertices(rim, 0, discCentre + Point{0, 0, 5});
    }
    // The body pass places its lights under the model-view matrix the shell pass left: that of the
    // last mesh drawn, the rim, whose centre it adds. The part puts the first light at the eye,
    // which that offset moves behind the body: with depth testing off the inner sides of far lobes
    // show through, their normals away from the eye, and this light tints them red. The second
    // light is written as where it should shine from less the rim's centre: a key above the camera,
    // in front of the body. Two lights only: lights stay switched on after their part, and later
    // scenes with fewer lights would inherit a third and fourth.
    const Point rimCentre = discCentre + Point{0, 0, 5};
    addLight(s, "behind", 0, 30, 250, 255, 70, 40);
    addLight(s, "key", -60 - rimCentre.x, 90 - rimCentre.y, 250 - rimCentre.z, 255, 245, 235);
    // Looking down a little below the disc's centre; the body hangs in the disc's upper half,
    // clear of the credits in its lower half.
    addCamera(s, "camera", eye, target);
    return s;
}

}  // namespace content
