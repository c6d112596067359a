#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "tests/support/fatal.h"

namespace {

CommandLine read(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "quarzel");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return readCommandLine(int(arguments.size()), argv.data());
}

TEST(CommandLine, AnyArgumentPlaysInAWindow) {
    EXPECT_FALSE(read({}).windowed);
    EXPECT_FALSE(read({}).noDialog);
    EXPECT_TRUE(read({"-w"}).windowed);
    EXPECT_TRUE(read({"x"}).windowed);
    EXPECT_FALSE(read({"-w"}).noDialog);
    CommandLine quiet = read({"--no-dialog"});
    EXPECT_TRUE(quiet.windowed);
    EXPECT_TRUE(quiet.noDialog);
}

struct UsageCase {
    std::vector<std::string> arguments;
    int code;
    bool usageOnStdout;
};

TEST(CommandLine, HelpAndUnknownOptionsEndWithTheUsage) {
    const UsageCase cases[] = {
        {{"--help"}, 0, true},
        {{"-w", "--help"}, 0, true},
        {{"--nonsense"}, 2, false},
        {{"--no-dialog", "--windowed"}, 2, false},
        {{"--"}, 2, false},
    };
    for (const UsageCase& usage : cases) {
        std::string arguments = ::testing::PrintToString(usage.arguments);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        FatalExit exit = expectFatal([&] { read(usage.arguments); });
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.code, usage.code) << arguments;
        const std::string& usageStream = usage.usageOnStdout ? out : err;
        const std::string& otherStream = usage.usageOnStdout ? err : out;
        EXPECT_NE(usageStream.find("usage: quarzel"), std::string::npos) << arguments;
        EXPECT_EQ(otherStream, "") << arguments;
        if (!usage.usageOnStdout) {
            EXPECT_NE(err.find(usage.arguments.back()), std::string::npos) << err;
        }
    }
}

}  // namespace
