/*
 * Checks a printed line strictly, character by character, before it converts the number in it.
 */
#include "tests/support/output.h"

#include <cctype>
#include <cstdlib>

double printedNumber(const std::string& line, const std::string& prefix, int decimals) {
    if (line.compare(0, prefix.size(), prefix) != 0) return -1.0;
    size_t at = prefix.size();
    size_t integerStart = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at == integerStart || at >= line.size() || line[at] != '.') return -1.0;
    size_t fractionStart = ++at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    if (at - fractionStart != size_t(decimals) || line.substr(at) != "\n") return -1.0;
    // strtod starts after the prefix and stops at the newline: "fps: 59.94\n" with two decimals
    // gives 59.94.
    return std::strtod(line.c_str() + integerStart, nullptr);
}
