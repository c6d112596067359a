/*
 * Builds triangle meshes by appending to a ContentMesh: shape generators compute points, addVertex
 * stores them and hands back indices, and faces refer to those indices. A generator of filled
 * surfaces works out a rough outward direction for each panel and passes it to the oriented
 * helpers, which pick the winding and end in addSolidTriangle, so index order inside a generator
 * matters little. Wire shapes go through addLine and addPolyline and carry no orientation. Since
 * everything is appended, several shapes can share one mesh, and the transforms at the end work on
 * the vertices from a given index onwards. The mesh is the sole state passed between calls.
 */
#include "tools/content/geometry.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace content {

namespace {

constexpr float pi = 3.14159265358979f;

// Orders a triangle so that its logical normal agrees with `outward`, then emits it.
void addOrientedTriangle(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, Point outward, uint16_t edges) {
    // Only the sign of the dot product counts, so neither the normal nor `outward` has to be of
    // unit length. A product of exactly zero, as from a degenerate triangle, keeps the order
    // given.
    const Point& pa = mesh.positions[a];
    Point n = cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
    if (dot(n, outward) < 0) {
        // reversed: a-c-b; the logical edges a-b, b-c, c-a become c-a, b-c, a-b
        uint16_t reversed = uint16_t((edges & edgeAB ? edgeCA : 0) | (edges & edgeBC ? edgeBC : 0) |
                                     (edges & edgeCA ? edgeAB : 0));
        // The flags must move with the corners or wire passes would draw the wrong sides: edges 6
        // (a-b and b-c) becomes 3 here (c-a and b-c of the new order).
        addSolidTriangle(mesh, a, c, b, reversed);
    } else {
        addSolidTriangle(mesh, a, b, c, edges);
    }
}

// A quad a-b-c-d (a ring, either way round) whose outward side is `outward`.
void addOrientedQuad(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d, Point outward) {
    // The cross product of the two diagonals gives a mean normal, which also works when the four
    // corners are not quite in one plane. Reversing to a-d-c-b keeps a as the first corner, so the
    // quad is split along the same diagonal a-c either way round.
    Point n = cross(mesh.positions[c] - mesh.positions[a], mesh.positions[d] - mesh.positions[b]);
    if (dot(n, outward) < 0)
        addSolidQuad(mesh, a, d, c, b);
    else
        addSolidQuad(mesh, a, b, c, d);
}

// Turns an outward direction round for surfaces looked at from inside. The oriented helpers then
// flip the winding by themselves, so generators need no separate inside case.
Point facingSign(Point n, Facing facing) { return facing == Facing::outside ? n : n * -1.0f; }

}  // namespace

float dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Point a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of dividing by zero, so a caller can get a result
// that is not of unit length.
Point normalised(Point a) {
    float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

// Positions, u and v grow together, so one index is good for all three. The assertion lets the
// count reach 65535, which makes 65534 the highest index handed out.
uint16_t addVertex(ContentMesh& mesh, Point p, float u, float v) {
    // the file's vertex indices are 16 bits: a generator that makes more has a fault
    assert(mesh.positions.size() < 65535 && "a mesh has more vertices than the file can index");
    mesh.positions.push_back(p);
    mesh.u.push_back(u);
    mesh.v.push_back(v);
    return uint16_t(mesh.positions.size() - 1);
}

// Two reversed copies are needed, not one: with N as the outward normal, the visible face adds -N
// to a vertex's sum and each copy adds +N, so one copy would cancel to zero while two leave +N.
// addOneSidedLathe relies on the order here, visible face first in each group of three.
void addSolidTriangle(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t edges) {
    // The visible face is a-c-b: clockwise from outside. Its edges A-B, B-C, C-A are the logical
    // c-a, b-c, a-b.
    uint16_t flags = uint16_t((edges & edgeCA ? edgeAB : 0) | (edges & edgeBC ? edgeBC : 0) |
                              (edges & edgeAB ? edgeCA : 0));
    mesh.faces.push_back({a, c, b, flags});
    mesh.faces.push_back({a, b, c, 0});
    mesh.faces.push_back({a, b, c, 0});
}

void addSolidQuad(ContentMesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    // The diagonal a-c is the logical c-a of the first triangle and a-b of the second, so those
    // are the two flags left out.
    addSolidTriangle(mesh, a, b, c, edgeAB | edgeBC);
    addSolidTriangle(mesh, a, c, d, edgeBC | edgeCA);
}

void addLine(ContentMesh& mesh, Point a, Point b) {
    uint16_t ia = addVertex(mesh, a), ib = addVertex(mesh, b);
    // Repeating b as the third corner gives a face without area, and flagging a-b alone keeps the
    // segment from being drawn a second time on the way back.
    mesh.faces.push_back({ia, ib, ib, edgeAB});
}

// Consecutive faces share the stored vertices. With four points, a closed path becomes the indices
// 0 1 2 3 0 and gives faces 0-1-2 and 2-3-0; an open one gives 0-1-2 and then the single segment
// 2-3-3. The side c-a is left unflagged because it is a chord, not part of the path.
void addPolyline(ContentMesh& mesh, const std::vector<Point>& points, bool closed) {
    if (points.size() < 2) return;
    std::vector<uint16_t> index;
    for (Point p : points) index.push_back(addVertex(mesh, p));
    if (closed) index.push_back(index.front());
    size_t i = 0;
    // two segments per face where the path allows
    for (; i + 2 < index.size(); i += 2) mesh.faces.push_back({index[i], index[i + 1], index[i + 2], edgeAB | edgeBC});
    if (i + 1 < index.size()) mesh.faces.push_back({index[i], index[i + 1], index[i + 1], edgeAB});
}

void addLathe(ContentMesh& mesh, Point base, const Profile& profile, int segments, Facing facing, bool smooth,
              bool mapping) {
    size_t rows = profile.radius.size();
    // Returns before touching the mesh, which also keeps the divisions by segments and by rows - 1
    // below away from zero.
    if (rows < 2 || segments < 3) return;
    if (mapping) mesh.hasMapping = true;
    auto at = [&](int i, size_t j) {
        // Taking i modulo segments makes the closing column land on exactly the same coordinates
        // as column 0, so no crack opens at the seam. The minus sign on the sine makes the angle
        // run counter-clockwise seen from above.
        float angle = 2 * pi * float(i % segments) / float(segments);
        float r = profile.radius[j];
        return base + Point{r * std::cos(angle), profile.height[j], -r * std::sin(angle)};
    };
    auto mapU = [&](int i) {
        // folded: 0 at the seam, 1 opposite it, so both sides of the seam read the same cell
        float t = float(i % segments) / float(segments);
        // With 8 segments, column 0 gets 0, columns 2 and 6 both get 0.4995 and column 4 gets
        // 0.999. The factor 0.999 keeps the value below 1.
        return 0.999f * (1.0f - std::fabs(2.0f * t - 1.0f));
    };
    auto mapV = [&](size_t j) { return 0.999f * float(j) / float(rows - 1); };
    // outward direction of a profile segment, for the ring at angle i
    auto outwardAt = [&](size_t j0, size_t j1, float angle) {
        float dr = profile.radius[j1] - profile.radius[j0];
        float dh = profile.height[j1] - profile.height[j0];
        Point radial{std::cos(angle), 0, -std::sin(angle)};
        // This is the profile segment (dr, dh) turned by a right angle. A cylinder wall (dr = 0,
        // dh > 0) gives the radial direction; a cone closing from radius 2 to 0 over height 1
        // gives radial * 1 plus 2 upwards. The profile must run from bottom to top, because the
        // opposite order reverses the result.
        return facingSign(radial * dh + Point{0, -dr, 0}, facing);
    };

    if (smooth) {
        // shared vertices; a row of zero radius is one vertex
        std::vector<std::vector<uint16_t>> grid(rows);
        for (size_t j = 0; j < rows; ++j) {
            if (profile.radius[j] == 0.0f) {
                // addVertex runs once here and its index is copied into every column, so the loop
                // below can index a pole row like any other. The test is for a radius of exactly
                // zero; a merely tiny one gets a full ring of vertices.
                grid[j].assign(size_t(segments), addVertex(mesh, at(0, j), 0.5f, mapV(j)));
            } else {
                for (int i = 0; i < segments; ++i) grid[j].push_back(addVertex(mesh, at(i, j), mapU(i), mapV(j)));
            }
        }
        for (size_t j = 0; j + 1 < rows; ++j) {
            for (int i = 0; i < segments; ++i) {
                int i1 = (i + 1) % segments;
                // The half step aims at the middle of the panel, where the direction stands clear
                // of both side edges.
                float angle = 2 * pi * (float(i) + 0.5f) / float(segments);
                Point out = outwardAt(j, j + 1, angle);
                uint16_t a = grid[j][size_t(i)], b = grid[j][size_t(i1)], c = grid[j + 1][size_t(i1)],
                         d = grid[j + 1][size_t(i)];
                // At a pole two corners of the quad are the same vertex, so one triangle is
                // enough. Only its ring edge is flagged (c-d above a bottom pole, a-b below a top
                // one); the spokes to the pole stay out of wire passes.
                if (profile.radius[j] == 0.0f)
                    addOrientedTriangle(mesh, a, c, d, out, edgeBC);
                else if (profile.radius[j + 1] == 0.0f)
                    addOrientedTriangle(mesh, a, b, c, out, edgeAB);
                else
                    addOrientedQuad(mesh, a, b, c, d, out);
            }
        }
        return;
    }
    for (size_t j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i < segments; ++i) {
            float angle = 2 * pi * (float(i) + 0.5f) / float(segments);
            Point out = outwardAt(j, j + 1, angle);
            // Four fresh vertices per panel keep neighbouring facets from smoothing into each
            // other. The price is 4 * segments * (rows - 1) vertices against the 16-bit limit: 32
            // segments and 5 rows take 512.
            uint16_t a = addVertex(mesh, at(i, j)), b = addVertex(mesh, at(i + 1, j)),
                     c = addVertex(mesh, at(i + 1, j + 1)), d = addVertex(mesh, at(i, j + 1));
            if (profile.radius[j] == 0.0f)
                addOrientedTriangle(mesh, a, c, d, out, edgeBC | edgeCA | edgeAB);
            else if (profile.radius[j + 1] == 0.0f)
                addOrientedTriangle(mesh, a, b, c, out, edgeAB | edgeBC | edgeCA);
            else
                addOrientedQuad(mesh, a, b, c, d, out);
        }
    }
}

