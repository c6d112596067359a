#include "tools/content/content.h"

namespace content {

const std::vector<std::string>& libraryOrder() {
    // the order of the demo's load steps, so that every lookup, which scans from the start, finds
    // its entry as early as it can
    static const std::vector<std::string> order = {
        "test.3ds", "objects.pcx", "rel29.pcx", "stil.3ds", "cred.pcx",     "xxx.pcx",  "rum.3ds",   "ooo.pcx",
        "rum2.3ds", "2d.3ds",      "3d.3ds",    "part.pcx", "texture2.pcx", "4d.3ds",   "greet.pcx", "5d.3ds",
        "6d.3ds",   "ever.pcx",    "7d.3ds",    "forget.pcx", "8d.3ds",     "invert.pcx", "9d.3ds",  "outside.pcx"};
    return order;
}

}  // namespace content
