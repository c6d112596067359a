// --loop A:B of --edit: where the span's colon is among the colons of its times, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "tests/support/fatal.h"

namespace {

// The pointers in argv are taken after the program name is inserted, because the insertion may
// move the strings.
CommandLine read(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "quarzel");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return readCommandLine(int(arguments.size()), argv.data());
}

TEST(Edit, LoopTakesASpanOfTwoTimes) {
    struct Span {
        const char* text;
        int64_t from, to;  // -1: refused
    };
    // A time may hold a colon itself. With one or three colons the middle one splits: 1:17:1:36 is
    // 77 s to 96 s. With two, the split must give a span that runs forward: 0:21.5:40 is 21.5 s to
    // 40 s, while 40:0:21.5 would end before it begins either way.
    const Span spans[] = {
        {"46:53.4", 46000, 53400},      {"1:17:1:36", 77000, 96000}, {"0:21.5:40", 21500, 40000},
        {"40:0:21.5", -1, -1},          {"53:46", -1, -1},           {"46", -1, -1},
        {"230:240", -1, -1},            {"46:", -1, -1},             {"1:30:2", -1, -1},
    };
    for (const Span& span : spans) {
        SCOPED_TRACE(span.text);
        // A negative start marks a refused text, whose message must quote it after the option's
        // name.
        if (span.from < 0) {
            testing::internal::CaptureStderr();
            FatalExit exit = expectFatal([&] { read({"--edit", "--loop", span.text}); });
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(exit.code, 2);
            EXPECT_NE(err.find(std::string("--loop ") + span.text), std::string::npos) << err;
            continue;
        }
        CommandLine options = read({"--edit", "--loop", span.text});
        EXPECT_EQ(options.play.loopFromMs, span.from);
        EXPECT_EQ(options.play.loopToMs, span.to);
        EXPECT_EQ(options.play.fromMs, span.from);  // the loop starts where it begins
    }
    // --loop needs --edit, and --edit does not go with --capture. One capture spans both calls and
    // its text is dropped, since only the codes matter here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(expectFatal([] { read({"--loop", "46:53"}); }).code, 2);
    EXPECT_EQ(expectFatal([] { read({"--edit", "--capture", "x.mp4"}); }).code, 2);
    testing::internal::GetCapturedStderr();
}

}  // namespace
