// The chunk tree: what each chunk fills, the loop's quirks, and unknown chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/reader.h"
#include "tests/scene/fixtures.h"

namespace {

// Expected values are in scene axes: a file point (x, y, z) arrives as (x, -z, y), so (10, 20, 30)
// is checked as (10, -30, 20). EXPECT_FLOAT_EQ allows a few units in the last place, and a zero
// matches whatever its sign.
void expectVector(const Vector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Alpha is not a parameter: a colour checked here must be opaque, even one for which the file gave
// no colour chunk.
void expectColour(Colour c, int red, int green, int blue) {
    EXPECT_EQ(c.red, red);
    EXPECT_EQ(c.green, green);
    EXPECT_EQ(c.blue, blue);
    EXPECT_EQ(c.alpha, 255);
}

}  // namespace

// Writes a scene with each kind of record, loads the bytes and compares field by field.
// minimalScene() already supplies a material, a mesh and a camera, so those added here are
// expected at index 1, while the lights and spotlights start at 0.
TEST(SceneChunks, RoundTripGivesBackEveryRecord) {
    TdsScene file = minimalScene();
    TdsMaterial& gold = file.materials.emplace_back();
    gold.name = "gold";
    gold.ambient = {tdsByteColour(1, 2, 3)};
    gold.diffuse = {tdsByteColour(200, 150, 50)};
    gold.specular = {tdsFloatColour(1.0f, 1.0f, 1.0f)};
    gold.shading = 3;
    gold.twoSided = true;

    TdsMesh& quad = file.meshes.emplace_back();
    quad.name = "quad";
    quad.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    // The fourth number holds the face flags. 0x1E is binary 11110: bit 0 is clear and bits 1 to 4
    // are set, which must come out as the two edge flags and two wrap flags expected of faces[1]
    // below.
    quad.faces = {{0, 1, 2, 3}, {0, 2, 3, 0x1E}};
    quad.groups = {{"gold", {0, 1}}};
    quad.mapping = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    file.lights.push_back(TdsLight{"lamp", {10, 20, 30}, {tdsByteColour(9, 8, 7)}, {}, {}});
    TdsSpotlight& spot = file.spotlights.emplace_back();
    spot.name = "spot";
    spot.position = {1, 2, 3};
    spot.target = {4, 5, 6};
    spot.hotspot = 20.5f;
    spot.falloff = 40.25f;
    spot.colour = {tdsByteColour(255, 0, 128)};
    file.cameras[0].target = {5, 6, 7};
    file.cameras.push_back(TdsCamera{"second", {1, 1, 1}, {2, 2, 2}, 0, 50, {}});

    file.keyframes.present = true;
    file.keyframes.start = 5;
    file.keyframes.end = 250;
    // The track has flags 3 and one key, at frame 0 with value (1, 2, 3). The node is tied to its
    // mesh by name and kind, and its key value goes through the same change of axes as a position,
    // giving (1, -3, 2).
    file.keyframes.nodes.push_back(TdsNode{TdsNodeKind::object, "quad", 0xFFFF, true, {3, {{0, {1, 2, 3}}}}, false, {}, {}});

    Scene scene;
    loadSceneBytes(scene, writeTds(file));

    ASSERT_EQ(scene.materialCount, 2);
    // The test leaves this material as the fixture made it, so these checks pin what the loader
    // gives a material besides the values set on gold.
    Material& paint = *scene.materials[0];
    EXPECT_STREQ(paint.name, "paint");
    expectColour(paint.diffuse, 0, 0, 0);
    EXPECT_EQ(paint.shading, drawSmooth);
    EXPECT_EQ(paint.twoSided, 0);
    EXPECT_EQ(paint.texture, nullptr);
    EXPECT_FLOAT_EQ(paint.shininess, 110.0f);
    EXPECT_EQ(paint.renderFlags, renderSolid);
    Material& goldRecord = *scene.materials[1];
    expectColour(goldRecord.ambient, 1, 2, 3);
    expectColour(goldRecord.diffuse, 200, 150, 50);
    expectColour(goldRecord.specular, 255, 255, 255);
    EXPECT_EQ(goldRecord.shading, drawSphereMapped);
    EXPECT_EQ(goldRecord.twoSided, 1);

    ASSERT_EQ(scene.meshCount, 2);
    Mesh& q = *scene.meshes[1];
    EXPECT_STREQ(q.name, "quad");
    ASSERT_EQ(q.vertexCount, 4);
    ASSERT_EQ(q.faceCount, 2);
    // File (2, 0, 2) is scene (2, -2, 0); the centre (1, -1, 0) is taken off.
    expectVector(q.centre, 1, -1, 0);
    // The third vertex is (2, -2, 0) in scene axes; less the centre (1, -1, 0) it is (1, -1, 0)
    // again. That it equals the centre is a coincidence of these numbers.
    expectVector(q.vertices[2].position, 1, -1, 0);
    EXPECT_FLOAT_EQ(q.vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(q.vertices[3].v, 1.0f);
    EXPECT_EQ(q.faces[1].indexB, 2u);
    EXPECT_EQ(q.faces[1].flags, faceEdgeBC | faceEdgeAB | faceWrapsU | faceWrapsV);
    // Pointers are compared by address here and for the material below: a face must refer to the
    // mesh's own vertex and to the scene's own material record, not to copies of them.
    EXPECT_EQ(q.faces[1].vertexC, &q.vertices[3]);
    EXPECT_EQ(q.faces[0].material, &goldRecord);
    EXPECT_STREQ(q.faces[1].materialName, "gold");
    EXPECT_EQ(q.flags, meshVisible);
    ASSERT_EQ(q.positionTrack.keyCount, 1u);
    EXPECT_EQ(q.positionTrack.flags, 3);
    expectVector(q.positionTrack.keys[0].value, 1, -3, 2);

    ASSERT_EQ(scene.lightCount, 1);
    EXPECT_STREQ(scene.lights[0]->name, "lamp");
    expectVector(scene.lights[0]->position, 10, -30, 20);
    expectColour(scene.lights[0]->colour, 9, 8, 7);
    ASSERT_EQ(scene.spotlightCount, 1);
    Spotlight& s = *scene.spotlights[0];
    expectVector(s.position, 1, -3, 2);
    expectVector(s.target, 4, -6, 5);
    EXPECT_FLOAT_EQ(s.hotspot, 20.5f);
    EXPECT_FLOAT_EQ(s.falloff, 40.25f);
    expectColour(s.colour, 255, 0, 128);

    ASSERT_EQ(scene.cameraCount, 2);
    // With two cameras in the file, the current one is the first.
    EXPECT_EQ(scene.camera, scene.cameras[0]);
    expectVector(scene.cameras[0]->eye, 0, 0, -100);
    expectVector(scene.cameras[0]->target, 5, -7, 6);
    EXPECT_FLOAT_EQ(scene.cameras[1]->fieldOfView, 256.0f);  // whatever the lens
    expectVector(scene.cameras[1]->up, 0, 0, 0);

    EXPECT_EQ(scene.frameRange->start, 5);
    EXPECT_EQ(scene.frameRange->end, 250);
    EXPECT_EQ(scene.frameRange->loopMode, 1);
    // The current frame starts at 0, although the range read from the file starts at 5.
    EXPECT_FLOAT_EQ(scene.frame, 0.0f);
}

// Puts unknown chunks before and after the known ones at each nesting level, then checks that the
// known data still arrives. A skip of the wrong length would make the next header be read from the
// wrong place and lose what follows.
TEST(SceneChunks, UnknownChunksAreSkippedAtEveryLevel) {
    TdsScene file = minimalScene();
    // Unknown ids, one of them with sub-chunks that look like a mesh: never parsed.
    TdsChunk decoy{0x4F00, {}, {TdsChunk{0x4110, {0xFF, 0xFF}, {}}}};
    // If the decoy's inner 0x4110 were parsed as a vertex list, its two bytes would announce 65535
    // vertices with no data behind them. Skipping has to go by the outer chunk's length, without
    // looking inside.
    file.before = {unknownChunk(0x0002), decoy};
    file.after = {unknownChunk(0x7777)};
    file.editorBefore = {unknownChunk(0x0100), decoy};
    file.editorAfter = {unknownChunk(0x1200)};
    TdsMaterial& m = file.materials[0];
    // The middle chunk has no body at all, so skipping it has to move on by the bare 6-byte
    // header.
    m.before = {unknownChunk(0xA040), unknownChunk(0xA200, {}), unknownChunk(0xA050)};
    m.after = {decoy};
    m.diffuse = {tdsByteColour(1, 2, 3)};
    TdsMesh& mesh = file.meshes[0];
    mesh.objectBefore = {unknownChunk(0x4010, {})};
    mesh.objectAfter = {decoy};
    mesh.before = {unknownChunk(0x4160, std::vector<uint8_t>(48, 0))};  // local axes
    mesh.after = {decoy};
    mesh.faceListBefore = {unknownChunk(0x4150, {0, 0, 0, 0})};
    mesh.faceListAfter = {decoy};
    file.cameras[0].after = {unknownChunk(0x4710, {0, 0, 0, 0, 0, 0, 0, 0}), decoy};
    file.lights.push_back(TdsLight{"lamp", {1, 2, 3}, {}, {unknownChunk(0x4620, {})}, {decoy}});
    file.keyframes.present = true;
    file.keyframes.before = {unknownChunk(0xB00A, {'x', 0, 0, 0})};
    file.keyframes.after = {decoy};
    TdsNode node{TdsNodeKind::object, "tri", 0xFFFF, true, {0, {{0, {5, 6, 7}}}}, false, {}, {}};
    node.before = {unknownChunk(0xB021, std::vector<uint8_t>(20, 0))};
    node.after = {unknownChunk(0xB022, std::vector<uint8_t>(20, 0))};
    file.keyframes.nodes.push_back(node);

    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    ASSERT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.meshes[0]->vertexCount, 3);
    // The face finds its material only if the group inside the face list was still read among the
    // skipped chunks there.
    EXPECT_EQ(scene.meshes[0]->faces[0].material, scene.materials[0]);
    expectColour(scene.materials[0]->diffuse, 1, 2, 3);
    EXPECT_EQ(scene.lightCount, 1);
    EXPECT_EQ(scene.cameraCount, 1);
    ASSERT_EQ(scene.meshes[0]->positionTrack.keyCount, 1u);
    expectVector(scene.meshes[0]->positionTrack.keys[0].value, 5, -7, 6);
}

// Flat handlers read their fixed data and return, so their own sub-chunks are met by the parent's
// loop. A colour chunk inside the spotlight chunk therefore still colours the light, and a group
// and smoothing groups inside the face list are met by the mesh loop.
TEST(SceneChunks, SubChunksOfFlatHandlersAreMetByTheParent) {
    TdsScene file = minimalScene();
    TdsMaterial& other = file.materials.emplace_back();
    other.name = "other";
    TdsMesh& mesh = file.meshes[0];
    mesh.vertices.push_back({1, 1, 0});
    mesh.faces.push_back({1, 3, 2});
    // One group for each face: if the mesh loop stopped after the first, face 1 would be left
    // without a material.
    mesh.groups = {{"paint", {0}}, {"other", {1}}};
    mesh.smoothingGroups = true;

    TdsSpotlight& spot = file.spotlights.emplace_back();
    spot.name = "spot";
    std::vector<uint8_t> rgb = {11, 22, 33};
    // The colour sits inside the spotlight chunk instead of beside it. It reaches the light only
    // because the spotlight handler returns after its fixed data and the loop above it carries on
    // from there.
    spot.spotAfter = {TdsChunk{0x0011, rgb, {}}, unknownChunk(0x4651)};
    // Inside the camera chunk, a light chunk is met by the object loop: the object gets a light too.
    std::vector<uint8_t> position;
    for (float f : {1.0f, 2.0f, 3.0f}) tdsPutF32(position, f);
    file.cameras[0].after = {unknownChunk(0x4720), TdsChunk{0x4600, position, {}}};

    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    Mesh& tri = *scene.meshes[0];
    EXPECT_STREQ(tri.faces[0].materialName, "paint");
    EXPECT_STREQ(tri.faces[1].materialName, "other");
    EXPECT_EQ(tri.faces[1].material, scene.materials[1]);
    ASSERT_EQ(scene.spotlightCount, 1);
    expectColour(scene.spotlights[0]->colour, 11, 22, 33);
    EXPECT_EQ(scene.cameraCount, 1);
    ASSERT_EQ(scene.lightCount, 1);
    // The light made from the chunk inside the camera takes the name of the object that holds
    // both.
    EXPECT_STREQ(scene.lights[0]->name, "cam");
    expectVector(scene.lights[0]->position, 1, -3, 2);
}

// The wire-frame flag has to win whichever chunk comes first. If each handler simply stored its
// own mode, shading 2 after the flag would turn the material back to smooth.
TEST(SceneChunks, ShadingValuesAndTheWireFrameFlagInEitherOrder) {
    struct Case {
        int shadingChunk;
        bool wireFrame;
        bool wireFirst;
        int expected;
    };
    // The first seven rows have no wire-frame flag: 1, 3 and 4 have modes of their own and the
    // rest fall back to smooth. The last four set the flag and expect wire whatever the shading
    // value, with shading 2 tried in both orders.
    const Case cases[] = {
        {0, false, false, drawSmooth},   {1, false, false, drawFlat},   {2, false, false, drawSmooth},
        {3, false, false, drawSphereMapped}, {4, false, false, drawTextured}, {5, false, false, drawSmooth},
        {-1, false, false, drawSmooth},  {2, true, false, drawWire},    {2, true, true, drawWire},
        {4, true, true, drawWire},       {-1, true, false, drawWire},
    };
    TdsScene file = minimalScene();
    file.materials.clear();
    for (const Case& c : cases) {
        TdsMaterial& m = file.materials.emplace_back();
        // The new material is already counted, so the names start at m1, while case i is still
        // found at scene.materials[i].
        m.name = "m" + std::to_string(file.materials.size());
        m.shading = c.shadingChunk;
        m.wireFrame = c.wireFrame;
        m.wireFrameFirst = c.wireFirst;
    }
    // The fixture's own material was cleared away, so the face is given one that exists in this
    // file.
    file.meshes[0].groups = {{"m1", {0}}};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    ASSERT_EQ(scene.materialCount, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scene.materials[i]->shading, cases[i].expected) << "case " << i;
}

TEST(SceneChunks, ColourFormsAndTheLastOneWins) {
    struct Case {
        std::vector<TdsColour> forms;
        int red, green, blue;
    };
    // A float channel is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.999
    // gives 254.745 and so 254. Where two forms are present, the later one replaces the colour
    // whole, in either order.
    const std::vector<Case> cases = {
        {{tdsFloatColour(1.0f, 0.5f, 0.0f)}, 255, 127, 0},
        {{tdsByteColour(10, 20, 30)}, 10, 20, 30},
        {{tdsByteColour(10, 20, 30), tdsFloatColour(0.0f, 1.0f, 0.2f)}, 0, 255, 51},
        {{tdsFloatColour(0.0f, 1.0f, 0.2f), tdsByteColour(10, 20, 30)}, 10, 20, 30},
        // Only the low 8 bits of the product are kept: 2.0 gives 510, which is 254.
        {{tdsFloatColour(2.0f, -0.0f, 0.999f)}, 254, 0, 254},
        {{}, 0, 0, 0},
    };
    TdsScene file = minimalScene();
    // Clearing the fixture's material lines case i up with index i. The lights need no clearing
    // because the fixture has none.
    file.materials.clear();
    for (size_t i = 0; i < cases.size(); ++i) {
        TdsMaterial& m = file.materials.emplace_back();
        m.name = "m" + std::to_string(i);
        m.diffuse = cases[i].forms;
        file.lights.push_back(TdsLight{"l" + std::to_string(i), {0, 0, 0}, cases[i].forms, {}, {}});
    }
    file.meshes[0].groups = {{"m0", {0}}};
    std::vector<uint8_t> bytes = writeTds(file);

    Scene scene;
    loadSceneBytes(scene, bytes);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // With no colour form the material stays black, whereas the light made from the same empty
        // list is white; the branch below keeps the two defaults apart.
        expectColour(scene.materials[i]->diffuse, cases[i].red, cases[i].green, cases[i].blue);
        if (cases[i].forms.empty())
            expectColour(scene.lights[i]->colour, 255, 255, 255);  // a light without colour is white
        else
            expectColour(scene.lights[i]->colour, cases[i].red, cases[i].green, cases[i].blue);
    }
}

