#include "render/render.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/materials.h"
#include "tests/render/scene_fixture.h"

namespace {

constexpr Vector eye{0, 0, 100, 0};
constexpr Vector origin{0, 0, 0, 0};

using Renderer = SceneTest;

uint32_t currentColour() {
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return uint32_t(std::lround(c[0] * 255)) << 24 | uint32_t(std::lround(c[1] * 255)) << 16 |
           uint32_t(std::lround(c[2] * 255)) << 8 | uint32_t(std::lround(c[3] * 255));
}

GLint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(Renderer, DrawsLitAndUnlitFacesAndTheVisibleEdgesOfWireFrames) {
    Scene scene;
    addTestCamera(scene, eye, origin);
    addTestLight(scene, Vector{0, 0, 1000, 0}, 0x808080);
    Material* lit = addTestMaterial(scene, "LIT", drawSmooth, 0xFFC86432);
    Material* unlit = addTestMaterial(scene, "UNLIT", drawTextured, 0xFF3399CC);  // textured mode, no texture
    Material* wire = addTestMaterial(scene, "WIRE", drawWire, 0xFFFFFFFF);
    Material* unseenWire = addTestMaterial(scene, "NO EDGES", drawWire, 0xFF00FF00);

    addTestMesh(scene, lit, rectangle(-100, 20, -60, 60));
    addTestMesh(scene, unlit, rectangle(-40, 20, 0, 60));
    addTestMesh(scene, unlit, rectangle(20, 20, 60, 60))->flags = 0;  // hidden
    Mesh* quad = addTestMesh(scene, wire, rectangle(-100, -60, -40, -20));
    quad->faces[0].flags = faceEdgeAB | faceEdgeBC;
    quad->faces[1].flags = faceEdgeBC | faceEdgeCA;
    addTestMesh(scene, unseenWire, rectangle(0, -60, 40, -20), 0);
    addTestMesh(scene, lit, {});  // visible but empty: draws nothing and leaves the state alone

    drawScene(scene);
    saveFrame("modes");
    std::vector<uint8_t> frame = readPixels();

    // Lit: the current colour is ambient and diffuse reflectance; global ambient 0.2 plus the grey
    // light at N.L ~ 1 gives 0.2 + 128/255 of the diffuse colour.
    EXPECT_LE(colourDistance(pixelOf(frame, windowOf(-80, 40)), 0x8C4623FF), 2);
    EXPECT_EQ(colourDistance(pixelOf(frame, windowOf(-20, 40)), 0x3399CCFF), 0);
    EXPECT_FALSE(litNear(frame, windowOf(40, 40), 20));

    for (WindowPoint side : {windowOf(-100, -40), windowOf(-40, -40), windowOf(-70, -20), windowOf(-70, -60)})
        EXPECT_TRUE(litNear(frame, side)) << side.x << ", " << side.y;
    for (WindowPoint inside : {windowOf(-70, -40), windowOf(-85, -50), windowOf(-55, -30)})
        EXPECT_FALSE(litNear(frame, inside)) << inside.x << ", " << inside.y;
    for (float x = 0; x <= 40; x += 5)
        for (float y = -60; y <= -20; y += 5) EXPECT_FALSE(litNear(frame, windowOf(x, y))) << x << ", " << y;

    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(currentColour(), 0x00FF00FFu);  // the last mesh drawn, not the empty one
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));   // as drawWire left it
    EXPECT_EQ(integerState(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// GL turns normals with the inverse of the scale and the renderer does not renormalise them: a
// mesh grown by 1.1 takes 1 / 1.1 of the diffuse light (global ambient is unaffected).
TEST_F(Renderer, SendsNormalsAsStoredSoScalingChangesTheLighting) {
    Scene scene;
    addTestCamera(scene, eye, origin);
    addTestLight(scene, Vector{0, 0, 1000, 0}, 0x808080);
    Mesh* mesh = addTestMesh(scene, addTestMaterial(scene, "LIT", drawFlat, 0xFFC86432), rectangle(-10, -10, 10, 10));
    setMeshScale(*mesh, 1.1f, 1.1f, 1.1f);
    drawScene(scene);
    EXPECT_LE(colourDistance(pixelRgba(320, 240), 0x834221FF), 1);
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
}

TEST_F(Renderer, FieldOfView256ShowsThePictureTurnedBy180Degrees) {
    Scene scene;
    Camera* camera = addTestCamera(scene, eye, origin, 110.0f);
    addTestMesh(scene, addTestMaterial(scene, "RED", drawTextured, 0xFFFF0000), rectangle(-60, 10, -10, 60));

    drawScene(scene);
    std::vector<uint8_t> upright = readPixels();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->fieldOfView = 256.0f;
    drawScene(scene);
    saveFrame("fov256");
    std::vector<uint8_t> turned = readPixels();

    WindowPoint p110 = windowOf(-35, 35, 110.0f);
    WindowPoint p256 = windowOf(-35, 35, 256.0f);
    EXPECT_LT(p110.x, 320);  // upper left ...
    EXPECT_GT(p110.y, 240);
    EXPECT_GT(p256.x, 320);  // ... becomes lower right: still a front face
    EXPECT_LT(p256.y, 240);
    EXPECT_EQ(pixelOf(upright, p110) & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_EQ(pixelOf(upright, {640 - p110.x, 480 - p110.y}) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(pixelOf(turned, p256) & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_EQ(pixelOf(turned, {640 - p256.x, 480 - p256.y}) & 0xFFFFFF00u, 0u);
}

// Each mesh is drawn over an opaque dark red ground; its render flags decide how it blends.
TEST_F(Renderer, BlendingCarriesOverToTheNextMeshUntilFlagOneSwitchesItOff) {
    Scene scene;
    addTestCamera(scene, eye, origin);
    addTestMesh(scene, addTestMaterial(scene, "GROUND", drawTextured, 0xFF660000, renderSolid), rectangle(-120, -60, 120, 60, -10));
    addTestMesh(scene, addTestMaterial(scene, "ADD", drawTextured, 0xFF006600, renderAdd), rectangle(-100, -20, -60, 20));
    addTestMesh(scene, addTestMaterial(scene, "INHERIT", drawTextured, 0xFF000066, 0), rectangle(-20, -20, 20, 20));
    addTestMesh(scene, addTestMaterial(scene, "OPAQUE", drawTextured, 0xFF006600, renderSolid), rectangle(60, -20, 100, 20));

    drawScene(scene);
    std::vector<uint8_t> frame = readPixels();

    EXPECT_LE(colourDistance(pixelOf(frame, windowOf(0, 40)), 0x660000FF), 1);
    EXPECT_LE(colourDistance(pixelOf(frame, windowOf(-80, 0)), 0x666600FF), 1);
    EXPECT_LE(colourDistance(pixelOf(frame, windowOf(0, 0)), 0x660066FF), 1);
    EXPECT_LE(colourDistance(pixelOf(frame, windowOf(80, 0)), 0x006600FF), 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Meshes of mode 3, which is no drawing mode, draw nothing, but their render flags still act, in the order of the bits'
// table, on the state later meshes find (and on the texture bound when they are drawn).
TEST_F(Renderer, RenderFlagsApplyInTheirOrderAndAccumulateAcrossMeshes) {
    struct Case {
        std::vector<int32_t> flags;  // one mesh each, in order
        bool blend;
        GLint source, destination;
        bool cullAndDepth;
        GLint minFilter;
    };
    const GLint untouched = GL_NEAREST_MIPMAP_NEAREST;
    const Case cases[] = {
        {{renderAdd}, true, GL_ONE, GL_ONE, true, untouched},
        {{renderTint}, true, GL_SRC_ALPHA, GL_SRC_COLOR, true, untouched},
        {{renderSubtract, 0}, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, true, untouched},
        {{renderAdd | renderTint | renderSubtract}, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, true, untouched},  // subtract last
        {{renderAdd, renderSolid}, false, GL_ONE, GL_ONE, true, GL_NEAREST},
        {{renderAdd | renderSolid}, false, GL_ONE, GL_ONE, true, GL_NEAREST},
        {{renderUnsorted, 0}, false, GL_ONE, GL_ZERO, false, untouched},
        {{renderUnsorted | renderAdd, renderUnsorted | renderSolid}, false, GL_ONE, GL_ONE, true, GL_NEAREST},
        {{renderLinearFilter}, false, GL_ONE, GL_ZERO, true, GL_LINEAR},
        {{renderLinearFilter | renderSolid}, false, GL_ONE, GL_ZERO, true, GL_NEAREST},
    };
    Texture bound = makeTexture(1, 1, {0xFFFFFFFF});
    for (const Case& c : cases) {
        Scene scene;
        addTestCamera(scene, eye, origin);
        for (int32_t flags : c.flags) addTestMesh(scene, addTestMaterial(scene, "X", 3, 0xFF102030, flags), rectangle(0, 0, 1, 1));
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, untouched);

        drawScene(scene);

        SCOPED_TRACE(::testing::Message() << "first flags " << c.flags[0] << " of " << c.flags.size());
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blend);
        EXPECT_EQ(integerState(GL_BLEND_SRC), c.source);
        EXPECT_EQ(integerState(GL_BLEND_DST), c.destination);
        EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), c.cullAndDepth);
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), c.cullAndDepth);
        bool alphaTestSwitchedOff = false;
        for (int32_t flags : c.flags) alphaTestSwitchedOff |= (flags & renderSolid) != 0;
        EXPECT_EQ(bool(glIsEnabled(GL_ALPHA_TEST)), !alphaTestSwitchedOff);
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, c.minFilter);
        EXPECT_EQ(currentColour(), 0x102030FFu);  // colours are applied even though nothing is drawn
        EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), GLint(bound.glName));
    }
}

