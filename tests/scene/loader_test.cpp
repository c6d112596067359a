// Mesh preparation after reading: normals, centre, materials, the current camera, and the two
// checks that every scene of the demo must pass.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "scene/loader.h"
#include "tests/scene/fixtures.h"

namespace {

// A mesh built in memory from scene-axes positions and index triples.
void buildMesh(Mesh& mesh, std::initializer_list<Vector> positions, std::initializer_list<std::array<uint32_t, 3>> faces) {
    // The parentheses value-initialise the array, so the normals and other fields do not start out
    // indeterminate; only the position is filled in below.
    mesh.vertices = new Vertex[positions.size()]();
    mesh.vertexCount = int32_t(positions.size());
    int i = 0;
    for (const Vector& p : positions) mesh.vertices[i++].position = p;
    mesh.faces = new Face[faces.size()]();
    mesh.faceCount = int32_t(faces.size());
    i = 0;
    for (const auto& f : faces) {
        mesh.faces[i].indexA = f[0];
        mesh.faces[i].indexB = f[1];
        mesh.faces[i].indexC = f[2];
        ++i;
    }
    // Runs last because it has only the mesh to work from: both arrays, their counts and the face
    // indices must be in place first.
    linkFaceVertices(mesh);
}

// Compares x, y and z with an absolute tolerance and leaves w out, since w is not part of the
// direction: normalizeVector stores the reciprocal length there.
void expectVector(const Vector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

}  // namespace

TEST(MeshNormals, SingleTriangleAndTwoTrianglesAtARightAngle) {
    Mesh one;
    // The order of the indices sets the sign of the normal: (1, 0, 0) x (0, 1, 0) points to +z.
    buildMesh(one, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 2}});
    computeNormals(one);
    expectVector(one.faces[0].normal, 0, 0, 1);
    for (int i = 0; i < 3; ++i) expectVector(one.vertices[i].normal, 0, 0, 1);

    // Face 0 lies in z = 0 (normal +z), face 1 in x = 0 (normal +x); vertices 0 and 1 are shared.
    Mesh two;
    buildMesh(two, {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, {{0, 2, 1}, {0, 1, 3}});
    computeNormals(two);
    expectVector(two.faces[0].normal, 0, 0, 1);
    expectVector(two.faces[1].normal, 1, 0, 0);
    // A shared vertex adds up both face normals, (0, 0, 1) + (1, 0, 0) = (1, 0, 1), and dividing
    // by the length sqrt(2) leaves r in x and z.
    float r = 1.0f / std::sqrt(2.0f);
    expectVector(two.vertices[0].normal, r, 0, r);
    expectVector(two.vertices[1].normal, r, 0, r);
    expectVector(two.vertices[2].normal, 0, 0, 1);
    expectVector(two.vertices[3].normal, 1, 0, 0);
}

TEST(MeshNormals, DegenerateFacesAndLooseVerticesGetZeroNotNaN) {
    Mesh mesh;
    // Vertices 0 and 1 coincide, so one edge and the cross product are zero. Dividing by that zero
    // length would give NaN, which fails every EXPECT_NEAR.
    buildMesh(mesh, {{1, 1, 1, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {5, 5, 5, 0}}, {{0, 1, 2}});
    computeNormals(mesh);
    expectVector(mesh.faces[0].normal, 0, 0, 0);
    expectVector(mesh.vertices[0].normal, 0, 0, 0);
    expectVector(mesh.vertices[3].normal, 0, 0, 0);  // no face touches it
}

TEST(MeshNormals, RecomputingAfterVerticesMoveStartsFromScratch) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 2}});
    computeNormals(mesh);
    // The edges become (1, 0, 0) and (0, 0, 1), whose cross product is (0, -1, 0). Had the old
    // vertex normal (0, 0, 1) stayed in the sum, the vertex would end up tilted between the two.
    mesh.vertices[2].position = Vector{0, 0, 1, 0};  // now in the plane y = 0
    computeNormals(mesh);
    expectVector(mesh.faces[0].normal, 0, -1, 0);
    expectVector(mesh.vertices[0].normal, 0, -1, 0);
}