TEST(SceneChunks, LinearColourFormsAreSkipped) {
    TdsScene file = minimalScene();
    std::vector<uint8_t> linear;
    tdsPutU8(linear, 99);
    tdsPutU8(linear, 98);
    tdsPutU8(linear, 97);
    // Three forms in one diffuse chunk: the plain byte colour first, then a linear byte colour and
    // a linear float colour. As the last form read wins, honouring a linear one would show as (99,
    // 98, 97) or as black instead of (1, 2, 3).
    TdsChunk diffuse{0xA020, tdsChunk(0x0011, {1, 2, 3}), {TdsChunk{0x0013, linear, {}}, TdsChunk{0x0012, std::vector<uint8_t>(12, 0), {}}}};
    file.materials[0].after = {diffuse};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    expectColour(scene.materials[0]->diffuse, 1, 2, 3);
}

TEST(SceneChunks, AxesAndTheWholeNumbersOfLightsAndCameras) {
    TdsScene file = minimalScene();
    file.meshes[0].vertices[1] = {1.7f, -2.9f, 3.2f};
    file.cameras[0].position = {1.7f, -2.9f, 3.2f};
    // In scene axes this is (-0.5, 7.9, 0.99), expected as (0, 7, 0). The negative fraction tells
    // truncation from rounding down, which would give -1.
    file.cameras[0].target = {-0.5f, 0.99f, -7.9f};
    file.lights.push_back(TdsLight{"lamp", {1.7f, -2.9f, 3.2f}, {}, {}, {}});
    TdsSpotlight& spot = file.spotlights.emplace_back();
    spot.name = "spot";
    spot.position = {1.7f, -2.9f, 3.2f};
    spot.target = {-0.5f, 0.99f, -7.9f};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));

    // Vertices keep their fractions: (1.7, -2.9, 3.2) is (1.7, -3.2, -2.9) in scene axes.
    Mesh& tri = *scene.meshes[0];
    // Loading took the centre off the vertices, so it is added back to compare absolute positions.
    // Subtracting and adding can each round, hence the small tolerance.
    Vector absolute = addVectors(tri.vertices[1].position, tri.centre);
    EXPECT_NEAR(absolute.x, 1.7f, 1e-6f);
    EXPECT_NEAR(absolute.y, -3.2f, 1e-6f);
    EXPECT_NEAR(absolute.z, -2.9f, 1e-6f);
    // Lights and cameras are truncated toward zero in scene axes.
    expectVector(scene.cameras[0]->eye, 1, -3, -2);
    expectVector(scene.cameras[0]->target, 0, 7, 0);
    expectVector(scene.lights[0]->position, 1, -3, -2);
    expectVector(scene.spotlights[0]->position, 1, -3, -2);
    expectVector(scene.spotlights[0]->target, 0, 7, 0);
}