void addOneSidedLathe(ContentMesh& mesh, Point base, const Profile& profile, int segments, Facing facing) {
    // addLathe emits every face as the visible one followed by its two reversed copies
    // (addSolidTriangle); keeping the first of each three leaves the surface seen from one side only
    size_t first = mesh.faces.size();
    // The lathe has to be faceted or smooth without mattering to the thinning, but its faces must
    // come in whole groups of three, which holds because every branch of addLathe ends in
    // addSolidTriangle.
    addLathe(mesh, base, profile, segments, facing, false);
    size_t kept = first;
    // Compacts in place: `kept` never runs ahead of i, so no face is overwritten before it is
    // read. Faces before `first` belong to earlier shapes and stay as they are. For six new faces,
    // the first and fourth survive.
    for (size_t i = first; i < mesh.faces.size(); i += 3) mesh.faces[kept++] = mesh.faces[i];
    mesh.faces.resize(kept);
}

void addSphere(ContentMesh& mesh, Point centre, float radius, int rings, int segments, bool mapping) {
    Profile p;
    for (int j = 0; j <= rings; ++j) {
        float phi = pi * float(j) / float(rings);
        float r = radius * std::sin(phi);
        // The poles are set to exactly zero because the sine of a rounded pi is not, and addLathe
        // recognises a pole by that exact value. Heights start at -radius, which gives the
        // bottom-to-top order the lathe expects. The result has 2 + (rings - 1) * segments
        // vertices.
        p.radius.push_back(j == 0 || j == rings ? 0.0f : r);
        p.height.push_back(-radius * std::cos(phi));
    }
    addLathe(mesh, centre, p, segments, Facing::outside, true, mapping);
}

