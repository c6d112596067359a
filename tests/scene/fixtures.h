// Small scenes for the scene tests, built with the .3ds writer.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "tests/support/fatal.h"
#include "tests/support/scene_library.h"
#include "tools/tds/tds_writer.h"

inline TdsScene minimalScene() { return minimalTdsScene(); }

inline Mesh* meshNamed(Scene& scene, const char* name) {
    for (int i = 0; i < scene.meshCount; ++i)
        if (std::strcmp(scene.meshes[i]->name, name) == 0) return scene.meshes[i];
    return nullptr;
}

inline Material* materialNamed(Scene& scene, const char* name) {
    for (int i = 0; i < scene.materialCount; ++i)
        if (std::strcmp(scene.materials[i]->name, name) == 0) return scene.materials[i];
    return nullptr;
}

inline TdsChunk unknownChunk(uint16_t id, std::vector<uint8_t> data = {1, 2, 3, 4, 5}) {
    return TdsChunk{id, std::move(data), {}};
}

// The reader's own error box: its caption, exit status 1, and a text with this in it.
inline void expectLoadError(const FatalExit& report, const std::string& part) {
    EXPECT_EQ(report.caption, "kestra openGL engine");
    EXPECT_EQ(report.code, 1);
    EXPECT_NE(report.text.find(part), std::string::npos) << report.text;
    ASSERT_FALSE(report.text.empty());
    EXPECT_EQ(report.text.back(), '\n');
}
