/*
 * Checks how readCommandLine turns an argument list into a CommandLine, and how it refuses one. A
 * test hands its arguments to read, which builds an argv like the one main gets and returns the
 * parsed result. Accepted lists are compared field by field, in the play or the capture part of
 * the result according to the mode. Refused lists run inside expectFatal with standard error
 * captured, so that both the exit code and the message can be compared. Refusals are expected to
 * end with code 2, and --help with 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "tests/support/fatal.h"

namespace {

// Takes the list by value because argv needs writable characters, and the callers' tables are
// const. The strings die on return, so a result is usable only if it keeps copies of them.
CommandLine read(std::vector<std::string> arguments) {
    // The name goes in before any pointer is taken: inserting it later would move the strings and
    // leave the collected pointers stale.
    arguments.insert(arguments.begin(), "quarzel");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The array ends with a null pointer, as main's does, but the count passed below leaves it
    // out: {"-w"} gives a count of 2 and three pointers.
    argv.push_back(nullptr);
    return readCommandLine(int(arguments.size()), argv.data());
}

// The empty list is the one that leaves windowed false here; even x, which is no option, is enough
// to set it. --no-dialog does two things at once: it sets its own flag and, being an argument,
// asks for the window.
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

// An argument list that ends the program with the usage text. Where that text belongs on standard
// error, the offending argument has to come last, since the loop looks for arguments.back() in the
// message.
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
        // gtest allows one capture per stream at a time, so both are collected right after the
        // call; one left open would break the next round.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        FatalExit exit = expectFatal([&] { read(usage.arguments); });
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.code, usage.code) << arguments;
        // The usage must appear on one stream while the other stays empty: help that was asked for
        // goes to standard output, a mistake to standard error.
        const std::string& usageStream = usage.usageOnStdout ? out : err;
        const std::string& otherStream = usage.usageOnStdout ? err : out;
        EXPECT_NE(usageStream.find("usage: quarzel"), std::string::npos) << arguments;
        EXPECT_EQ(otherStream, "") << arguments;
        if (!usage.usageOnStdout) {
            EXPECT_NE(err.find(usage.arguments.back()), std::string::npos) << err;
        }
    }
}

TEST(CaptureCommandLine, OptionsSetTheCapture) {
    CommandLine plain = read({"--capture", "demo.mp4"});
    EXPECT_EQ(plain.mode, RunMode::capture);
    EXPECT_EQ(plain.capture.output, "demo.mp4");
    EXPECT_EQ(plain.capture.rate.numerator, 60);
    EXPECT_EQ(plain.capture.width, 640);
    EXPECT_EQ(plain.capture.height, 480);
    EXPECT_EQ(plain.capture.fromMs, 0);
    // -1 lies outside what --to and --quality accept, so it can mean that none was given; 0 could
    // not serve for the quality, where it is a valid value. Jobs are accepted from 1 to 64, which
    // leaves 0 free for the same purpose.
    EXPECT_EQ(plain.capture.toMs, -1);
    EXPECT_FALSE(plain.capture.lossless);
    EXPECT_EQ(plain.capture.quality, -1);
    EXPECT_FALSE(plain.capture.chroma444);
    EXPECT_EQ(plain.capture.jobs, 0);

    CommandLine archive = read({"--capture", "demo.mp4", "--quality", "0", "--chroma=444", "--jobs", "64"});
    EXPECT_EQ(archive.capture.quality, 0);
    EXPECT_TRUE(archive.capture.chroma444);
    EXPECT_EQ(archive.capture.jobs, 64);
    EXPECT_FALSE(read({"--capture", "demo.mp4", "--chroma", "420"}).capture.chroma444);

    // Mixes the two spellings, --name value and --name=value. 1:17 is 60 + 17 = 77 s, so 77000 ms.
    // 96.0005 s is 96000.5 ms and must come out as 96001, which cutting off the fraction would
    // miss. The rate stays a fraction because 60000/1001 has no exact decimal form.
    CommandLine full = read({"--capture=frames", "--fps", "60000/1001", "--size=1280x720", "--from", "1:17",
                             "--to", "96.0005", "--lossless"});
    EXPECT_EQ(full.capture.output, "frames");
    EXPECT_EQ(full.capture.rate.numerator, 60000);
    EXPECT_EQ(full.capture.rate.denominator, 1001);
    EXPECT_EQ(full.capture.width, 1280);
    EXPECT_EQ(full.capture.height, 720);
    EXPECT_EQ(full.capture.fromMs, 77000);
    EXPECT_EQ(full.capture.toMs, 96001);  // to the millisecond
    EXPECT_TRUE(full.capture.lossless);

    // Stills fill the same capture record for output and rate, so the mode is what tells the two
    // apart.
    CommandLine stills = read({"--stills", "shots", "--fps", "10"});
    EXPECT_EQ(stills.mode, RunMode::stills);
    EXPECT_EQ(stills.capture.output, "shots");
    EXPECT_EQ(stills.capture.rate.numerator, 10);
}

TEST(CaptureCommandLine, RefusesWhatItCannotDo) {
    // nan and inf are here because the C library's number parsing accepts them, and a comparison
    // with nan is false, so a range check must be written to catch it. In 1:75 the seconds exceed
    // 59, and --fps 30 alone has no capture or stills to apply to.
    const std::vector<std::vector<std::string>> refused = {
        {"--capture"},
        {"--capture", ""},
        {"--capture", "a.mp4", "--stills", "b"},
        {"--capture", "a.mp4", "--fps", "0"},
        {"--capture", "a.mp4", "--fps", "1001"},
        {"--capture", "a.mp4", "--size", "640"},
        {"--capture", "a.mp4", "--size", "8x8"},
        {"--capture", "a.mp4", "--from", "-3"},
        {"--capture", "a.mp4", "--to", "1:75"},
        {"--fps", "30"},
        {"--stills", "b", "--from", "10"},
        {"--stills", "b", "--lossless"},
        {"--capture", "a.mp4", "--fpss", "30"},
        {"--capture", "a.mp4", "--fps", "nan"},
        {"--capture", "a.mp4", "--from", "inf"},
        {"--capture", "a.mp4", "--size", " 640x480"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        testing::internal::CaptureStderr();
        FatalExit exit = expectFatal([&] { read(arguments); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.code, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(err.find("quarzel: "), std::string::npos) << ::testing::PrintToString(arguments);
    }
}

// The message names the option and what it wants; a value that looks like an option is never
// taken as an output name.
TEST(CaptureCommandLine, RefusalsNameTheOptionAndTheRange) {
    // The message is the text expected right after "quarzel: "; it may stop short of the full
    // line.
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Some values pass the option's own range and fail on a second rule. Quality 52 is within 0 to
    // 63, but an .mp4 holds H.264, which stops at 51. At 1 frame per second frames start on whole
    // seconds, so the span from 10.2 to 10.8 falls between frames 10 and 11 and holds none. --to 0
    // is no later than the default start of 0.
    const Refusal cases[] = {
        {{"--capture", "--fps", "30"}, "--capture needs a value, not the option --fps"},
        {{"--stills", "--size", "320x240"}, "--stills needs a value, not the option --size"},
        {{"--capture", "a.mp4", "--size", "640X480"}, "--size 640X480: not a size WxH from 16x16 to 8192x8192"},
        {{"--capture", "a.mp4", "--fps", "inf"}, "--fps inf: not a frame rate from 1 to 1000"},
        {{"--capture", "a.mp4", "--to", "0"}, "--to 0: the capture would end before it begins"},
        {{"--capture", "a.mp4", "--from", "20", "--to", "10"}, "--to 10 must come after --from 20"},
        {{"--capture", "a.mp4", "--lossless=no"}, "--lossless takes no value"},
        {{"--capture", "a.mp4", "--quality", "64"}, "--quality 64: not a whole number from 0 to 63"},
        {{"--capture", "a.mp4", "--quality", "-1"}, "--quality -1: not a whole number from 0 to 63"},
        {{"--capture", "a.mp4", "--chroma", "422"}, "--chroma 422: not 420 or 444"},
        {{"--capture", "a.mp4", "--jobs", "0"}, "--jobs 0: not a whole number from 1 to 64"},
        {{"--capture", "a.mp4", "--jobs", "65"}, "--jobs 65: not a whole number from 1 to 64"},
        {{"--stills", "b", "--jobs", "2"}, "--to, --lossless, --quality, --chroma and --jobs go with --capture"},
        // Each value once: a second one silently winning hides a slip.
        {{"--capture", "a.mp4", "--fps", "30", "--fps", "10"}, "--fps given twice (30, then 10); give it once"},
        {{"--capture", "a.mp4", "--size=320x240", "--size", "320x240"}, "--size given twice"},
        {{"--capture", "a.mp4", "--to", "5", "--to=6"}, "--to given twice (5, then 6)"},
        // Nothing left to capture, and what the codec takes, told before anything starts.
        {{"--capture", "a.mp4", "--from", "226.9"}, "--from 226.9: the demo's end at 226.9 s, which leaves nothing"},
        {{"--capture", "a.mp4", "--fps", "1", "--from", "10.2", "--to", "10.8"},
         "--from 10.2 --to 10.8: no frame starts in that span"},
        {{"--capture", "a.mp4", "--quality", "52"}, "--quality 52: H.264 takes 0 to 51"},
        {{"--capture", "a.mp4", "--lossless", "--chroma", "444"}, "--chroma has no meaning with --lossless"},
        {{"--capture", "frames", "--quality", "20"}, "--quality goes with a video"},
        {{"--capture", "a.mp4", "--size", "641x480"}, "--size 641x480: a 4:2:0 video needs an even width"},
        {{"--capture", "a.avi"}, "a.avi: unknown container \".avi\""},
    };
    for (const Refusal& c : cases) {
        testing::internal::CaptureStderr();
        FatalExit exit = expectFatal([&] { read(c.arguments); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.code, 2) << ::testing::PrintToString(c.arguments);
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the text and leaves open what follows.
        EXPECT_EQ(err.rfind("quarzel: " + c.message, 0), 0u) << err;
    }
    // Written with '=', any name is taken as it is.
    EXPECT_EQ(read({"--capture=--fps"}).capture.output, "--fps");
    // The edges of what is refused above.
    EXPECT_EQ(read({"--capture", "a.webm", "--quality", "63"}).capture.quality, 63);
    // 63 passes here although an .mp4 stops at 51, so the upper-case extension must have been
    // recognised as WebM.
    EXPECT_EQ(read({"--capture", "A.WEBM", "--quality", "63"}).capture.quality, 63) << "extensions in any case";
    // 226.899 s is 226899 ms, one millisecond before the end at 226.9 s, so there is still
    // something to capture.
    EXPECT_EQ(read({"--capture", "a.mp4", "--from", "226.899"}).capture.fromMs, 226899);
    // With 4:4:4 the colour planes have full resolution, so the odd width and height need no
    // halving.
    EXPECT_EQ(read({"--capture", "a.mkv", "--size", "641x481", "--chroma", "444"}).capture.width, 641);
}

}  // namespace

namespace {

TEST(PlayCommandLine, OptionsSetThePlay) {
    CommandLine plain = read({});
    EXPECT_EQ(plain.play.fromMs, 0);
    EXPECT_EQ(plain.play.renderWidth, 0);
    EXPECT_EQ(plain.play.avOffsetMs, 0);
    // 2:20 is 2 * 60 + 20 = 140 s. The span goes to the play record and leaves the capture's at 0.
    // -35 begins with a dash and must still be read as the value of --av-offset, not as an option.
    CommandLine full = read({"--fullscreen", "--from", "2:20", "--render-size=640x480", "--av-offset", "-35"});
    EXPECT_FALSE(full.windowed) << "--fullscreen wins over the rule that any argument means a window";
    EXPECT_EQ(full.mode, RunMode::play);
    EXPECT_EQ(full.play.fromMs, 140000);
    EXPECT_EQ(full.capture.fromMs, 0);
    EXPECT_EQ(full.play.renderWidth, 640);
    EXPECT_EQ(full.play.renderHeight, 480);
    EXPECT_EQ(full.play.avOffsetMs, -35);
    EXPECT_FALSE(full.play.renderAuto);
    // auto sets its own flag and leaves the width at 0, the same width as with no --render-size,
    // so code that reads the width has to look at renderAuto too.
    CommandLine automatic = read({"--render-size", "auto"});
    EXPECT_TRUE(automatic.play.renderAuto);
    EXPECT_EQ(automatic.play.renderWidth, 0);
    EXPECT_TRUE(read({"--from", "140"}).windowed);
    EXPECT_EQ(read({"--av-offset=1000"}).play.avOffsetMs, 1000);
    // --from still sets the capture's span when it goes with --capture.
    CommandLine capture = read({"--capture", "a.mp4", "--from", "95.5"});
    EXPECT_EQ(capture.capture.fromMs, 95500);
    EXPECT_EQ(capture.play.fromMs, 0);
}

TEST(PlayCommandLine, RefusesBadValuesNamingTheOptionAndItsRange) {
    struct Refused {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The limits are tried one step outside: 226.901 is a millisecond past the end, and 1001 and
    // -1001 are one beyond the offset's range. Exactly 226.9 has its own message, because it is a
    // time in the demo with nothing after it. A lone dash has no digits and fails as a number.
    const Refused refused[] = {
        {{"--from", "226.901"}, "--from 226.901: past the demo's end at 226.9 s"},
        {{"--from", "400"}, "--from 400: past the demo's end at 226.9 s"},
        {{"--from", "226.9"}, "--from 226.9: the demo's end at 226.9 s, which leaves nothing to play"},
        {{"--from", "10", "--from", "20"}, "--from given twice (10, then 20)"},
        {{"--from", "-1"}, "--from -1: not a time from 0 to"},
        {{"--render-size", "8x8"}, "--render-size 8x8: not a size WxH from 16x16 to 8192x8192"},
        {{"--render-size", "640"}, "--render-size 640: not a size WxH from 16x16 to 8192x8192"},
        {{"--av-offset", "1001"}, "--av-offset 1001: not a whole number from -1000 to 1000"},
        {{"--av-offset", "-1001"}, "--av-offset -1001: not a whole number from -1000 to 1000"},
        {{"--av-offset", "12.5"}, "--av-offset 12.5: not a whole number from -1000 to 1000"},
        {{"--av-offset", "-"}, "--av-offset -: not a whole number from -1000 to 1000"},
        {{"--av-offset"}, "--av-offset needs a value"},
        {{"--stills", "b", "--from", "10"}, "--from goes with playing or with --capture"},
        {{"--capture", "a.mp4", "--fullscreen"}, "--fullscreen, --render-size and --av-offset go with playing"},
        {{"--check", "--av-offset", "10"}, "--fullscreen, --render-size and --av-offset go with playing"},
    };
    for (const Refused& refusal : refused) {
        testing::internal::CaptureStderr();
        FatalExit exit = expectFatal([&] { read(refusal.arguments); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.code, 2) << ::testing::PrintToString(refusal.arguments);
        // Looser than a test of the beginning: the message may stand anywhere in the output.
        EXPECT_NE(err.find(std::string("quarzel: ") + refusal.message), std::string::npos) << err;
    }
}

}  // namespace
