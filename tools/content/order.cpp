#include "tools/content/content.h"

#include "demo/demo.h"

namespace content {

const std::vector<std::string>& libraryOrder() {
    // the order of the demo's load steps, so that every lookup, which scans from the start, finds
    // its entry as early as it can
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names;
        for (const DemoEntry& entry : demoEntries) names.push_back(entry.name);
        return names;
    }();
    return order;
}

}  // namespace content
