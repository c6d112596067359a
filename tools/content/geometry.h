// Procedural meshes for the demo's scenes, built in scene axes (y up) and converted to the file's
// axes only when written.
//
// How the renderer decides what shows: front faces are the ones that appear clockwise on screen,
// and a face's normal is (B - A) x (C - A). A clockwise face therefore always has its own normal
// pointing away from the viewer, so a lit surface built the obvious way is visible but dark. Solid
// surfaces here are emitted as the visible face (clockwise from the outside) plus two reversed copies
// that share its vertices: the copies face away from the viewer and are culled, but they turn the
// smoothed vertex normals, which the renderer lights with, towards the outside. The copies have no
// visible edges, so wire-frame passes draw each edge once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

struct Point {
    float x, y, z;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point operator*(Point a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Point operator*(float s, Point a) { return a * s; }
float dot(Point a, Point b);
Point cross(Point a, Point b);
float length(Point a);
Point normalised(Point a);

// Face flags of the file: bit 2 edge A-B visible, bit 1 B-C, bit 0 C-A.
constexpr uint16_t edgeAB = 4, edgeBC = 2, edgeCA = 1;

struct ContentFace {
    uint16_t a, b, c;
    uint16_t flags;
};

struct ContentMesh {
    std::string name;      // at most 15 characters
    std::string material;  // every face is bound to it
    std::vector<Point> positions;
    std::vector<float> u, v;  // one pair per vertex; written only when hasMapping
    bool hasMapping = false;
    std::vector<ContentFace> faces;
};

uint16_t addVertex(ContentMesh& mesh, Point p, float u = 0.0f, float v = 0.0f);

// A lit, filled surface triangle given counter-clockwise as seen from the side it faces (its
// outward normal (b - a) x (c - a)). `edges` uses the flags above for the logical edges a-b, b-c,
// c-a. Emits the visible face and its two hidden normal-turning copies.
void addSolidTriangle(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t edges = 7);
// Two solid triangles a-b-c and a-c-d without the diagonal's edge.
void addSolidQuad(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d);

// Wire-only drawing: one face whose visible edges are the segments a-b and, when c differs from
// b, b-c. Such a face is never meant to be filled.
void addLine(ContentMesh& mesh, Point a, Point b);
void addPolyline(ContentMesh& mesh, const std::vector<Point>& points, bool closed);

// Which side of a closed or open surface the camera looks at.
enum class Facing { outside, inside };

// Surfaces of revolution about the y axis through `base`: the profile is a list of (radius, height)
// pairs from bottom to top. Faceted puts separate vertices on every quad (flat facets); smooth
// shares them (a rounded body). `mapping` gives every vertex u around and v along the profile, in
// [0, 1), folded so that the seam's two columns get equal u.
struct Profile {
    std::vector<float> radius, height;
};
void addLathe(ContentMesh& mesh, Point base, const Profile& profile, int segments, Facing facing, bool smooth,
              bool mapping = false);
// A faceted lathe of visible faces only, without the normal-turning copies: seen from its inner
// side it is culled, so an open ring shows only where its outward side faces the eye. Lit, it reads
// dark (its normals point away from the viewer), which suits a dark surface.
void addOneSidedLathe(ContentMesh& mesh, Point base, const Profile& profile, int segments, Facing facing);
// A sphere with single pole vertices (so that a deformation that scales every vertex about the
// centre cannot tear it), optionally with the folded mapping above.
void addSphere(ContentMesh& mesh, Point centre, float radius, int rings, int segments, bool mapping);
// A torus about the axis through `centre`, in the plane orthogonal to `axis` (0 x, 1 y, 2 z).
void addTorus(ContentMesh& mesh, Point centre, float majorRadius, float minorRadius, int majorSegments,
              int minorSegments, int axis, bool smooth);
// Closed prism along y: the outline (x, z) counter-clockwise seen from above (+y), from y0 to y1,
// with its caps. Concave outlines are triangulated by ear clipping.
void addPrism(ContentMesh& mesh, const std::vector<float>& xz, float y0, float y1, Facing facing = Facing::outside,
              bool bottom = true);
void addBox(ContentMesh& mesh, Point min, Point max, Facing facing = Facing::outside);
// A box with its vertical edges cut off by `bevel`.
void addBevelledBox(ContentMesh& mesh, Point min, Point max, float bevel);
// Regular solids centred on `centre`: 0 tetrahedron, 1 octahedron, 2 icosahedron, 3 cube.
void addPolyhedron(ContentMesh& mesh, Point centre, float radius, int kind);
// A tube swept along a closed or open path, its ring turned to follow the path. Inside facing is
// for tunnels that the camera flies through.
// `keep` (segment, side) leaves out the panels it refuses, for lattices.
void addTube(ContentMesh& mesh, const std::vector<Point>& path, float radius, int sides, bool closed, Facing facing,
             const std::function<bool(size_t, int)>& keep = nullptr);
// One flat quad a-b-c-d (either way round) lit on the side `outward` points to.
void addFacingQuad(ContentMesh& mesh, Point a, Point b, Point c, Point d, Point outward);
// A height field over x in [x0, x1], z in [z0, z1], lit from above.
void addTerrain(ContentMesh& mesh, float x0, float z0, float x1, float z1, int cellsX, int cellsZ,
                const std::function<float(float, float)>& height);
// Wire grid in the plane y = height.
void addGrid(ContentMesh& mesh, float x0, float z0, float x1, float z1, int linesX, int linesZ, float height);

// Transforms of a range of vertices, from `first` to the end.
void translateVertices(ContentMesh& mesh, size_t first, Point offset);
void rotateVerticesY(ContentMesh& mesh, size_t first, float radians, Point about = {0, 0, 0});
void rotateVerticesX(ContentMesh& mesh, size_t first, float radians, Point about = {0, 0, 0});
void rotateVerticesZ(ContentMesh& mesh, size_t first, float radians, Point about = {0, 0, 0});
void scaleVertices(ContentMesh& mesh, size_t first, Point factors, Point about = {0, 0, 0});

// Mean vertex position, as the loader measures it.
Point meshCentre(const ContentMesh& mesh);
// Signed volume of the logical (outward) surface; positive for a closed solid seen from outside.
// Tests use it to check orientation.
double signedVolume(const ContentMesh& mesh);
// Ear-clipping triangulation of a simple polygon given counter-clockwise (x, y pairs); returns
// index triples.
std::vector<int> triangulate(const std::vector<float>& xy);

}  // namespace content