TEST_F(Renderer, PointLightsAndSpotlightsShareOneNumberingPlacedUnderTheModelViewInForce) {
    Scene scene;
    addTestCamera(scene, eye, origin);
    addTestLight(scene, Vector{1, 2, 3, 0}, 0xFF0000);
    addTestLight(scene, Vector{4, 5, 6, 0}, 0x00FF00);
    addTestLight(scene, Vector{-7, 8, 9, 0}, 0x0000FF);
    addTestSpotlight(scene, Vector{0, 0, 50, 0}, Vector{0, 30, 10, 0}, 0x808080);
    addTestSpotlight(scene, Vector{5, 5, 5, 0}, Vector{5, 5, 5, 0}, 0xFFFFFF);  // on its own target

    drawScene(scene);  // no meshes: lights and projection only

    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_PROJECTION);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(glIsEnabled(GLenum(GL_LIGHT0 + i))) << i;
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5));

    float v[4];
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{-7, 8, 9, 1}));
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0, 1, 0, 1}));
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 180.0f);
    glGetLightfv(GL_LIGHT3, GL_POSITION, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0, 0, 50, 1}));
    glGetLightfv(GL_LIGHT3, GL_SPOT_DIRECTION, v);  // from the target to the light
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], -0.6f, 1e-6f);
    EXPECT_NEAR(v[2], 0.8f, 1e-6f);
    glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 70.0f);
    glGetLightfv(GL_LIGHT3, GL_SPOT_EXPONENT, v);
    EXPECT_EQ(v[0], 20.0f);
    glGetLightfv(GL_LIGHT4, GL_SPOT_DIRECTION, v);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0, 0, -1}));
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], 1.0 / std::tan(55.0 * M_PI / 180.0), 1e-6);
    EXPECT_EQ(projection[0], projection[5]);  // aspect 1.0

    // A scene with one light and a mesh: the higher lights stay on with their old values, and a
    // second call places its light under the view the last mesh left behind.
    Scene small;
    addTestCamera(small, eye, origin);
    addTestLight(small, Vector{0, 0, 10, 0}, 0xFFFFFF);
    addTestMesh(small, addTestMaterial(small, "M", drawSmooth, 0xFFFFFFFF), rectangle(-1, -1, 1, 1));
    drawScene(small);
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0, 0, 10, 1}));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT4));
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_EQ(v[0], -7.0f);
    drawScene(small);
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{0, 0, -90, 1}));

    // More lights than GL offers: the extra ones are left out, without a GL error.
    Scene crowded;
    addTestCamera(crowded, eye, origin);
    for (int i = 0; i < 12; ++i) addTestLight(crowded, Vector{float(i), 0, 0, 0}, 0xFFFFFF);
    addTestSpotlight(crowded, Vector{0, 0, 1, 0}, origin, 0xFFFFFF);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawScene(crowded);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint limit = integerState(GL_MAX_LIGHTS);
    glGetLightfv(GLenum(GL_LIGHT0 + limit - 1), GL_POSITION, v);
    EXPECT_EQ(v[0], float(limit - 1));
}

