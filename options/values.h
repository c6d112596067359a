// Command-line options and their values, read the same way by quarzel and every tool.
//
// An option is "--name VALUE" or "--name=VALUE". A separate VALUE that looks like an option
// ("--fps", "-o"; not "-" or "-0.5") is refused, so that a forgotten value never turns the next
// option into a file name; "--name=VALUE" takes any VALUE as it is. Values have one strict
// grammar each, with no spaces, signs, exponents, NaN or infinities where they do not belong,
// and every number has bounds. A refusal names the option, the value and what it should be:
//
//   --size 640X480: not a size WxH from 16x16 to 8192x8192
//
// Adding an option to a program is one line in its loop:
//
//   else if (takeValue(args, "--every", value)) ok = readNumber(args, "--every", value, seconds, every);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "options/frame_rate.h"

// A command line being read from argv[at] on. The first refusal goes to error; from then on
// moreArguments is false and every read refuses, so a loop ends and reports it once.
struct ArgumentScan {
    int argc = 0;
    char** argv = nullptr;
    int at = 1;
    std::string error;
    // The value options taken so far with their values: each is given once, as a second --fps
    // silently winning over the first would hide a slip in a long command line.
    std::vector<std::pair<std::string, std::string>> given;
};

ArgumentScan scanArguments(int argc, char** argv, int first = 1);
bool moreArguments(const ArgumentScan& scan);
const char* currentArgument(const ArgumentScan& scan);
// Moves past the current argument, for one that is not an option (a file name).
const char* takeArgument(ArgumentScan& scan);

// Whether the current argument is this flag; moves past it when it is. "--flag=..." is refused.
bool takeFlag(ArgumentScan& scan, const char* name);
// Whether the current argument is this option; when it is, value gets its value and the scan moves
// past both. A missing value, one that looks like an option, or an option given a second time is
// refused: the result is still true (the option was recognised), value is "" and error is set.
bool takeValue(ArgumentScan& scan, const char* name, const char*& value);
// Whether text would be read as an option: "-" or "--" followed by anything but a digit or '.'.
bool looksLikeOption(const char* text);

// The ranges of values, with the words used in messages.
struct NumberRange {
    double least;
    double most;
    const char* what;  // "a number of seconds", "a scale factor"
    bool leastIncluded = true;  // false: the value must be above least
};

struct SizeRange {
    int least;
    int most;
};

// Each reads text into its result and returns true, or sets scan.error to
// "OPTION TEXT: not WHAT from LEAST to MOST" and returns false. The result is untouched on refusal.

// A decimal number: digits with at most one '.', a leading '-' when the range allows negatives.
bool readNumber(ArgumentScan& scan, const char* option, const char* text, const NumberRange& range, double& value);
// A whole number in decimal digits.
bool readInteger(ArgumentScan& scan, const char* option, const char* text, int64_t least, int64_t most,
                 int64_t& value);
// WIDTHxHEIGHT, each side in decimal digits, a lower-case x between.
bool readSize(ArgumentScan& scan, const char* option, const char* text, const SizeRange& range, int& width,
              int& height);
// A frame rate: 60, 29.97 or 60000/1001, from 1 to 1000 (parseFrameRate).
bool readRate(ArgumentScan& scan, const char* option, const char* text, FrameRate& rate);
// A time in seconds, 95.5 or 1:35.5 (minutes, then seconds below 60), to the millisecond, from 0
// to mostSeconds.
bool readTime(ArgumentScan& scan, const char* option, const char* text, double mostSeconds, int64_t& ms);