// In C++, converting a float that does not fit the integer type is undefined behaviour, so
// truncateToInt must settle those cases itself: too large or too small goes to the nearest limit,
// and NaN becomes 0.
TEST(SceneChunks, TruncationOfOutOfRangeValuesIsDefined) {
    EXPECT_EQ(truncateToInt(-3.99f), -3);
    EXPECT_EQ(truncateToInt(3.99f), 3);
    EXPECT_EQ(truncateToInt(1e20f), INT32_MAX);
    EXPECT_EQ(truncateToInt(-1e20f), INT32_MIN);
    EXPECT_EQ(truncateToInt(std::nanf("")), 0);
}

TEST(SceneChunks, LongNamesKeepFifteenCharactersAndTheNextChunkIsReadWhereItStands) {
    TdsScene file = minimalScene();
    file.materials[0].name = "exactly15chars_";
    file.materials[0].diffuse = {tdsByteColour(4, 5, 6)};
    file.meshes[0].groups = {{"exactly15chars_", {0}}};
    // An object's sub-chunks come straight after its name. The reader keeps "a-much-longer-o" but
    // must still step over "bject-name" and the terminator, or those letters would be taken for a
    // chunk header and the vertices lost.
    file.meshes[0].name = "a-much-longer-object-name";
    TdsMaterial& longer = file.materials.emplace_back();
    // One character over the limit: the final 'y' is dropped, while the 15-character name of the
    // first material is kept whole.
    longer.name = "sixteen-chars-xy";
    longer.specular = {tdsByteColour(7, 8, 9)};
    file.cameras[0].name = "a-camera-with-a-long-name";
    file.keyframes.present = true;
    file.keyframes.nodes.push_back(
        TdsNode{TdsNodeKind::camera, "a-camera-with-a-long-name", 0xFFFF, true, {0, {{7, {1, 1, 1}}}}, false, {}, {}});

    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    EXPECT_STREQ(scene.materials[0]->name, "exactly15chars_");
    expectColour(scene.materials[0]->diffuse, 4, 5, 6);
    EXPECT_STREQ(scene.materials[1]->name, "sixteen-chars-x");
    expectColour(scene.materials[1]->specular, 7, 8, 9);
    EXPECT_STREQ(scene.meshes[0]->name, "a-much-longer-o");
    EXPECT_EQ(scene.meshes[0]->vertexCount, 3);
    EXPECT_EQ(scene.meshes[0]->faces[0].material, scene.materials[0]);
    EXPECT_STREQ(scene.cameras[0]->name, "a-camera-with-a");
    // The node's name is cut the same way, so it still finds its camera.
    ASSERT_EQ(scene.cameras[0]->eyeTrack.keyCount, 1u);
    EXPECT_EQ(scene.cameras[0]->eyeTrack.keys[0].frame, 7u);
}

