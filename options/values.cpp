/*
 * Walks a command line with a cursor and turns option values into bounded numbers, sizes, rates
 * and times. A caller loops while moreArguments holds, matches the current argument with takeFlag
 * or takeValue, and passes the value's text to one of the readers. They all share scan.error,
 * which stops both the matching and the reading once it is set. Each reader checks the shape of
 * the whole text before it converts, and stores a result only when the range fits too.
 */
#include "options/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, at least one and at most maxDigits of them, consumed from text.
bool digits(const char*& text, int maxDigits) {
    int count = 0;
    while (isDigit(*text)) {
        // An overlong run fails with text already moved, so callers give up on a false rather than
        // read on from there.
        if (++count > maxDigits) return false;
        ++text;
    }
    return count > 0;
}

// The shortest text that gives the number back, for messages: 0.02, 1000, -5.
std::string shortNumber(double value) {
    // Ten significant digits without trailing zeros; a bound of 10000000000 or more would come out
    // with an exponent.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Returns false in every case, so that a reader can refuse in a single return statement. An error
// already there is kept.
bool refuse(ArgumentScan& scan, const char* option, const char* text, const std::string& wanted) {
    if (scan.error.empty()) scan.error = std::string(option) + " " + text + ": not " + wanted;
    return false;
}

// A plain decimal: [-]digits[.digits], at most 12 digits before the point and 9 after it. strtod
// alone would take " 5", "5e3", "0x10", "nan" and "inf".
bool decimal(const char* text, bool negativeAllowed, double& value) {
    const char* p = text;
    if (*p == '-' && negativeAllowed) ++p;
    if (!digits(p, 12)) return false;
    if (*p == '.') {
        ++p;
        if (!digits(p, 9)) return false;
    }
    if (*p != '\0') return false;
    // By now p has covered the whole text, so strtod meets only the sign, digits and point checked
    // above.
    value = std::strtod(text, nullptr);
    return std::isfinite(value);
}

}  // namespace

ArgumentScan scanArguments(int argc, char** argv, int first) {
    ArgumentScan scan;
    scan.argc = argc;
    scan.argv = argv;
    scan.at = first;
    return scan;
}

bool moreArguments(const ArgumentScan& scan) { return scan.error.empty() && scan.at < scan.argc; }

// Past the end this gives an empty string, not null, so the result can be compared without a test.
const char* currentArgument(const ArgumentScan& scan) { return scan.at < scan.argc ? scan.argv[scan.at] : ""; }

const char* takeArgument(ArgumentScan& scan) { return scan.at < scan.argc ? scan.argv[scan.at++] : ""; }

// One or two dashes are skipped before the test, so -5, --5 and -.5 count as values, as does a
// lone "-".
bool looksLikeOption(const char* text) {
    if (text[0] != '-') return false;
    const char* rest = text[1] == '-' ? text + 2 : text + 1;
    if (text[1] == '-' && *rest == '\0') return true;  // "--"
    return *rest != '\0' && !isDigit(*rest) && *rest != '.';
}

bool takeFlag(ArgumentScan& scan, const char* name) {
    if (!moreArguments(scan)) return false;
    const char* argument = currentArgument(scan);
    size_t length = std::strlen(name);
    // A matching prefix is not enough: the character after it decides, so --fpsx is not taken for
    // --fps.
    if (std::strncmp(argument, name, length) != 0) return false;
    if (argument[length] == '\0') {
        ++scan.at;
        return true;
    }
    if (argument[length] != '=') return false;
    // The result is still true, so the caller's chain of options stops here instead of trying the
    // argument as something else.
    scan.error = std::string(name) + " takes no value";
    ++scan.at;
    return true;
}

bool takeValue(ArgumentScan& scan, const char* name, const char*& value) {
    if (!moreArguments(scan)) return false;
    const char* argument = currentArgument(scan);
    size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0) return false;
    if (argument[length] != '=' && argument[length] != '\0') return false;
    // Set before anything can fail, so a refused option leaves a readable string behind.
    value = "";
    // Points into a string held by scan.given, so it must be used before emplace_back, which may
    // move the strings. Names are compared as the caller spells them: two spellings of one option
    // count as two options.
    const char* first = nullptr;
    for (const auto& earlier : scan.given)
        if (earlier.first == name) first = earlier.second.c_str();
    // Whatever follows the sign is taken, even nothing: "--name=" gives an empty value without an
    // error here, and the reader has to judge it.
    if (argument[length] == '=') {
        value = argument + length + 1;
        ++scan.at;
    } else if (++scan.at >= scan.argc) {
        scan.error = std::string(name) + " needs a value";
    } else if (looksLikeOption(scan.argv[scan.at])) {
        scan.error = std::string(name) + " needs a value, not the option " + scan.argv[scan.at] + " (write " + name +
                     "=" + scan.argv[scan.at] + " if that is the value)";
    } else {
        value = scan.argv[scan.at++];
    }
    // A missing value is reported ahead of a repeat: "--fps 60 --fps" says that a value is needed,
    // not that the option came twice.
    if (!scan.error.empty()) return true;
    if (first) {
        scan.error = std::string(name) + " given twice (" + first + ", then " + value + "); give it once";
        value = "";
        return true;
    }
    scan.given.emplace_back(name, value);
    return true;
}

