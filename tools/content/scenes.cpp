// The thirteen scenes by library entry, each made by its own file (scene_*.cpp), in the order the
// demo's load steps ask for them.
#include <cassert>

#include "tools/content/scene_kit.h"

namespace content {

ContentScene buildScene(const std::string& entry) {
    struct Maker {
        const char* entry;
        ContentScene (*make)();
    };
    static const Maker makers[] = {{"test.3ds", testScene},    {"stil.3ds", stilScene},      {"rum.3ds", rumScene},
                                   {"rum2.3ds", rum2Scene},    {"2d.3ds", machineScene},     {"3d.3ds", orbitScene},
                                   {"4d.3ds", armillaryScene}, {"5d.3ds", cityScene},        {"6d.3ds", plasmaScene},
                                   {"7d.3ds", fogScene},       {"8d.3ds", tunnelScene},      {"9d.3ds", towerScene}};
    for (const Maker& maker : makers)
        if (entry == maker.entry) return maker.make();
    // only the library's own names are asked for
    assert(false && "no scene has that name");
    ContentScene empty;
    empty.entry = entry;
    return empty;
}

std::vector<ContentScene> buildScenes() {
    std::vector<ContentScene> scenes;
    for (const std::string& entry : libraryOrder())
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".3ds") == 0) scenes.push_back(buildScene(entry));
    return scenes;
}

}  // namespace content
