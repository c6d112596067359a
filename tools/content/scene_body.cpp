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
    // lobes reach out sideways, above the credits, rather than down into them. Large enough that
    // the body fills the upper half of the frame even where the field runs low.
    const Point bodyShape{1.65f, 0.8f, 1.4f};
    addSphere(body, {0, 0, 0}, 27, 26, 36, true);
    scaleVertices(body, 0, bodyShape);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    addSphere(shape, {0, 0, 0}, 27, 26, 36, true);
    scaleVertices(shape, 0, bodyShape);
    // The eye is at (0, -30, 250) and looks 27.6 degrees down, so the body at the origin rides
    // about 115 px above the middle of the frame and the credits have the lower third. The disc
    // lies on the line of sight, its normal pointing back at the eye.
    const Point eye{0, -30, 250};
    const float pitch = 18.5f * pi / 180, discDistance = 813;
    const Point discCentre = eye + Point{0, -std::sin(pitch), -std::cos(pitch)} * discDistance;
    const float discTilt = -pitch;
    const float discRadius = 820;
    {
        // A dark red disc behind the body, whole and in the middle of the corner brackets: the body
        // hangs in front of its upper half (the body's blend adds a share of what lies behind it),
        // and the credits read on the dark of its lower half. The disc switches depth testing back
        // on for what follows, so the body also hides its own far side.
        // It is turned to face the eye, so that it shows as a round disc and not as an ellipse
        // leaning back.
        ContentMesh& wall = addMesh(s, "wall", "NIGHT");
        addLathe(wall, {0, 0, 0}, Profile{{0, discRadius}, {0, 0}}, 48, Facing::outside, false);
        rotateVerticesX(wall, 0, pi / 2);
        rotateVerticesX(wall, 0, discTilt);
        translateVertices(wall, 0, discCentre);
    }
    {
        // the disc's rim, last: the pictures are tinted by its pale warm colour
        ContentMesh& rim = addMesh(s, "rim", "EMBER");
        addTorus(rim, {0, 0, 0}, discRadius, 5, 64, 3, 2, false);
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
    // Looking down through the disc's centre, which lands in the middle of the frame; the body
    // hangs in the disc's upper half, clear of the credits in its lower half.
    addCamera(s, "camera", eye, discCentre);
    return s;
}

}  // namespace content