bool readNumber(ArgumentScan& scan, const char* option, const char* text, const NumberRange& range, double& value) {
    if (!scan.error.empty()) return false;
    double read = 0;
    // The minus sign is allowed only when least is below zero, so a range from 0 refuses even
    // "-0". With least 0 not included, 0 is refused and 0.001 passes.
    bool inRange = decimal(text, range.least < 0, read) && read <= range.most &&
                   (range.leastIncluded ? read >= range.least : read > range.least);
    if (!inRange)
        return refuse(scan, option, text,
                      std::string(range.what) + (range.leastIncluded ? " from " : " above ") +
                          shortNumber(range.least) + (range.leastIncluded ? " to " : " up to ") +
                          shortNumber(range.most));
    value = read;
    return true;
}

bool readInteger(ArgumentScan& scan, const char* option, const char* text, int64_t least, int64_t most,
                 int64_t& value) {
    if (!scan.error.empty()) return false;
    const char* p = text;
    if (*p == '-' && least < 0) ++p;
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so strtoll can't overflow.
    // Leading zeros count towards the eighteen.
    bool whole = digits(p, 18) && *p == '\0';
    int64_t read = whole ? std::strtoll(text, nullptr, 10) : 0;
    if (!whole || read < least || read > most)
        return refuse(scan, option, text,
                      "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    value = read;
    return true;
}

bool readSize(ArgumentScan& scan, const char* option, const char* text, const SizeRange& range, int& width,
              int& height) {
    if (!scan.error.empty()) return false;
    const char* p = text;
    const char* widthStart = p;
    // Six digits a side fit a long of 32 bits. For 640x480, p stops at the x, and the step past it
    // makes heightStart point at 480; after a failure the later checks are skipped.
    bool shaped = digits(p, 6) && *p == 'x';
    const char* heightStart = shaped ? ++p : p;
    shaped = shaped && digits(p, 6) && *p == '\0';
    long w = shaped ? std::strtol(widthStart, nullptr, 10) : 0;
    long h = shaped ? std::strtol(heightStart, nullptr, 10) : 0;
    if (!shaped || w < range.least || h < range.least || w > range.most || h > range.most) {
        std::string least = std::to_string(range.least), most = std::to_string(range.most);
        return refuse(scan, option, text, "a size WxH from " + least + "x" + least + " to " + most + "x" + most);
    }
    width = int(w);
    height = int(h);
    return true;
}

bool readRate(ArgumentScan& scan, const char* option, const char* text, FrameRate& rate) {
    if (!scan.error.empty()) return false;
    // parseFrameRate writes to rate only when it succeeds, which keeps the caller's value on
    // refusal.
    if (!parseFrameRate(text, rate))
        return refuse(scan, option, text,
                      "a frame rate from 1 to " + std::to_string(fastestFrameRate) + " (60, 29.97 or 60000/1001)");
    return true;
}

bool readTime(ArgumentScan& scan, const char* option, const char* text, double mostSeconds, int64_t& ms) {
    if (!scan.error.empty()) return false;
    // M:SS.s or S.s: the minutes in digits, the seconds a plain decimal, below 60 after a colon.
    const char* colon = std::strchr(text, ':');
    double minutes = 0, seconds = 0;
    bool shaped = true;
    if (colon) {
        const char* p = text;
        // The digits must reach the first colon, so ":30" fails here; "1:02:03" fails below, where
        // its second colon is no part of a decimal.
        shaped = digits(p, 6) && p == colon;
        if (shaped) minutes = std::strtod(text, nullptr);
    }
    const char* secondsText = colon ? colon + 1 : text;
    // The limit of 60 holds only after a colon: 95.5 passes and 1:95.5 does not.
    shaped = shaped && decimal(secondsText, false, seconds) && (!colon || seconds < 60);
    double total = minutes * 60 + seconds;
    if (!shaped || total > mostSeconds)
        return refuse(scan, option, text,
                      "a time from 0 to " + shortNumber(mostSeconds) + " s (seconds such as 95.5, or 1:35.5)");
    // Rounded, not cut, because a product can land just under a whole number: 1.005 * 1000 comes
    // to slightly less than 1005. The time 1:35.5 gives 60 + 35.5 = 95.5 s, so 95500 ms.
    ms = std::llround(total * 1000);
    return true;
}
