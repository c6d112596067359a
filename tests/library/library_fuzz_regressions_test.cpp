// Inputs on which a fuzz target once failed, replayed through the target's own harness: the
// library scan (tests/regressions/library: byte 0 picks the name, the rest is the library) and the
// PCX decoder at both texture sizes (tests/regressions/pcx). Under the sanitizer build these catch
// the memory faults again, not only the broken rules the harness checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "tests/support/scratch.h"

namespace {

std::vector<std::string> regressionFiles(const char* kind) {
    std::vector<std::string> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUARZEL_REGRESSIONS_DIR) + "/" + kind, missing))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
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
