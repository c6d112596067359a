// The machine's fonts: the programs label their pictures with DejaVu, from wherever the system
// keeps it.
#pragma once

#include <string>

// The readable regular file of that name ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf") in the first of
// the usual DejaVu folders (Debian's, then other systems'); "" when none holds it.
std::string findDejaVuFont(const std::string& file);