TEST_F(Renderer, TexturedModesGenerateOrCorrectTheirCoordinates) {
    // Left half red, right half green.
    Texture halves = makeTexture(2, 1, {0xFF0000FF, 0x00FF00FF});
    Scene scene;
    addTestCamera(scene, eye, origin);
    Material* sphere = addTestMaterial(scene, "CHROME", drawSphereMapped, 0xFFFFFFFF);
    sphere->texture = &halves;
    Material* mapped = addTestMaterial(scene, "MAPPED", drawTextured, 0xFFFFFFFF);
    mapped->texture = &halves;

    // Sphere-mapped on the right, where reflections of a head-on view point right: s > 0.5, green.
    addTestMesh(scene, sphere, rectangle(40, 20, 80, 60));
    // On the left, where a sphere map would read red, its own u of 0.9 reads green.
    std::vector<Corner> left = rectangle(-80, 20, -40, 60);
    for (Corner& c : left) c.u = 0.9f;
    addTestMesh(scene, mapped, left);
    // One face across the seam: u 0.95, 0.05, 0.10 become 0.95, 1.05, 1.10 with faceWrapsU, and its middle
    // (mean u 1.03) reads red from a texture of red, blue, green and white quarters; without it
    // its middle is at u 0.37, blue.
    Texture quarters = makeTexture(4, 1, {0xFF0000FF, 0x0000FFFF, 0x00FF00FF, 0xFFFFFFFF});
    Material* seamed = addTestMaterial(scene, "SEAMED", drawTextured, 0xFFFFFFFF);
    seamed->texture = &quarters;
    std::vector<Corner> seam = {{-80, -60, 0, 0.95f}, {-60, -20, 0, 0.05f}, {-40, -60, 0, 0.10f}};
    addTestMesh(scene, seamed, seam, faceWrapsU);
    std::vector<Corner> noSeam = {{40, -60, 0, 0.95f}, {60, -20, 0, 0.05f}, {80, -60, 0, 0.10f}};
    addTestMesh(scene, seamed, noSeam, faceWrapsV);  // v may wrap, u may not

    drawScene(scene);
    saveFrame("textured");
    std::vector<uint8_t> frame = readPixels();

    EXPECT_EQ(pixelOf(frame, windowOf(60, 40)) & 0xFFFFFF00u, 0x00FF0000u);
    EXPECT_EQ(pixelOf(frame, windowOf(-60, 40)) & 0xFFFFFF00u, 0x00FF0000u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

    EXPECT_EQ(pixelOf(frame, windowOf(-60, -47)) & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_EQ(pixelOf(frame, windowOf(60, -47)) & 0xFFFFFF00u, 0x0000FF00u);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), GLint(quarters.glName));
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(environment, GL_MODULATE);
}

