// qpreview's command line, run as the program its users run: every time and rate it cannot show is
// refused before anything is rendered, with the value named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

struct RefusedArguments {
    std::vector<std::string> arguments;
    const char* named;  // what the message names
};

TEST(QpreviewCommandLine, RefusesWhatIsNoDemoTimeOrRate) {
    const RefusedArguments cases[] = {
        {{"frame.png", "nan"}, "time nan"},       {{"frame.png", "inf"}, "time inf"},
        {{"frame.png", "1e2"}, "time 1e2"},       {{"frame.png", "-1"}, "time -1"},
        {{"frame.png", "226.95"}, "time 226.95"}, {{"--fps", "nan", "frame.png", "10"}, "--fps nan"},
        {{"--fps", "30", "--fps=25", "frame.png", "10"}, "--fps given twice"},
        {{"--levels=loud", "frame.png", "10"}, "--levels loud: not music, beat or silent"},
        {{"frame.png", "1:75"}, "time 1:75"},
    };
    ScratchDir dir;
    for (const RefusedArguments& c : cases) {
        std::vector<std::string> argv = {builtProgram("qpreview")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ProcessResult result = runProcess(argv, dir.path);
        EXPECT_EQ(result.exitCode, 2) << c.named;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
}

// The forms every program takes: --name=VALUE, and a time as minutes and seconds.
TEST(QpreviewCommandLine, TakesTheSharedValueForms) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(linkBuiltFile(dir, "3d", error)) << error;
    ProcessResult result =
        runProcess({builtProgram("qpreview"), "--fps=30", "--levels=silent", "shot.png", "0:01.5"}, dir.path, {}, 120);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("shot.png: 1.500 s"), std::string::npos) << result.out;
    EXPECT_GT(readFileBytes(dir.file("shot.png")).size(), 0u);
}

}  // namespace
