// The shared option reader: one grammar per kind of value, bounds on all of them, and values that
// look like options refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/values.h"

namespace {

// Holds the argument strings for an ArgumentScan.
struct Arguments {
    explicit Arguments(std::vector<std::string> given) : strings(std::move(given)) {
        strings.insert(strings.begin(), "program");
        // The pointers are taken only after "program" is in place, since the insertion moves the
        // strings and a short string may keep its characters inside itself. A copy of this struct
        // would still point into the original's strings.
        for (std::string& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    // The count comes from the strings, so it leaves out the closing null pointer, as argc does
    // for argv.
    ArgumentScan scan() { return scanArguments(int(strings.size()), pointers.data()); }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// Shared by the number, size and time tables. A refused case carries 0 in its last field, which is
// never compared.
struct Case {
    const char* text;
    bool valid;
    double expected;  // a number, a width, or milliseconds
};

TEST(OptionValues, NumbersArePlainDecimalsWithinTheirRange) {
    // Both bounds are included: 0.02 and 3600 pass, 0.01 and 3600.5 do not. The phrase is the
    // middle of the refusal message, before "from 0.02 to 3600".
    const NumberRange seconds{0.02, 3600, "a number of seconds"};
    const NumberRange offset{-1, 1, "an offset in seconds"};
    const Case cases[] = {
        {"0.5", true, 0.5},   {"3600", true, 3600}, {"0.02", true, 0.02}, {"1.", false, 0},  {".5", false, 0},
        {"nan", false, 0},    {"inf", false, 0},    {"-inf", false, 0},   {"1e-9", false, 0}, {"1e2", false, 0},
        {" 0.5", false, 0},   {"0.5 ", false, 0},   {"+1", false, 0},     {"0x10", false, 0}, {"", false, 0},
        {"0.01", false, 0},   {"3600.5", false, 0}, {"-0.5", false, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a new scan, because an error left by one refusal would make the next
        // read refuse too.
        Arguments none({});
        ArgumentScan scan = none.scan();
        // -7 lies outside the range, so finding it afterwards proves that a refused read left the
        // output alone.
        double value = -7;
        EXPECT_EQ(readNumber(scan, "--every", c.text, seconds, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.expected) << c.text;
        } else {
            EXPECT_EQ(value, -7) << c.text;
            EXPECT_EQ(scan.error, std::string("--every ") + c.text + ": not a number of seconds from 0.02 to 3600");
        }
    }
    Arguments none({});
    ArgumentScan scan = none.scan();
    double value = 0;
    EXPECT_TRUE(readNumber(scan, "--av-offset", "-0.25", offset, value));
    EXPECT_EQ(value, -0.25);
    // This range admits negative numbers, so the refusal comes from the grammar and not from the
    // minus sign.
    EXPECT_FALSE(readNumber(scan, "--av-offset", "-nan", offset, value));
    EXPECT_EQ(scan.error, "--av-offset -nan: not an offset in seconds from -1 to 1");
    // The first refusal stands; later reads refuse without replacing it.
    EXPECT_FALSE(readNumber(scan, "--other", "0", offset, value));
    EXPECT_EQ(scan.error, "--av-offset -nan: not an offset in seconds from -1 to 1");
}

TEST(OptionValues, SizesTimesRatesAndIntegersHaveOneStrictGrammarEach) {
    // Only the width is kept as the expected number. 15x480 fails on its width and 640x8193 on its
    // height; 0640 reads as decimal 640, not as octal 416; 99999999999 does not fit a 32-bit int
    // and must be refused, not wrapped.
    const Case sizes[] = {{"640x480", true, 640}, {"16x16", true, 16}, {"8192x8192", true, 8192},
                          {"640X480", false, 0},  {" 640x480", false, 0}, {"640x480 ", false, 0},
                          {"+640x480", false, 0}, {"640x", false, 0},  {"x480", false, 0},
                          {"15x480", false, 0},   {"640x8193", false, 0}, {"0640x0480", true, 640},
                          {"640*480", false, 0},  {"99999999999x1", false, 0}};
    for (const Case& c : sizes) {
        Arguments none({});
        ArgumentScan scan = none.scan();
        int width = 0, height = 0;
        EXPECT_EQ(readSize(scan, "--size", c.text, SizeRange{16, 8192}, width, height), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(width, int(c.expected)) << c.text;
        } else {
            EXPECT_EQ(scan.error, std::string("--size ") + c.text + ": not a size WxH from 16x16 to 8192x8192");
        }
    }
    // Expected values are milliseconds: 1:35.5 is 60 + 35.5 = 95.5 s, so 95500, and 96.0005 s is
    // 96000.5 ms, rounded up to 96001. After a colon the seconds must stay below 60, so 1:75 is
    // refused.
    const Case times[] = {{"95.5", true, 95500},   {"1:35.5", true, 95500}, {"0", true, 0},
                          {"96.0005", true, 96001}, {"1:75", false, 0},    {"-3", false, 0},
                          {"nan", false, 0},       {"inf", false, 0},      {"1e3", false, 0},
                          {":5", false, 0},        {"1:", false, 0},       {"1000001", false, 0}};
    for (const Case& c : times) {
        Arguments none({});
        ArgumentScan scan = none.scan();
        int64_t ms = -1;
        // The limit is in seconds although the result is in milliseconds, which is why 1000001 is
        // just too large.
        EXPECT_EQ(readTime(scan, "--from", c.text, 1e6, ms), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(ms, int64_t(c.expected)) << c.text;
        } else {
            // Searching backwards from position 0 can match only at the start, so this checks the
            // prefix and leaves the wording of the upper limit open.
            EXPECT_EQ(scan.error.rfind(std::string("--from ") + c.text + ": not a time from 0 to", 0), 0u) << scan.error;
        }
    }
    // Rates keep the frame rate grammar, with the shared message.
    Arguments none({});
    ArgumentScan scan = none.scan();
    FrameRate rate;
    EXPECT_TRUE(readRate(scan, "--fps", "60000/1001", rate));
    EXPECT_EQ(rate.denominator, 1001);
    EXPECT_FALSE(readRate(scan, "--fps", "nan", rate));
    EXPECT_EQ(scan.error, "--fps nan: not a frame rate from 1 to 1000 (60, 29.97 or 60000/1001)");

    // The scan above already holds the frame rate error, so the integers start on another one.
    ArgumentScan count = none.scan();
    int64_t jobs = 0;
    EXPECT_TRUE(readInteger(count, "--jobs", "8", 1, 64, jobs));
    EXPECT_EQ(jobs, 8);
    // 0 and 65 sit just outside the bounds; 8.0 and 1e1 are whole in value but not written as
    // plain digits.
    for (const char* text : {"0", "65", "8.0", " 8", "-1", "1e1", ""}) {
        ArgumentScan each = none.scan();
        EXPECT_FALSE(readInteger(each, "--jobs", text, 1, 64, jobs)) << text;
        EXPECT_EQ(each.error, std::string("--jobs ") + text + ": not a whole number from 1 to 64");
    }
}

TEST(OptionValues, AValueThatLooksLikeAnOptionIsRefused) {
    struct Taken {
        std::vector<std::string> arguments;
        const char* value;  // nullptr: refused
        const char* error;
    };
    // A lone dash and a dash before a digit count as values; a dash before a letter, or a double
    // dash, counts as an option.
    const Taken cases[] = {
        {{"--capture", "out.mp4"}, "out.mp4", ""},
        {{"--capture=--fps"}, "--fps", ""},  // the explicit form takes anything
        {{"--capture", "-"}, "-", ""},
        {{"--capture", "-0.5"}, "-0.5", ""},
        {{"--capture", "--fps", "30"}, nullptr,
         "--capture needs a value, not the option --fps (write --capture=--fps if that is the value)"},
        {{"--capture", "-w"}, nullptr, "--capture needs a value, not the option -w (write --capture=-w if that is the value)"},
        {{"--capture", "--"}, nullptr, "--capture needs a value, not the option -- (write --capture=-- if that is the value)"},
        {{"--capture"}, nullptr, "--capture needs a value"},
    };
    for (const Taken& c : cases) {
        Arguments arguments(c.arguments);
        ArgumentScan scan = arguments.scan();
        const char* value = nullptr;
        // True means that the option's name matched, even when its value is refused; the refusal
        // shows in the error text.
        ASSERT_TRUE(takeValue(scan, "--capture", value)) << c.arguments[0];
        EXPECT_EQ(scan.error, c.error);
        if (c.value) {
            EXPECT_STREQ(value, c.value);
        }
        // In the --fps case the 30 is still unread, yet the scan must report nothing more, so that
        // a parsing loop ends at the first error.
        EXPECT_FALSE(c.value == nullptr && moreArguments(scan)) << "the scan goes on after a refusal";
    }
    // Prefixes are no match, and flags take no value.
    Arguments arguments({"--capturex", "--lossless=yes"});
    ArgumentScan scan = arguments.scan();
    const char* value = nullptr;
    EXPECT_FALSE(takeValue(scan, "--capture", value));
    EXPECT_FALSE(takeFlag(scan, "--capture"));
    // Neither failed match consumed --capturex, so it has to be stepped over before --lossless can
    // be tried.
    takeArgument(scan);
    EXPECT_TRUE(takeFlag(scan, "--lossless"));
    EXPECT_EQ(scan.error, "--lossless takes no value");
}

}  // namespace
