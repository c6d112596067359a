/*
 * Checks the calls that change a scene's look and placement in memory: setMaterial, which picks
 * its targets by name, and the mesh setters for rotation, scale and translation. Every argument
 * gets a value of its own where a mix-up could otherwise pass unseen.
 */
#include "scene/materials.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "library/texture.h"
#include "tests/render/scene_fixture.h"

namespace {

TEST(SetMaterial, RestylesEveryMaterialOfExactlyThatName) {
    Scene scene;
    Material* first = addTestMaterial(scene, "GREEN FLAT", drawFlat, 0xFF00FF00);
    Material* other = addTestMaterial(scene, "ORANGE FLAT", drawFlat, 0xFFFF8000);
    // The second match stands behind a material of another name, so a search that stops at the
    // first match fails.
    Material* second = addTestMaterial(scene, "GREEN FLAT", drawSmooth, 0xFF00FF00);
    Texture texture{1, 1, 7, nullptr};

    setMaterial(scene, "GREEN FLAT", drawWire, &texture, 0x80112233, 0x01445566, 0x02778899, 64.0f, 1, 0x22);
    // Neither another case nor a mere prefix may match; if one did, its zeros would overwrite the
    // values checked below.
    setMaterial(scene, "green flat", drawLitWire, nullptr, 0, 0, 0, 0, 0, 0);
    setMaterial(scene, "GREEN", drawLitWire, nullptr, 0, 0, 0, 0, 0, 0);

    for (Material* m : {first, second}) {
        EXPECT_EQ(m->shading, drawWire);
        EXPECT_EQ(m->texture, &texture);
        EXPECT_EQ(argbFromColour(m->diffuse), 0x80112233u);
        EXPECT_EQ(argbFromColour(m->specular), 0x01445566u);  // specular comes before ambient
        EXPECT_EQ(argbFromColour(m->ambient), 0x02778899u);
        // 0x80112233 holds alpha 80, red 11, green 22, blue 33. The fields are read directly
        // because red and blue swapped both ways would cancel out in argbFromColour.
        EXPECT_EQ(m->diffuse.red, 0x11);
        EXPECT_EQ(m->diffuse.blue, 0x33);
        EXPECT_EQ(m->shininess, 64.0f);
        EXPECT_EQ(m->twoSided, 1);
        EXPECT_EQ(m->renderFlags, 0x22);
    }
    EXPECT_EQ(other->shading, drawFlat);
    EXPECT_EQ(argbFromColour(other->diffuse), 0xFFFF8000u);

    Scene empty;
    setMaterial(empty, "GREEN FLAT", drawWire, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(empty.materialCount, 0);
}

TEST(MeshSetters, WriteXYZAndLeaveTheRestAlone) {
    Mesh mesh;
    // The setters take no w, so the 9 must survive.
    mesh.rotation.w = mesh.scale.w = mesh.translation.w = 9;
    setMeshRotation(mesh, 1, 2, 3);
    setMeshScale(mesh, 4, 5, 6);
    setMeshTranslation(mesh, 7, 8, -9);
    EXPECT_EQ(std::vector<float>({mesh.rotation.x, mesh.rotation.y, mesh.rotation.z, mesh.rotation.w}),
              std::vector<float>({1, 2, 3, 9}));
    EXPECT_EQ(std::vector<float>({mesh.scale.x, mesh.scale.y, mesh.scale.z, mesh.scale.w}),
              std::vector<float>({4, 5, 6, 9}));
    EXPECT_EQ(std::vector<float>({mesh.translation.x, mesh.translation.y, mesh.translation.z, mesh.translation.w}),
              std::vector<float>({7, 8, -9, 9}));
}

}  // namespace