TEST(SceneChunks, MappingFillsTheFirstVerticesAndSkipsSurplusPairs) {
    TdsScene file = minimalScene();
    // Copied before any mapping is set, so the two meshes differ: the first gets one pair for its
    // three vertices, the copy five pairs for three.
    TdsMesh many = file.meshes[0];
    file.meshes[0].mapping = {{0.25f, 0.75f}};
    many.name = "many";
    many.mapping = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    // A group after the mapping list: read only if the surplus pairs were stepped over.
    std::vector<uint8_t> group;
    tdsPutName(group, "paint");
    tdsPutU16(group, 1);
    tdsPutU16(group, 0);
    // Without the fixture's groups, the face can get its material only from the group placed after
    // the mapping list.
    many.groups.clear();
    many.after = {TdsChunk{0x4130, group, {}}};
    file.meshes.push_back(many);

    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    Mesh& a = *scene.meshes[0];
    EXPECT_FLOAT_EQ(a.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(a.vertices[0].v, 0.75f);
    EXPECT_FLOAT_EQ(a.vertices[1].u, 0.0f);  // no pair reaches it
    EXPECT_FLOAT_EQ(a.vertices[2].v, 0.0f);
    Mesh& b = *scene.meshes[1];
    // The third vertex takes the third pair, (5, 6); the last two pairs have no vertex and must
    // not be written anywhere.
    EXPECT_FLOAT_EQ(b.vertices[2].u, 5.0f);
    EXPECT_FLOAT_EQ(b.vertices[2].v, 6.0f);
    EXPECT_EQ(b.faces[0].material, scene.materials[0]);
}

TEST(SceneChunks, FaceGroupsAndSmoothingGroupsInsideTheFaceList) {
    TdsScene file = minimalScene();
    file.materials.push_back(TdsMaterial{});
    file.materials[1].name = "b";
    TdsMesh& mesh = file.meshes[0];
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.faces = {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}};
    // Face 1 is listed twice: the later group decides. Face 2 is listed by none.
    mesh.groups = {{"paint", {0, 1}}, {"b", {1}}};
    mesh.smoothingGroups = true;
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    Mesh& m = *scene.meshes[0];
    EXPECT_STREQ(m.faces[1].materialName, "b");
    EXPECT_EQ(m.faces[1].material, scene.materials[1]);
    EXPECT_STREQ(m.faces[2].materialName, "");
    // A face that no group lists has an empty material name and a null material, so code that
    // draws faces has to expect null.
    EXPECT_EQ(m.faces[2].material, nullptr);
}

