// Inputs on which the scene fuzz target once failed (tests/regressions/scene: the data of one .3ds
// entry), replayed through its own harness: loadScene from a library of that one entry, then the
// checks of what the renderer relies on. Under the sanitizer build these catch the memory faults
// again, not only the broken rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tests/support/scratch.h"

namespace {

TEST(FuzzRegressions, SceneInputsEndInTheirMessageOrInASceneTheRendererCanDraw) {
    // A folder that is missing or empty fails: a replay of nothing would pass without checking.
    std::string folder = std::string(QUARZEL_REGRESSIONS_DIR) + "/scene";
    std::error_code error;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        std::vector<uint8_t> input = readFileBytes(entry.path().string());
        EXPECT_EQ(runSceneInput(input.data(), input.size()), "") << entry.path();
        ++replayed;
    }
    EXPECT_FALSE(error) << folder << ": " << error.message();
    EXPECT_GT(replayed, 0) << folder << ": no inputs to replay";
}

}  // namespace
