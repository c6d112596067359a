// The mesh builders: every solid comes out closed and facing the way it claims, and a solid face is
// lit by a light on the viewer's side when drawn by the real renderer, which is what the hidden
// reversed copies are for.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "library/library.h"
#include "render/render.h"
#include "scene/loader.h"
#include "tests/support/fatal.h"
#include "tests/support/gl.h"
#include "tests/support/scratch.h"
#include "tools/content/write.h"
#include "tools/library_writer/library_writer.h"

using namespace content;

namespace {

constexpr double pi = 3.14159265358979;

}  // namespace

TEST(ContentGeometry, SolidsAreClosedAndFaceOutwards) {
    // (B - A) x (C - A) of the logical faces encloses the solid's volume: positive when the faces
    // look outwards, negative for surfaces meant to be seen from inside
    struct Case {
        const char* name;
        std::function<void(ContentMesh&)> build;
        double volume;
    };
    const Case cases[] = {
        {"box", [](ContentMesh& m) { addBox(m, {-1, -2, -3}, {1, 2, 3}); }, 48},
        {"box seen from inside", [](ContentMesh& m) { addBox(m, {0, 0, 0}, {2, 2, 2}, Facing::inside); }, -8},
        {"bevelled box", [](ContentMesh& m) { addBevelledBox(m, {0, 0, 0}, {4, 1, 4}, 1); }, 14},
        {"concave prism", [](ContentMesh& m) { addPrism(m, {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3}, 0, 2); }, 10},
        {"sphere", [](ContentMesh& m) { addSphere(m, {5, 0, 0}, 10, 32, 48, true); }, 4.0 / 3 * pi * 1000},
        {"torus", [](ContentMesh& m) { addTorus(m, {0, 0, 0}, 10, 2, 64, 24, 2, true); }, 2 * pi * pi * 10 * 4},
        {"cylinder", [](ContentMesh& m) { addLathe(m, {0, 0, 0}, Profile{{0, 3, 3, 0}, {0, 0, 5, 5}}, 64, Facing::outside, false); },
         pi * 9 * 5},
        {"tetrahedron", [](ContentMesh& m) { addPolyhedron(m, {0, 0, 0}, 1, 0); }, 8.0 / (9 * std::sqrt(3.0))},
        {"octahedron", [](ContentMesh& m) { addPolyhedron(m, {0, 0, 0}, 1, 1); }, 4.0 / 3},
        {"icosahedron", [](ContentMesh& m) { addPolyhedron(m, {0, 0, 0}, 1, 2); }, 2.5362},
        {"tunnel", [](ContentMesh& m) {
             std::vector<Point> ring;
             for (int i = 0; i < 64; ++i) ring.push_back({100 * std::cos(i * 2 * float(pi) / 64), 0, 100 * std::sin(i * 2 * float(pi) / 64)});
             addTube(m, ring, 10, 24, true, Facing::inside);
         }, -2 * pi * pi * 100 * 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentMesh mesh;
        c.build(mesh);
        EXPECT_NEAR(signedVolume(mesh), c.volume, std::fabs(c.volume) * 0.03);
        // per visible face two culled copies, and only the visible face draws edges
        ASSERT_EQ(mesh.faces.size() % 3, 0u);
        for (size_t i = 0; i < mesh.faces.size(); i += 3) {
            EXPECT_EQ(mesh.faces[i + 1].flags, 0);
            EXPECT_EQ(mesh.faces[i + 2].flags, 0);
        }
    }
}

TEST(ContentGeometry, OneSidedLatheIsTheLatheWithoutItsHiddenCopies) {
    // the same corners and the same visible faces as the faceted lathe, so the surface shows from
    // the side it faces; only the copies that would show it from the other side are gone
    const Profile cone{{30, 20, 5}, {-10, 0, 4}};
    for (Facing facing : {Facing::outside, Facing::inside}) {
        SCOPED_TRACE(facing == Facing::outside ? "outside" : "inside");
        ContentMesh full, oneSided;
        addLathe(full, {1, 2, 3}, cone, 12, facing, false);
        addOneSidedLathe(oneSided, {1, 2, 3}, cone, 12, facing);
        ASSERT_EQ(oneSided.positions.size(), full.positions.size());
        for (size_t i = 0; i < full.positions.size(); ++i) {
            EXPECT_NEAR(length(oneSided.positions[i] - full.positions[i]), 0.0f, 1e-4f);
        }
        ASSERT_EQ(oneSided.faces.size() * 3, full.faces.size());
        for (size_t i = 0; i < oneSided.faces.size(); ++i) {
            const ContentFace& visible = full.faces[3 * i];
            EXPECT_EQ(oneSided.faces[i].a, visible.a);
            EXPECT_EQ(oneSided.faces[i].b, visible.b);
            EXPECT_EQ(oneSided.faces[i].c, visible.c);
        }
    }
}

TEST(ContentGeometry, EarClippingCoversAConcaveOutline) {
    // an L: three unit squares
    std::vector<int> tris = triangulate({0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2});
    ASSERT_EQ(tris.size(), 12u);
    double area = 0;
    const float xy[] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    for (size_t t = 0; t < tris.size(); t += 3) {
        auto x = [&](int i) { return xy[2 * tris[t + size_t(i)]]; };
        auto y = [&](int i) { return xy[2 * tris[t + size_t(i)] + 1]; };
        double a = 0.5 * ((x(1) - x(0)) * (y(2) - y(0)) - (y(1) - y(0)) * (x(2) - x(0)));
        EXPECT_GT(a, 0);
        area += a;
    }
    EXPECT_NEAR(area, 3.0, 1e-6);
}

TEST(ContentGeometry, LinesDrawEachSegmentOnce) {
    ContentMesh mesh;
    addPolyline(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    int edges = 0;
    for (const ContentFace& f : mesh.faces) edges += (f.flags & edgeAB ? 1 : 0) + (f.flags & edgeBC ? 1 : 0) + (f.flags & edgeCA ? 1 : 0);
    EXPECT_EQ(edges, 4);
}

class ContentLighting : public GlTest {};

TEST_F(ContentLighting, SolidFacesTowardsTheViewerAreLitByALightBehindIt) {
    // A box seen face-on through the real loader and renderer, with the demo's standing state and
    // a light placed in eye space behind the viewer, as the demo parts place theirs. Drawn the way
    // a modeller would make it the visible face would be dark; with the copies it is lit.
    CatchFatal fatal;
    ScratchDir scratch;
    EnterDir enter{scratch.path};
    for (bool withCopies : {false, true}) {
        SCOPED_TRACE(withCopies ? "with copies" : "visible faces only");
        ContentScene content;
        content.entry = "box.3ds";
        ContentMaterial white;
        white.name = "white";
        white.diffuse = {255, 255, 255};
        white.ambient = {0, 0, 0};
        white.specular = {0, 0, 0};
        content.materials = {white};
        ContentMesh& box = content.meshes.emplace_back();
        box.name = "box";
        box.material = "white";
        addBox(box, {-60, -60, -60}, {60, 60, 60});
        if (!withCopies) {
            std::vector<ContentFace> visible;
            for (size_t i = 0; i < box.faces.size(); i += 3) visible.push_back(box.faces[i]);
            box.faces = visible;
        }
        content.lights.push_back({"light", {0, 0, 300}, {255, 255, 255}});
        content.cameras.push_back({"camera", {0, 0, 300}, {0, 0, 0}, {}, {}});
        std::string error;
        ASSERT_TRUE(packLibrary("3d", {{"box.3ds", writeTds(tdsScene(content))}}, error)) << error;

        LibraryFile library{};
        openLibrary(library, "3d");
        Scene scene;
        loadScene(scene, "box.3ds", library);
        closeLibrary(library);
        scene.camera->fieldOfView = 110.0f;

        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawScene(scene);
        glFinish();
        uint32_t centre = pixelRgba(width / 2, height / 2);
        int red = int(centre >> 24);
        if (withCopies)
            EXPECT_GT(red, 200);
        else
            EXPECT_LT(red, 80);  // the global ambient only
    }
}
