// Inputs on which a fuzz target once failed, replayed through the target's own harness: the
// library scan (tests/regressions/library: byte 0 picks the name, the rest is the library) and the
// PCX decoder at both texture sizes (tests/regressions/pcx). Under the sanitizer build these catch
// the memory faults again, not only the broken rules the harness checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tests/support/scratch.h"

namespace {

// The inputs of one kind, sorted. A folder that is missing or empty fails the test: a replay of
// nothing would pass without checking anything.
std::vector<std::string> regressionFiles(const char* kind) {
    std::string folder = std::string(QUARZEL_REGRESSIONS_DIR) + "/" + kind;
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    EXPECT_FALSE(error) << folder << ": " << error.message();
    EXPECT_FALSE(files.empty()) << folder << ": no inputs to replay";
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzRegressions, LibraryInputsAreLookedUpAsTheScanInMemorySays) {
    for (const std::string& file : regressionFiles("library")) {
        std::vector<uint8_t> input = readFileBytes(file);
        EXPECT_EQ(runLibraryInput(input.data(), input.size()), "") << file;
    }
}

TEST(FuzzRegressions, PcxInputsStayInsideTheirWindowAtBothTextureSizes) {
    for (const std::string& file : regressionFiles("pcx")) {
        std::vector<uint8_t> input = readFileBytes(file);
        EXPECT_EQ(runPcxInput(input.data(), input.size(), 512, 256), "") << file;
        EXPECT_EQ(runPcxInput(input.data(), input.size(), 256, 256), "") << file;
    }
}

}  // namespace
