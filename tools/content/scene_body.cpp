// ---- stil.3ds: part 2 -------------------------------------------------------------------------
#include <cmath>

#include "tools/content/scene_kit.h"

namespace content {

namespace {

// A ball of radius `radius` about the origin made of the six faces of a cube, each a grid of
// `steps` x `steps` squares pushed out onto the sphere, every vertex shared with its neighbours so
// the surface stays closed whatever moves them. It has no poles: a lathed sphere's pole is one
// vertex in a fan of slivers, and under the field each sliver turned its own way, a pinched
// spike in every frame. The mapping is the vertex's direction across and up (0 to 1), so the
// field reads the same cell on both sides of every edge.
void addBall(ContentMesh& mesh, float radius, int steps) {
    mesh.hasMapping = true;
    const size_t first = mesh.positions.size();
    auto vertexAt = [&](Point direction) {
        Point n = normalised(direction);
        // the cube's edges and corners are built by two or three faces: share what exists
        for (size_t k = first; k < mesh.positions.size(); ++k)
            if (length(mesh.positions[k] - n * radius) < 1e-3f * radius) return uint16_t(k);
        return addVertex(mesh, n * radius, 0.5f + 0.49f * n.x, 0.5f + 0.49f * n.y);
    };
    const Point axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // across x up = outward, so every square below is counter-clockwise from outside
            const Point out = axes[axis] * sign;
            const Point across = axes[(axis + 1) % 3] * sign, up = axes[(axis + 2) % 3];
            std::vector<uint16_t> grid;
            for (int j = 0; j <= steps; ++j)
                for (int i = 0; i <= steps; ++i) {
                    float a = 2 * float(i) / float(steps) - 1, b = 2 * float(j) / float(steps) - 1;
                    grid.push_back(vertexAt(out + across * a + up * b));
                }
            auto at = [&](int i, int j) { return grid[size_t(j * (steps + 1) + i)]; };
            for (int j = 0; j < steps; ++j)
                for (int i = 0; i < steps; ++i) {
                    // the squares' sides are the wire pass's lines, not their diagonals
                    addSolidTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), edgeAB | edgeBC);
                    addSolidTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1), edgeBC | edgeCA);
                }
        }
}

}  // namespace