TEST(SceneChunks, KeyFrameNodesFillTheTrackOfTheirKind) {
    TdsScene file = minimalScene();
    file.lights.push_back(TdsLight{"lamp", {0, 0, 0}, {}, {}, {}});
    TdsSpotlight& spot = file.spotlights.emplace_back();
    spot.name = "spot";
    file.keyframes.present = true;
    // Each node has one key with its own x, from 1 to 6, so a track filled by the wrong node shows
    // up as a wrong number. The change of axes leaves x as it is.
    auto node = [](TdsNodeKind kind, const char* name, float x) {
        return TdsNode{kind, name, 0xFFFF, true, {0, {{0, {x, 0, 0}}}}, false, {}, {}};
    };
    file.keyframes.nodes = {
        node(TdsNodeKind::object, "tri", 1),       node(TdsNodeKind::camera, "cam", 2),
        node(TdsNodeKind::cameraTarget, "cam", 3), node(TdsNodeKind::light, "lamp", 4),
        node(TdsNodeKind::lightTarget, "spot", 5), node(TdsNodeKind::spotlight, "spot", 6),
    };
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    // Returns -1 unless the track has exactly one key, so an empty track or one filled twice fails
    // the comparison without a key being read that may not exist.
    auto firstX = [](const Track& track) { return track.keyCount == 1 ? track.keys[0].value.x : -1.0f; };
    EXPECT_FLOAT_EQ(firstX(scene.meshes[0]->positionTrack), 1);
    EXPECT_FLOAT_EQ(firstX(scene.cameras[0]->eyeTrack), 2);
    EXPECT_FLOAT_EQ(firstX(scene.cameras[0]->targetTrack), 3);
    EXPECT_FLOAT_EQ(firstX(scene.lights[0]->positionTrack), 4);
    EXPECT_FLOAT_EQ(firstX(scene.spotlights[0]->targetTrack), 5);
    EXPECT_FLOAT_EQ(firstX(scene.spotlights[0]->positionTrack), 6);
}