void addTorus(ContentMesh& mesh, Point centre, float majorRadius, float minorRadius, int majorSegments,
              int minorSegments, int axis, bool smooth) {
    // built about y, then the axes are swapped
    auto place = [&](Point p) {
        // Swapping two axes mirrors the shape and would turn its winding over. That does no harm
        // because the outward direction below goes through the same swap before addOrientedQuad
        // compares the two.
        if (axis == 0) p = {p.y, p.x, p.z};
        if (axis == 2) p = {p.x, p.z, p.y};
        return centre + p;
    };
    auto ring = [&](int i, int j) {
        float a = 2 * pi * float(i % majorSegments) / float(majorSegments);
        float b = 2 * pi * float(j % minorSegments) / float(minorSegments);
        Point radial{std::cos(a), 0, std::sin(a)};
        Point n = radial * std::cos(b) + Point{0, std::sin(b), 0};
        return place(radial * majorRadius + n * minorRadius);
    };
    std::vector<uint16_t> grid;
    if (smooth) {
        // Stored ring by ring, so vertex (i, j) sits at i * minorSegments + j, the formula used
        // below when the quads look their corners up.
        for (int i = 0; i < majorSegments; ++i)
            for (int j = 0; j < minorSegments; ++j) grid.push_back(addVertex(mesh, ring(i, j)));
    }
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            // outward: from the tube's core line through the middle of the quad
            float a = 2 * pi * (float(i) + 0.5f) / float(majorSegments);
            float b = 2 * pi * (float(j) + 0.5f) / float(minorSegments);
            Point radial{std::cos(a), 0, std::sin(a)};
            // place also adds the centre, which is taken off again because a direction is wanted
            // here, not a position.
            Point out = place(radial * std::cos(b) + Point{0, std::sin(b), 0}) - centre;
            uint16_t q[4];
            int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) {
                // The wrap in both directions joins the last ring to the first and closes the
                // tube's cross-section.
                int ii = (i + di[k]) % majorSegments, jj = (j + dj[k]) % minorSegments;
                q[k] = smooth ? grid[size_t(ii * minorSegments + jj)] : addVertex(mesh, ring(ii, jj));
            }
            addOrientedQuad(mesh, q[0], q[1], q[2], q[3], out);
        }
    }
}