// Mesh 0 is rebuilt every frame as field x (the template's vertex relative to its centre), the
// field 0 to 3.825: a ball whose vertices the plasma pushes in and out. Shared vertices keep the
// body closed whatever the field. The camera stands still at the scene's origin with the first
// light on it; depth testing is off, so only the near side (the front faces) shows.
ContentScene stilScene() {
    ContentScene s;
    s.entry = "stil.3ds";
    s.materials = {material("ORANGE FLAT", 255, 125, 0), matte("NIGHT", 60, 18, 12), matte("EMBER", 230, 200, 170)};
    ContentMesh& body = addMesh(s, "body", "ORANGE FLAT");
    // A ball pressed to a broad oval: the field stretches every vertex along its own ray, and
    // the round disc has the most room across its upper middle, so the body is wide there. Any
    // lobe that reached past the rim would show on the rust, since the disc is what covers the
    // part's wire shell; this size keeps every lobe inside at the field's peaks.
    const Point bodyShape{1.36f, 1.22f, 1.35f};
    // Its lower half is flattened to a keel, so the lobes that the field pushes downwards stop
    // short of the credits' heading; its upper flanks are drawn in, more the further out they lie,
    // since a lobe thrown up and out meets the disc's narrowing top, while one straight up or
    // straight out has room.
    const float halfWidth = 27 * bodyShape.x;
    // The eye stands at the scene's origin, so the part's 1.2 shell, scaled about the origin, lies
    // along the eye's own rays: it shows exactly behind the body's outline, and the disc drawn after
    // it covers it wherever the body is inside the disc.
    const Point eye{0, 0, 0};
    const Point target{0, -134, -802};  // 9.5 degrees down
    const Point forward = normalised(target - eye);
    const Point up{0, -forward.z, forward.y};
    // The body hangs 250 from the eye, a little above the line of sight.
    const Point bodyCentre{0, 14, -250};
    // The field scales every vertex about the mesh's mean vertex position. Moved 90 towards the
    // eye from the body, that centre makes a lobe that swells grow away from the eye as much as
    // outwards, so on screen the field's peaks reach about 1.3 times the body's usual size
    // instead of twice: the body holds a steady share of the frame and can be larger inside the
    // same disc. The mean is moved there by as many vertices again, on no face, at the point
    // that balances the body's own.
    const float scaleDepth = 90;
    const Point scaleCentre = bodyCentre - normalised(bodyCentre - eye) * scaleDepth;
    // the ball's radius against the earlier body's 27, for the farther scaling centre. Built as a
    // ball rather than a lathed sphere, the body also stands taller in the disc: the lathe's
    // slivers round its lower pole had folded under the field into a crease along the keel.
    const float grow = 2.37f;
    auto shapeBody = [&](ContentMesh& mesh) {
        addBall(mesh, 27 * grow, 12);
        scaleVertices(mesh, 0, bodyShape);
        for (Point& p : mesh.positions) {
            float out = p.x / (halfWidth * grow);
            p.y *= p.y < 0 ? 0.3f : 1 - 0.45f * out * out;
        }
        translateVertices(mesh, 0, bodyCentre);
        Point mean{0, 0, 0};
        for (const Point& p : mesh.positions) mean = mean + p;
        const size_t count = mesh.positions.size();
        mean = mean * (1.0f / float(count));
        const Point balance = scaleCentre * 2 - mean;
        for (size_t i = 0; i < count; ++i) addVertex(mesh, balance, 0.5f, 0.5f);
    };
    shapeBody(body);
    ContentMesh& shape = addMesh(s, "shape", "ORANGE FLAT");
    shapeBody(shape);
    // The disc stands square to the line of sight, so it projects as an ellipse of its own
    // proportions; drawn three quarters as wide as high, it shows round on the frame, which the
    // part's square projection stretches to 4:3. Its centre and radius are chosen on screen:
    // centre 238 px down the frame, radius 212 px, so a margin stays above it, the credits read
    // across its lower part under the body, and it reaches into the frame's lower quarter while
    // staying inside the corner brackets. It lies beyond the deepest the field pushes the body.
    const float discDepth = 900, screenRadius = 212, screenCentreY = 238, tanHalfView = std::tan(55 * pi / 180);
    const float unitsPerPixel = discDepth * tanHalfView / 240;
    const Point discCentre = eye + forward * discDepth + up * ((240 - screenCentreY) * unitsPerPixel);
    const float discTilt = -std::asin(-forward.y);
    const Point discShape{screenRadius * unitsPerPixel * 0.75f, screenRadius * unitsPerPixel, 1};
    {
        // A dark red disc behind the body: the body hangs in front of its upper half (the body's
        // blend adds a share of what lies behind it), and the credits read on the dark of its
        // lower half. The disc switches depth testing back on for what follows, so the body also
        // hides its own far side.
        ContentMesh& wall = addMesh(s, "wall", "NIGHT");
        addLathe(wall, {0, 0, 0}, Profile{{0, 1}, {0, 0}}, 64, Facing::outside, false);
        rotateVerticesX(wall, 0, pi / 2);
        scaleVertices(wall, 0, discShape);
        rotateVerticesX(wall, 0, discTilt);
        translateVertices(wall, 0, discCentre);
    }
    const Point rimCentre = discCentre - forward * 5;
    {
        // the disc's rim, last: the pictures are tinted by its pale warm colour
        ContentMesh& rim = addMesh(s, "rim", "EMBER");
        addTorus(rim, {0, 0, 0}, 1, 5 / discShape.y, 64, 3, 2, false);
        scaleVertices(rim, 0, discShape);
        rotateVerticesX(rim, 0, discTilt);
        translateVertices(rim, 0, rimCentre);
    }
    // The body pass places its lights under the model-view matrix the shell pass left: that of the
    // last mesh drawn, the rim, whose centre it adds. The part puts the first light at the eye,
    // which that offset moves behind the body: with depth testing off the inner sides of far lobes
    // show through, their normals away from the eye, and this light tints them red. The second
    // light is written as where it should shine from less the rim's centre: a key above and left
    // of the camera, in front of the body. Two lights only: lights stay switched on after their
    // part, and later scenes with fewer lights would inherit a third and fourth.
    addLight(s, "behind", 0, 0, 0, 255, 70, 40);
    addLight(s, "key", -60 - rimCentre.x, 120 - rimCentre.y, 0 - rimCentre.z, 255, 245, 235);
    addCamera(s, "camera", eye, target);
    return s;
}

}  // namespace content