TEST(MeshCentre, MeanPositionIsTakenOffTheVertices) {
    TdsScene file = minimalScene();
    // Scene (0, 0, 0), (2, 0, 0), (0, 4, 0) in file axes.
    file.meshes[0].vertices = {tdsFromSceneAxes(0, 0, 0), tdsFromSceneAxes(2, 0, 0), tdsFromSceneAxes(0, 4, 0)};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    Mesh& mesh = *scene.meshes[0];
    // The mean is ((0 + 2 + 0) / 3, (0 + 0 + 4) / 3, 0). Each position then becomes its old value
    // minus this centre, for example 2 - 2/3 = 4/3 for x of vertex 1.
    expectVector(mesh.centre, 2.0f / 3, 4.0f / 3, 0);
    expectVector(mesh.vertices[0].position, -2.0f / 3, -4.0f / 3, 0);
    expectVector(mesh.vertices[1].position, 4.0f / 3, -4.0f / 3, 0);
    expectVector(mesh.vertices[2].position, -2.0f / 3, 8.0f / 3, 0);
    // Normals come from the positions as read; the move does not change them.
    expectVector(mesh.vertices[0].normal, 0, 0, 1);

    // With no vertices the mean would be 0 / 0, so the centre has to stay at zero.
    Mesh empty;
    computeCentre(empty);
    expectVector(empty.centre, 0, 0, 0);
}

TEST(SceneLoading, AMeshWithoutVerticesOrFacesIsAllowed) {
    TdsScene file = minimalScene();
    TdsMesh& empty = file.meshes.emplace_back();
    empty.name = "empty";
    Scene scene;
    // The default options are in force here, so the check of the first face's material has to pass
    // over a mesh that has no face 0.
    loadSceneBytes(scene, writeTds(file));
    ASSERT_EQ(scene.meshCount, 2);
    EXPECT_EQ(scene.meshes[1]->vertexCount, 0);
    EXPECT_EQ(scene.meshes[1]->faceCount, 0);
    expectVector(scene.meshes[1]->centre, 0, 0, 0);
}

TEST(SceneLoading, FacesBindToTheLastMaterialOfTheirName) {
    TdsScene file = minimalScene();
    file.materials.push_back(TdsMaterial{});
    file.materials[1].name = "paint";
    file.materials.push_back(TdsMaterial{});
    file.materials[2].name = "other";
    TdsMesh& mesh = file.meshes[0];
    mesh.faces = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    // Groups refer to a material by name and the loader turns the name into a pointer. Faces 0 and
    // 2 get the later "paint", face 1 gets null. The load still succeeds because the material
    // check looks at the first face only.
    mesh.groups = {{"paint", {0, 2}}, {"undefined", {1}}};
    Scene scene;
    loadSceneBytes(scene, writeTds(file));
    Mesh& m = *scene.meshes[0];
    EXPECT_EQ(m.faces[0].material, scene.materials[1]);
    EXPECT_EQ(m.faces[1].material, nullptr);  // names a material the file does not define
    EXPECT_EQ(m.faces[2].material, scene.materials[1]);
}

TEST(SceneLoading, AMeshWhoseFirstFaceHasNoMaterialIsReported) {
    // Two ways to the same null pointer: the empty string leaves the mesh with no groups at all,
    // while "missing" puts face 0 in a group whose material is not defined.
    for (const char* group : {"", "missing"}) {
        TdsScene file = minimalScene();
        file.meshes[0].groups.clear();
        if (*group) file.meshes[0].groups = {{group, {0}}};
        Scene scene;
        // The scene is declared outside the lambda, so it outlives the throw that ends the load
        // and is destroyed normally afterwards.
        FatalExit report = expectFatal([&] { loadSceneBytes(scene, writeTds(file)); });
        EXPECT_EQ(report.text, "A 3d object doesn't seem to have a material.\n");
        expectLoadError(report, "material");
    }
}