// What a frame's GL state holds after a mesh: the current attributes its faces set, and what the
// mesh set up around them.
struct AfterMesh {
    float normal[3], texCoords[4], colour[4], modelView[16];
    GLint shadeModel, texture, environment;
    GLint lighting, texturing, generating, blending, culling;  // not GLboolean: no padding to compare

    bool operator==(const AfterMesh& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

AfterMesh afterMesh() {
    AfterMesh state;
    std::memset(&state, 0, sizeof state);
    glGetFloatv(GL_CURRENT_NORMAL, state.normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, state.texCoords);
    glGetFloatv(GL_CURRENT_COLOR, state.colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, state.modelView);
    state.shadeModel = integerState(GL_SHADE_MODEL);
    state.texture = integerState(GL_TEXTURE_BINDING_2D);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &state.environment);
    state.lighting = glIsEnabled(GL_LIGHTING);
    state.texturing = glIsEnabled(GL_TEXTURE_2D);
    state.generating = glIsEnabled(GL_TEXTURE_GEN_S);
    state.blending = glIsEnabled(GL_BLEND);
    state.culling = glIsEnabled(GL_CULL_FACE);
    return state;
}

// A run-up draws without geometry and must leave GL exactly as the full draw does, in every mode:
// the last face's last corner decides the current normal and (seam-corrected) texture coordinates.
TEST_F(Renderer, WithoutGeometryAMeshLeavesTheStateOfItsFullDrawAndNoPixels) {
    Texture quarters = makeTexture(4, 1, {0xFF0000FF, 0x0000FFFF, 0x00FF00FF, 0xFFFFFFFF});
    for (int32_t mode : {drawFlat, drawSmooth, drawSphereMapped, drawTextured, drawTexturedSmooth, drawTexturedFlat,
                         drawWire, drawLitWire}) {
        AfterMesh states[2];
        for (bool geometry : {true, false}) {
            Scene scene;
            addTestCamera(scene, eye, origin);
            addTestLight(scene, Vector{0, 0, 1000, 0}, 0x808080);
            Material* material = addTestMaterial(scene, "M", mode, 0xFF3399CC, renderAdd);
            material->texture = &quarters;
            // Every corner its own normal and coordinates; the last face crosses the u seam.
            std::vector<Corner> corners = rectangle(-40, -40, 40, 40);
            corners.push_back({-80, -60, 0, 0.95f, 0.3f});
            corners.push_back({-60, -20, 0, 0.05f, 0.6f});
            corners.push_back({-40, -60, 0, 0.10f, 0.7f});
            Mesh* mesh = addTestMesh(scene, material, corners, faceWrapsU | faceEdgeAB | faceEdgeBC);
            for (int32_t i = 0; i < mesh->vertexCount; ++i) {
                mesh->vertices[i].normal = Vector{0.1f * float(i), 0.5f, -0.25f * float(i), 0.0f};
                if (i < 6) mesh->vertices[i].u = 0.3f + 0.05f * float(i);
            }
            mesh->rotation = Vector{10, 20, 30, 0};

            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glNormal3f(9, 9, 9);
            glTexCoord2f(9, 9);
            renderSendsGeometry = geometry;
            drawScene(scene);
            renderSendsGeometry = true;
            states[geometry ? 0 : 1] = afterMesh();
            if (!geometry) {
                std::vector<uint8_t> frame = readPixels();
                EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), std::ptrdiff_t(frame.size()))
                    << "mode " << mode << " drew without geometry";
            }
        }
        EXPECT_TRUE(states[0] == states[1]) << "mode " << mode;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(SeamCorrection, ShiftsLowValuesByTheCeilingOfASpanAboveZeroPointEight) {
    struct Case {
        float in[3];
        float out[3];
    };
    const Case cases[] = {
        {{0.95f, 0.05f, 0.10f}, {0.95f, 1.05f, 1.10f}},
        {{0.2f, 0.9f, 0.5f}, {0.2f, 0.9f, 0.5f}},  // span 0.7
        {{0.0f, 3.5f, 1.0f}, {4.0f, 3.5f, 1.0f}},  // span 3.5: ceiling 4
        {{0.0f, 2.0f, 0.5f}, {2.0f, 2.0f, 0.5f}},  // span exactly 2 adds 2; 0.5 is not below 0.5
        {{0.1f, 0.9f, 0.3f}, {0.1f, 0.9f, 0.3f}},  // span 0.8 in float is not above 0.8
    };
    for (const Case& c : cases) {
        float values[3] = {c.in[0], c.in[1], c.in[2]};
        correctSeam(values);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(values[i], c.out[i]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

// Rotation and scale turn and grow about the scene's origin; translation moves before both.
TEST_F(Renderer, MeshTransformsActAboutTheSceneOriginInTheirOrder) {
    struct Case {
        Vector rotation, scale, translation;
        float expectedX, expectedY;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, 30, 0},
        {{0, 0, 90, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, 0, 30},
        {{0, 0, 90, 0}, {1, 1, 1, 0}, {10, 0, 0, 0}, 0, 40},
        {{0, 0, 0, 0}, {2, 2, 2, 0}, {0, 0, 0, 0}, 60, 0},
        {{0, 0, 90, 0}, {1, 2, 1, 0}, {0, 0, 0, 0}, 0, 60},
        {{0, 0, 0, 0}, {1, 1, 1, 0}, {-50, 20, 0, 0}, -20, 20},
    };
    for (const Case& c : cases) {
        Scene scene;
        addTestCamera(scene, eye, origin);
        Mesh* mesh = addTestMesh(scene, addTestMaterial(scene, "W", drawTextured, 0xFFFFFFFF), rectangle(-3, -3, 3, 3),
                                 faceEdgeAB | faceEdgeBC | faceEdgeCA,
                                 Vector{30, 0, 0, 0});
        setMeshRotation(*mesh, c.rotation.x, c.rotation.y, c.rotation.z);
        setMeshScale(*mesh, c.scale.x, c.scale.y, c.scale.z);
        setMeshTranslation(*mesh, c.translation.x, c.translation.y, c.translation.z);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(scene);
        std::vector<uint8_t> frame = readPixels();
        EXPECT_EQ(pixelOf(frame, windowOf(c.expectedX, c.expectedY)), 0xFFFFFFFFu) << c.expectedX << ", " << c.expectedY;
        if (c.expectedX != 30 || c.expectedY != 0) {
            EXPECT_FALSE(litNear(frame, windowOf(30, 0)));
        }
    }
}

}  // namespace
