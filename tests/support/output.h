// Checks of what the demo prints on standard output.
#pragma once

#include <string>

// The number of a line of the form "<prefix><digits>.<exactly `decimals` digits>\n", as printf's
// "%.Nf\n" writes it; -1 when the line has any other form.
double printedNumber(const std::string& line, const std::string& prefix, int decimals);

// The rate of an "fps: %2.2f\n" line, or -1.
inline double fpsOf(const std::string& line) { return printedNumber(line, "fps: ", 2); }
