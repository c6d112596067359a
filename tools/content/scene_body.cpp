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
    // A sphere pressed to a rounded oval, wider than high but not by much: the field stretches
    // every vertex along its own ray, so a wider oval throws its side lobes out to the disc's
    // narrowing upper rim, where their 1.2 shell, drawn before the disc and hidden only where the
    // disc lies behind it, sticks out onto the rust as loose red wire. This one keeps the shell
    // inside the rim at the field's peaks and still fills a tenth of the frame.
    const Point bodyShape{1.5f, 1.22f, 1.35f};
    // Its lower half is flattened to a keel, so the lobes that the field pushes downwards stop
    // short of the credits' heading while the body rides low enough to fill the disc's upper
    // middle, and its upper half raised into the room above it; its upper flanks are drawn in,
    // more the further out they lie, since a lobe thrown up and out towards the disc's narrowing
    // top corners is the one whose shell crosses the rim, while one straight up or straight out
    // has room.
    const float halfWidth = 27 * bodyShape.x;
    auto shapeBody = [&](ContentMesh& mesh) {
        addSphere(mesh, {0, 0, 0}, 27, 26, 36, true);
        scaleVertices(mesh, 0, bodyShape);
        for (Point& p : mesh.positions) {
            float out = p.x / halfWidth;
            p.y *= p.y < 0 ? 0.3f : 1.2f * (1 - 0.45f * out * out);
        }
    };
    shapeBody(body);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    shapeBody(shape);
    // The eye is at (0, -30, 250) and looks 9.5 degrees down, so the body at the origin hangs a
    // little above the frame's middle and the credits, fixed on the screen below it, have the band
    // under it. The disc stands a little above the line of sight, its normal pointing back at the
    // eye, and wraps the two closely: from near the top edge, over the body in its upper half and
    // the credits in its lower half, to a rim a line or two under the last credit row, with no
    // empty band between them.
    const Point eye{0, -30, 250};
    const float pitch = 9.5f * pi / 180, discPitch = 2.7f * pi / 180, discDistance = 813;
    const Point discCentre = eye + Point{0, -std::sin(discPitch), -std::cos(discPitch)} * discDistance;
    const Point target = eye + Point{0, -std::sin(pitch), -std::cos(pitch)} * discDistance;
    const float discTilt = -discPitch;
    const float discRadius = 790;
    const Point discShape{1.07f, 1.12f, 1};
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