// Files written by 3D Studio carry nodes for dummy objects; they must load, and the nodes after
// them must still be read.
TEST(SceneChunks, UnmatchedNodesAndTracksBeforeTheirHeaderAreSkipped) {
    TdsScene file = minimalScene();
    file.keyframes.present = true;
    // Two keys, so passing over an unmatched node is tried with a track of more than one key.
    TdsNode dummy{TdsNodeKind::object, "$$$DUMMY", 0xFFFF, true, {0, {{0, {9, 9, 9}}, {5, {8, 8, 8}}}}, false, {}, {}};
    // The name is that of the mesh but the kind is light: matching by name alone would put its 9s
    // into the mesh's track.
    TdsNode wrongKind{TdsNodeKind::light, "tri", 0xFFFF, true, {0, {{0, {9, 9, 9}}}}, false, {}, {}};
    TdsNode early{TdsNodeKind::camera, "cam", 0xFFFF, true, {0, {{0, {9, 9, 9}}}}, true, {}, {}};
    // Comes last on purpose: its key at frame 3 arrives only if the three nodes before it were
    // passed over exactly.
    TdsNode good{TdsNodeKind::object, "tri", 0xFFFF, true, {0, {{3, {1, 2, 3}}}}, false, {}, {}};
    file.keyframes.nodes = {dummy, wrongKind, early, good};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    EXPECT_EQ(scene.cameras[0]->eyeTrack.keyCount, 0u);
    ASSERT_EQ(scene.meshes[0]->positionTrack.keyCount, 1u);
    EXPECT_EQ(scene.meshes[0]->positionTrack.keys[0].frame, 3u);
}

