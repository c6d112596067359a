// Programs whose standard output cannot be written say so and fail, instead of reporting success
// for output that was lost (a full disk, here /dev/full).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

TEST(FullStandardOutput, TheDemoAndTheGeneratorFail) {
    ScratchDir dir;
    std::vector<uint8_t> library = readFileBytes(std::string(QUARZEL_BUILD_DIR) + "/3d");
    ASSERT_FALSE(library.empty()) << "the build generates 3d";
    dir.write("3d", library);
    struct Case {
        std::string command;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"quarzel --help", 2, "quarzel: cannot write standard output: No space left on device"},
        {"quarzel --check", 2, "quarzel --check: cannot write standard output: No space left on device"},
        {"qcontent --stats " + dir.file("made"), 1, "qcontent: cannot write standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ProcessResult run = runProcess(
            {"sh", "-c", "exec " + std::string(QUARZEL_BUILD_DIR) + "/" + c.command + " >/dev/full"}, dir.path,
            {{"ASAN_OPTIONS", "detect_leaks=0"}});
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