TEST(SceneLoading, ASceneWithoutCameraIsReported) {
    TdsScene file = minimalScene();
    // Only the camera goes; the material group stays, so the material check cannot be the one that
    // reports.
    file.cameras.clear();
    Scene scene;
    FatalExit report = expectFatal([&] { loadSceneBytes(scene, writeTds(file)); });
    expectLoadError(report, "3d:t.3ds: the scene has no camera");
}

TEST(SceneLoading, TheChecksCanBeLeftToTheCaller) {
    TdsScene file = minimalScene();
    file.cameras.clear();
    file.meshes[0].groups.clear();
    Scene scene;
    // With both checks off the load returns normally and leaves null pointers behind, so a caller
    // that chooses this must test the camera and the face materials itself.
    LoadOptions options;
    options.requireCamera = false;
    options.requireFirstFaceMaterial = false;
    loadSceneBytes(scene, writeTds(file), options);
    EXPECT_EQ(scene.camera, nullptr);
    EXPECT_EQ(scene.meshes[0]->faces[0].material, nullptr);
}

TEST(SceneLoading, ASecondLoadPreparesOnlyItsOwnMeshes) {
    TdsScene first = minimalScene();
    // In file axes these average to (4, 0, 1), so the first load has a real offset to take off the
    // vertices.
    first.meshes[0].vertices = {{3, 0, 0}, {6, 0, 0}, {3, 0, 3}};
    TdsScene second = minimalScene();
    second.meshes[0].name = "again";
    second.cameras[0].name = "cam2";
    Scene scene;
    loadSceneBytes(scene, writeTds(first));
    // Copied by value: a reference would follow any change made by the second load and the
    // comparison below would always hold.
    Vector before = scene.meshes[0]->vertices[0].position;
    Camera* firstCamera = scene.cameras[0];
    loadSceneBytes(scene, writeTds(second));
    ASSERT_EQ(scene.meshCount, 2);
    expectVector(scene.meshes[0]->vertices[0].position, before.x, before.y, before.z);
    EXPECT_STREQ(scene.meshes[1]->name, "again");
    // The second file brings its own camera, but loading adds to the scene's lists and the current
    // camera is taken from the front.
    EXPECT_EQ(scene.camera, firstCamera);  // still the first camera of the list
}

TEST(SceneRecords, AdditionsKeepEarlierRecordsInPlace) {
    Scene scene;
    Material* first = &addMaterial(scene, "a");
    for (int i = 0; i < 5; ++i) addMaterial(scene, "b");
    EXPECT_EQ(scene.materialCount, 6);
    // The list holds pointers, so it may grow but the records must not move: faces keep pointers
    // to materials, and callers keep the references returned by the add functions.
    EXPECT_EQ(scene.materials[0], first);
    // A name of 22 characters is cut to its first 15 and still ends in a terminator.
    EXPECT_STREQ(addMaterial(scene, "a-name-of-twenty-chars").name, "a-name-of-twent");

    // The position comes first, then red, green and blue as bytes. Alpha is not a parameter and is
    // set to 255.
    Light& light = addLight(scene, "l", -12, 0, 7, 1, 2, 3);
    EXPECT_EQ(light.position.x, -12.0f);
    EXPECT_EQ(light.position.z, 7.0f);
    EXPECT_EQ(light.colour.red, 1);
    EXPECT_EQ(light.colour.blue, 3);
    EXPECT_EQ(light.colour.alpha, 255);
    // The first three numbers are the position, the next three the target. The field of view is
    // stored as given, and the eye track starts without keys.
    Camera& camera = addCamera(scene, "c", 1, 2, 3, 4, 5, 6, 256);
    EXPECT_EQ(camera.fieldOfView, 256.0f);
    EXPECT_EQ(camera.target.z, 6.0f);
    EXPECT_EQ(camera.eyeTrack.keyCount, 0u);
}

TEST(Vectors, NormalizeKeepsTheReciprocalLengthAndLeavesZeroAtZero) {
    // The length is 5, so x = 3/5, z = 4/5 and w receives 1/5.
    Vector v{3, 0, 4, 0};
    normalizeVector(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.w, 0.2f);
    // A zero length must not be divided by, so x, y and z stay exactly 0.
    Vector zero{0, 0, 0, 9};
    normalizeVector(zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