// Cuts off one convex corner at a time until three are left, so a simple polygon of n corners
// gives n - 2 triangles. For the unit square 0 1 2 3 the first ear is 3-0-1 and the rest is 1-2-3.
// Fewer than three points give an empty result. The triples index the input points, and their
// winding is counter-clockwise like the input's.
std::vector<int> triangulate(const std::vector<float>& xy) {
    int n = int(xy.size() / 2);
    std::vector<int> result;
    std::vector<int> remaining(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) remaining[size_t(i)] = i;
    auto px = [&](int i) { return xy[size_t(2 * i)]; };
    auto py = [&](int i) { return xy[size_t(2 * i + 1)]; };
    // Twice the signed area of a-b-c, positive for a left turn.
    auto crossAt = [&](int a, int b, int c) {
        return (px(b) - px(a)) * (py(c) - py(a)) - (py(b) - py(a)) * (px(c) - px(a));
    };
    // Points on the border count as inside, so a corner touching a candidate ear blocks it.
    auto inside = [&](int p, int a, int b, int c) {
        return crossAt(a, b, p) >= 0 && crossAt(b, c, p) >= 0 && crossAt(c, a, p) >= 0;
    };
    int guard = 0;
    while (remaining.size() > 3 && guard < 10000) {
        ++guard;
        bool clipped = false;
        size_t m = remaining.size();
        for (size_t k = 0; k < m; ++k) {
            int a = remaining[(k + m - 1) % m], b = remaining[k], c = remaining[(k + 1) % m];
            // Zero is refused as well, so a corner on a straight line is not cut off as an ear of
            // no area.
            if (crossAt(a, b, c) <= 0) continue;  // reflex corner
            bool empty = true;
            for (int p : remaining) {
                if (p == a || p == b || p == c) continue;
                if (inside(p, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            result.insert(result.end(), {a, b, c});
            // Erasing keeps the order of the others, so neighbours in `remaining` are still
            // neighbours on the shrunken outline. The scan then starts again, as the cut may have
            // turned other corners into ears.
            remaining.erase(remaining.begin() + long(k));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest rather than loop
    }
    if (remaining.size() == 3) result.insert(result.end(), {remaining[0], remaining[1], remaining[2]});
    return result;
}

// The outline may run either way round, but y0 must be the lower end, since the caps' outward
// directions are fixed as down for y0 and up for y1. Caps and walls have their own vertices, which
// keeps the rim sharp: n corners take 6n vertices with both caps, 24 for a box.
void addPrism(ContentMesh& mesh, const std::vector<float>& xz, float y0, float y1, Facing facing, bool bottom) {
    int n = int(xz.size() / 2);
    if (n < 3) return;
    // make the outline counter-clockwise in the (x, -z) plane, the plane seen from above
    std::vector<float> xy;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Shoelace sum, twice the signed area. The corner order addBox uses gives -2 for a unit
        // square, so boxes go through the reversal below.
        area += double(xz[size_t(2 * i)]) * -xz[size_t(2 * j + 1)] - double(xz[size_t(2 * j)]) * -xz[size_t(2 * i + 1)];
    }
    std::vector<float> outline = xz;
    if (area < 0) {
        for (int i = 0; i < n; ++i) {
            // Reverses the order of the points while keeping each (x, z) pair together.
            // triangulate needs this: in a clockwise outline it would take the convex corners for
            // reflex ones.
            outline[size_t(2 * i)] = xz[size_t(2 * (n - 1 - i))];
            outline[size_t(2 * i + 1)] = xz[size_t(2 * (n - 1 - i) + 1)];
        }
    }
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {outline[size_t(2 * i)], -outline[size_t(2 * i + 1)]});
    std::vector<int> tris = triangulate(xy);
    // Pass 0 is the bottom cap and pass 1 the top one; without a bottom the loop starts at 1.
    for (int cap = bottom ? 0 : 1; cap < 2; ++cap) {
        float y = cap ? y1 : y0;
        Point out = facingSign({0, cap ? 1.0f : -1.0f, 0}, facing);
        std::vector<uint16_t> index;
        for (int i = 0; i < n; ++i) index.push_back(addVertex(mesh, {outline[size_t(2 * i)], y, outline[size_t(2 * i + 1)]}));
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            uint16_t a = index[size_t(tris[t])], b = index[size_t(tris[t + 1])], c = index[size_t(tris[t + 2])];
            // an edge is a visible outline edge when its corners are neighbours on the outline
            auto neighbours = [&](int p, int q) { return (p + 1) % n == q || (q + 1) % n == p; };
            // For a box, triangle 3-0-1 flags 3-0 and 0-1 but not 1-3, the diagonal.
            // addOrientedTriangle moves the flags along when it turns a triangle round, as it must
            // for one of the two caps.
            uint16_t edges = uint16_t((neighbours(tris[t], tris[t + 1]) ? edgeAB : 0) |
                                      (neighbours(tris[t + 1], tris[t + 2]) ? edgeBC : 0) |
                                      (neighbours(tris[t + 2], tris[t]) ? edgeCA : 0));
            addOrientedTriangle(mesh, a, b, c, out, edges);
        }
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Point p{outline[size_t(2 * i)], 0, outline[size_t(2 * i + 1)]};
        Point q{outline[size_t(2 * j)], 0, outline[size_t(2 * j + 1)]};
        // counter-clockwise in (x, -z): the outward normal of an edge (dx, dz) is (-dz, dx) in (x, z)
        Point edge = q - p;
        Point out = facingSign({-edge.z, 0, edge.x}, facing);
        uint16_t a = addVertex(mesh, {p.x, y0, p.z}), b = addVertex(mesh, {q.x, y0, q.z}),
                 c = addVertex(mesh, {q.x, y1, q.z}), d = addVertex(mesh, {p.x, y1, p.z});
        addOrientedQuad(mesh, a, b, c, d, out);
    }
}

// min has to be the smaller corner in y, as addPrism tells the caps apart by it. The order in x
// and z is free.
void addBox(ContentMesh& mesh, Point min, Point max, Facing facing) {
    addPrism(mesh, {min.x, min.z, max.x, min.z, max.x, max.z, min.x, max.z}, min.y, max.y, facing);
}

// The outline has eight corners, two for each cut edge. bevel must stay below half the shorter of
// the x and z sides, or the outline crosses itself and can't be triangulated properly.
void addBevelledBox(ContentMesh& mesh, Point min, Point max, float bevel) {
    float b = bevel;
    addPrism(mesh,
             {min.x + b, min.z, max.x - b, min.z, max.x, min.z + b, max.x, max.z - b, max.x - b, max.z, min.x + b,
              max.z, min.x, max.z - b, min.x, min.z + b},
             min.y, max.y);
}

void addPolyhedron(ContentMesh& mesh, Point centre, float radius, int kind) {
    std::vector<Point> v;
    std::vector<int> f;  // triangles or, for the cube, quads
    if (kind == 0) {
        // The corner order of these triples needs no care: each triangle is turned by its own
        // centroid further down, which works because the solids are convex and surround the
        // centre.
        v = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
        f = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    } else if (kind == 1) {
        v = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        f = {0, 2, 4, 0, 4, 3, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 3, 1, 3, 4, 1, 4, 2};
    } else if (kind == 2) {
        float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
             {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
             3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    } else {
        // Any other kind ends up here. A cube's corner lies at h * sqrt(3) from the centre, so
        // this h puts the corners at `radius`, as for the other solids.
        float h = radius / std::sqrt(3.0f);
        addBox(mesh, centre - Point{h, h, h}, centre + Point{h, h, h});
        return;
    }
    for (size_t i = 0; i + 2 < f.size(); i += 3) {
        Point p[3];
        uint16_t idx[3];
        for (int k = 0; k < 3; ++k) {
            // The tables hold corners of differing lengths (about 1.9 for the icosahedron);
            // normalising first makes `radius` the distance from centre to corner. Each triangle
            // gets its own three vertices, so the facets stay flat.
            p[k] = centre + normalised(v[size_t(f[i + size_t(k)])]) * radius;
            idx[k] = addVertex(mesh, p[k]);
        }
        Point out = (p[0] + p[1] + p[2]) * (1.0f / 3.0f) - centre;
        addOrientedTriangle(mesh, idx[0], idx[1], idx[2], out, edgeAB | edgeBC | edgeCA);
    }
}

void addFacingQuad(ContentMesh& mesh, Point a, Point b, Point c, Point d, Point outward) {
    uint16_t ia = addVertex(mesh, a), ib = addVertex(mesh, b), ic = addVertex(mesh, c), id = addVertex(mesh, d);
    addOrientedQuad(mesh, ia, ib, ic, id, outward);
}

// Puts a ring of `sides` points round each path point and joins neighbouring rings with flat
// quads. An open tube gets no end caps.
void addTube(ContentMesh& mesh, const std::vector<Point>& path, float radius, int sides, bool closed, Facing facing,
             const std::function<bool(size_t, int)>& keep) {
    size_t n = path.size();
    if (n < 2) return;
    // Direction from the previous point to the next, which makes a ring halve the bend at its
    // point. The ends of an open path use the one neighbour they have.
    auto tangentAt = [&](size_t i) {
        Point a = path[closed ? (i + n - 1) % n : (i == 0 ? 0 : i - 1)];
        Point b = path[closed ? (i + 1) % n : (i + 1 < n ? i + 1 : n - 1)];
        return normalised(b - a);
    };
    // parallel transport of a reference direction along the path
    std::vector<Point> side(n), up(n);
    Point t0 = tangentAt(0);
    // The reference must not be parallel to the tangent or the cross product vanishes, so a steep
    // start uses x instead of y.
    Point ref = std::fabs(t0.y) < 0.9f ? Point{0, 1, 0} : Point{1, 0, 0};
    side[0] = normalised(cross(t0, ref));
    for (size_t i = 1; i < n; ++i) {
        Point t = tangentAt(i);
        // Removing the part along the new tangent carries the previous side direction over with as
        // little turning as possible, so rings don't spin between points. A side lying exactly
        // along the new tangent would leave nothing to normalise.
        Point s = side[i - 1] - t * dot(side[i - 1], t);
        side[i] = normalised(s);
    }
    // a closed path may come back twisted: spread the twist over the whole loop
    float twist = 0;
    if (closed) {
        // Carries the last side direction on to point 0 once more and measures its angle against
        // the direction the loop started with.
        Point t = tangentAt(0);
        Point s = normalised(side[n - 1] - t * dot(side[n - 1], t));
        Point u0 = cross(t, side[0]);
        twist = std::atan2(dot(s, u0), dot(s, side[0]));
    }
    std::vector<std::vector<Point>> rings(n);
    for (size_t i = 0; i < n; ++i) {
        Point t = tangentAt(i);
        // With 8 points and a twist of 0.8, ring 4 is turned by -0.4 and ring 7 by -0.7; the step
        // back to ring 0 takes up the remaining 0.1. An open path has twist 0.
        float correction = -twist * float(i) / float(n);
        Point s0 = side[i], u0 = cross(t, s0);
        Point s = s0 * std::cos(correction) + u0 * std::sin(correction);
        Point u = cross(t, s);
        for (int k = 0; k < sides; ++k) {
            float a = 2 * pi * float(k) / float(sides);
            rings[i].push_back(path[i] + (s * std::cos(a) + u * std::sin(a)) * radius);
        }
    }
    // A closed path has one more segment than an open one, from the last point back to the first.
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        size_t i1 = (i + 1) % n;
        for (int k = 0; k < sides; ++k) {
            // Asked before any vertex is added, so refused panels cost nothing against the vertex
            // limit. Side k is the panel between ring points k and k + 1.
            if (keep && !keep(i, k)) continue;
            int k1 = (k + 1) % sides;
            Point pa = rings[i][size_t(k)], pb = rings[i][size_t(k1)], pc = rings[i1][size_t(k1)], pd = rings[i1][size_t(k)];
            Point mid = (pa + pb + pc + pd) * 0.25f;
            Point axis = (path[i] + path[i1]) * 0.5f;
            Point out = facingSign(mid - axis, facing);
            uint16_t a = addVertex(mesh, pa), b = addVertex(mesh, pb), c = addVertex(mesh, pc), d = addVertex(mesh, pd);
            addOrientedQuad(mesh, a, b, c, d, out);
        }
    }
}

// Both cell counts must be above zero. Each cell has its own four vertices, giving flat facets:
// 100 by 100 cells take 40000, while 128 by 128 would need 65536 and pass the limit. `height` is
// called anew for corners that cells share, so it must give equal results for equal points, or
// gaps appear.
void addTerrain(ContentMesh& mesh, float x0, float z0, float x1, float z1, int cellsX, int cellsZ,
                const std::function<float(float, float)>& height) {
    float dx = (x1 - x0) / float(cellsX), dz = (z1 - z0) / float(cellsZ);
    for (int i = 0; i < cellsX; ++i) {
        for (int j = 0; j < cellsZ; ++j) {
            float xa = x0 + dx * float(i), xb = xa + dx, za = z0 + dz * float(j), zb = za + dz;
            uint16_t a = addVertex(mesh, {xa, height(xa, za), za}), b = addVertex(mesh, {xb, height(xb, za), za}),
                     c = addVertex(mesh, {xb, height(xb, zb), zb}), d = addVertex(mesh, {xa, height(xa, zb), zb});
            addOrientedQuad(mesh, a, b, c, d, {0, 1, 0});
        }
    }
}

// The lines include both borders: 5 lines from 0 to 8 stand at 0, 2, 4, 6 and 8. Each direction
// needs at least two lines, as the spacing divides by the count less one.
void addGrid(ContentMesh& mesh, float x0, float z0, float x1, float z1, int linesX, int linesZ, float height) {
    for (int i = 0; i < linesX; ++i) {
        float x = x0 + (x1 - x0) * float(i) / float(linesX - 1);
        addLine(mesh, {x, height, z0}, {x, height, z1});
    }
    for (int j = 0; j < linesZ; ++j) {
        float z = z0 + (z1 - z0) * float(j) / float(linesZ - 1);
        addLine(mesh, {x0, height, z}, {x1, height, z});
    }
}

// Passing the value mesh.positions.size() had before a part was added moves that part alone.
void translateVertices(ContentMesh& mesh, size_t first, Point offset) {
    for (size_t i = first; i < mesh.positions.size(); ++i) mesh.positions[i] = mesh.positions[i] + offset;
}

// A positive angle turns +x towards -z, the same sense in which addLathe counts its segments.
// Rotations leave the winding valid, so faces need no change.
void rotateVerticesY(ContentMesh& mesh, size_t first, float radians, Point about) {
    float c = std::cos(radians), s = std::sin(radians);
    for (size_t i = first; i < mesh.positions.size(); ++i) {
        Point p = mesh.positions[i] - about;
        mesh.positions[i] = about + Point{c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
    }
}

// A positive angle turns +y towards +z.
void rotateVerticesX(ContentMesh& mesh, size_t first, float radians, Point about) {
    float c = std::cos(radians), s = std::sin(radians);
    for (size_t i = first; i < mesh.positions.size(); ++i) {
        Point p = mesh.positions[i] - about;
        mesh.positions[i] = about + Point{p.x, c * p.y - s * p.z, s * p.y + c * p.z};
    }
}

// A positive angle turns +x towards +y.
void rotateVerticesZ(ContentMesh& mesh, size_t first, float radians, Point about) {
    float c = std::cos(radians), s = std::sin(radians);
    for (size_t i = first; i < mesh.positions.size(); ++i) {
        Point p = mesh.positions[i] - about;
        mesh.positions[i] = about + Point{c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    }
}

// Factors should be positive: a negative one mirrors the part, and the faces keep their old order,
// so their outward side would turn over.
void scaleVertices(ContentMesh& mesh, size_t first, Point factors, Point about) {
    for (size_t i = first; i < mesh.positions.size(); ++i) {
        Point p = mesh.positions[i] - about;
        mesh.positions[i] = about + Point{p.x * factors.x, p.y * factors.y, p.z * factors.z};
    }
}

// Each stored vertex counts once, so corners that facets duplicate weigh more. A box of height 1
// built without its bottom has 12 vertices at the top and 8 below, which puts the centre at 0.6 of
// the height. An empty mesh gives the origin.
Point meshCentre(const ContentMesh& mesh) {
    Point sum{0, 0, 0};
    for (Point p : mesh.positions) sum = sum + p;
    return mesh.positions.empty() ? sum : sum * (1.0f / float(mesh.positions.size()));
}

// Adds up the tetrahedra between the origin and each face. The visible face of a solid triangle
// counts -V and its two copies +V each, which leaves +V, so the sum has the sign of the logical
// surface. Faces from addLine add nothing, as their last two corners coincide.
double signedVolume(const ContentMesh& mesh) {
    double volume = 0;
    for (const ContentFace& f : mesh.faces) {
        Point a = mesh.positions[f.a], b = mesh.positions[f.b], c = mesh.positions[f.c];
        volume += double(dot(a, cross(b, c))) / 6.0;
    }
    return volume;
}

}  // namespace content