TEST(SceneChunks, SplineValuesAreConsumedAndKeptAsZeros) {
    TdsScene file = minimalScene();
    file.keyframes.present = true;
    // Each set bit of the spline flags announces one float after the key's flags: 0x1F all five,
    // 0x05 tension and bias, 0x10 only the last. Leaving any unread would shift the next key, so
    // its frame and position would be wrong.
    TdsKey a{0, {0, 0, 0}, 0x1F, 0.5f, 0.25f, -0.5f, 1.0f, 1.0f};
    TdsKey b{10, {10, 0, 0}, 0x05, 0.9f, 0.0f, 0.3f, 0, 0};
    TdsKey c{20, {20, 0, 0}, 0x10, 0, 0, 0, 0, 0.7f};
    file.keyframes.nodes.push_back(TdsNode{TdsNodeKind::camera, "cam", 0xFFFF, true, {0, {a, b, c}}, false, {}, {}});
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    const Track& track = scene.cameras[0]->eyeTrack;
    ASSERT_EQ(track.keyCount, 3u);
    EXPECT_EQ(track.keys[0].splineFlags, 0x1F);
    EXPECT_EQ(track.keys[1].splineFlags, 0x05);
    for (uint32_t i = 0; i < 3; ++i) {
        const Key& key = track.keys[i];
        // Kept as read, the file's values would add up to 2.25, 1.2 and 0.7 for the three keys, so
        // none could pass as zero.
        EXPECT_EQ(key.tension + key.continuity + key.bias + key.easeTo + key.easeFrom, 0.0f);
        EXPECT_FLOAT_EQ(key.value.x, 10.0f * float(i));
    }
    // Zeros, not the file's values, shape the tangents: the equally spaced middle key gets half
    // the distance between its neighbours.
    expectVector(track.keys[1].inTangent, 10, 0, 0);
    expectVector(track.keys[1].outTangent, 10, 0, 0);
}

// 40000 does not fit a signed 16-bit number, so the start must be kept at full width. The end has
// all 32 bits set and comes out as -1 because frames are stored signed, without clamping.
TEST(SceneChunks, FrameSegmentKeepsFramesAsRead) {
    TdsScene file = minimalScene();
    file.keyframes.present = true;
    file.keyframes.start = 40000;
    file.keyframes.end = 0xFFFFFFFFu;
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    EXPECT_EQ(scene.frameRange->start, 40000);
    EXPECT_EQ(scene.frameRange->end, -1);
}

// Some writers let a last child overrun its parent by a few bytes; it is cut at the parent's end,
// so that skipping it does not land inside the next chunk.
TEST(SceneChunks, AChildThatOverrunsItsParentIsCutAtTheParentsEnd) {
    TdsScene file = minimalScene();
    file.editorAfter = {unknownChunk(0x1234, {1, 2, 3, 4, 5})};
    file.keyframes.present = true;
    file.keyframes.start = 7;
    file.keyframes.end = 9;
    std::vector<uint8_t> bytes = writeTds(file);
    // The chunk as it stands in the file: id 0x1234 with its low byte first, then length 11 (6
    // bytes of header and 5 of data) in four bytes, then the data. Searching for all of it finds
    // the length byte without counting offsets.
    const uint8_t pattern[] = {0x34, 0x12, 11, 0, 0, 0, 1, 2, 3, 4, 5};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    // The length now claims 4 bytes too many, reaching into the next chunk's 6-byte header.
    // Followed as written, reading would resume in the middle of that header and the frame range
    // would be lost.
    at[2] = 15;
    Scene scene;
    loadSceneBytes(scene, bytes);
    EXPECT_EQ(scene.frameRange->start, 7);
    EXPECT_EQ(scene.frameRange->end, 9);
}

// An exporter in wide use writes the two-sided flag chunk 0xA081 with a 2-byte value. Fewer bytes
// than a chunk header left inside a chunk end its loop, so the value is passed over like an unread
// child, at the end of a material or of any other chunk.
TEST(SceneChunks, ARemainderSmallerThanAHeaderEndsItsChunk) {
    TdsScene exported = minimalScene();
    exported.materials[0].after = {TdsChunk{0xA081, {1, 0}, {}}};
    Scene scene;
    loadSceneBytes(scene, writeTds(exported));
    ASSERT_EQ(scene.materialCount, 1);
    // The flag counts by its presence; its two value bytes are left to the enclosing loop, which
    // ends because a header needs 6 bytes.
    EXPECT_EQ(scene.materials[0]->twoSided, 1);
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.cameraCount, 1);

    // 1 to 5 stray bytes at the end of the editor section, after everything it holds.
    for (uint8_t stray = 1; stray <= 5; ++stray) {
        SCOPED_TRACE(int(stray));
        std::vector<uint8_t> bytes = writeTds(minimalScene());
        ASSERT_EQ(bytes[6], 0x3D);  // the editor section follows the main chunk's header
        // This scene has no key-frame section, so the editor section is the last thing in the file
        // and bytes appended to the end belong to it once the lengths are raised.
        bytes.insert(bytes.end(), stray, 0xEE);
        // A chunk's length follows its 2-byte id: the main chunk's is at offset 2, and the
        // editor's, whose header starts at 6, at offset 8. Raising only one would put the stray
        // bytes outside the other chunk.
        for (size_t at : {size_t(2), size_t(8)}) {  // both lengths grow by the stray bytes
            // Lengths are stored low byte first. The three low bytes are enough for a file this
            // small, so the fourth is left alone.
            uint32_t length = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16;
            length += stray;
            bytes[at] = uint8_t(length), bytes[at + 1] = uint8_t(length >> 8), bytes[at + 2] = uint8_t(length >> 16);
        }
        Scene strayScene;
        loadSceneBytes(strayScene, bytes);
        EXPECT_EQ(strayScene.meshCount, 1);
        EXPECT_EQ(strayScene.cameraCount, 1);
    }
}
