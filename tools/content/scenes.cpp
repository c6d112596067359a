// The thirteen scenes by library entry, each made by its own file (scene_*.cpp), in the order the
// demo's load steps ask for them.
#include <cassert>
#include <cstring>
#include <utility>

#include "tools/content/scene_kit.h"

namespace content {

// Steps of 19 keep neighbouring colours apart, eight reds to a row and one green per row: mesh 10
// gets red 6 + 19 * 2 = 44 and green 6 + 19 * 1 = 25. Blue stays at 160. qcoverage repeats this
// formula in idColour, so the two must change together.
ContentColour meshIdColour(int k) { return {uint8_t(6 + 19 * (k % 8)), uint8_t(6 + 19 * (k / 8)), 160}; }

// Gives each mesh a flat material of its own, so that a pixel's colour leads back to the mesh's
// index. The old materials stay in the list and the new ones are appended, one per mesh.
ContentScene meshIdentityScene(const ContentScene& scene) {
    ContentScene s = scene;
    for (size_t k = 0; k < s.meshes.size(); ++k) {
        ContentMesh& mesh = s.meshes[k];
        bool wire = false;
        // The wire setting is carried over, so a wire mesh still covers only its lines and not its
        // whole faces.
        for (const ContentMaterial& m : scene.materials)
            if (m.name == mesh.material) wire = m.wire;
        char name[16];
        std::snprintf(name, sizeof name, "ID%02d", int(k));
        ContentColour c = meshIdColour(int(k));
        ContentMaterial m = material(name, c.red, c.green, c.blue, 1, wire);
        // A highlight would add light that is not a multiple of the diffuse colour, while
        // qcoverage matches a mesh by its colour scaled by one factor.
        m.specular = {0, 0, 0};
        s.materials.push_back(m);
        mesh.material = name;
    }
    // neutral and moderate: two lights on one face keep the brightest colour short of clipping
    for (ContentLight& light : s.lights) light.colour = {110, 110, 110};
    return s;
}

// The subject flag comes from the mesh name and the dark flag from its material, independently, so
// a mesh can be both. Names match by prefix: "ring" also takes in "ring 2".
MeshRole meshRole(const ContentScene& scene, size_t mesh) {
    // the subject of each part, by the names its scene gives the meshes
    static const std::pair<const char*, std::vector<const char*>> subjects[] = {
        {"test.3ds", {"core", "obelisk"}},
        {"stil.3ds", {"body"}},
        {"rum.3ds", {"floor", "arches", "ribs", "columns", "aisles"}},
        {"rum2.3ds", {"flyer"}},
        {"2d.3ds", {"big gear", "wheel", "ring", "hub"}},
        {"3d.3ds", {"gates", "core", "rail"}},
        {"4d.3ds", {"band1", "band2", "band3", "band4", "band5", "great circles", "sun"}},
        {"5d.3ds", {"towers"}},
        {"6d.3ds", {"body", "ring", "beads", "sunburst"}},
        {"7d.3ds", {"lower", "upper", "shards"}},
        {"8d.3ds", {"gates"}},
        {"9d.3ds", {"core", "steps", "lanterns", "sun", "rings"}},
    };
    const ContentMesh& m = scene.meshes[mesh];
    MeshRole role;
    for (const auto& [entry, names] : subjects)
        if (scene.entry == entry)
            for (const char* name : names)
                if (m.name.compare(0, std::strlen(name), name) == 0) role.subject = true;
    // the parts restyle these names; every other material is drawn as the file gives it
    static const char* restyled[] = {"GREEN FLAT", "BLUE FLAT", "ORANGE FLAT", "RED FLAT", "WHITE FLAT", "WHITE WIRE"};
    bool isRestyled = false;
    for (const char* name : restyled) isRestyled |= m.material == name;
    for (const ContentMaterial& material : scene.materials) {
        if (material.name != m.material || isRestyled) continue;
        // Weighted by how bright each channel looks: full blue alone gives 0.114 * 255 = 29 and is
        // dark, full red alone gives 76 and is not.
        float luminance = 0.299f * material.diffuse.red + 0.587f * material.diffuse.green + 0.114f * material.diffuse.blue;
        role.dark = luminance < 60;
    }
    return role;
}

// The dark meshes stay in the list with every face shrunk to a single point, so nothing is drawn
// but the later meshes keep their index and their identity colour. Run this before
// meshIdentityScene: roles are read from the materials, and the identity colour of mesh 0 has a
// luminance of about 24, which would itself count as dark.
ContentScene withoutDarkMeshes(const ContentScene& scene) {
    ContentScene s = scene;
    for (size_t k = 0; k < s.meshes.size(); ++k)
        if (meshRole(scene, k).dark)
            for (ContentFace& face : s.meshes[k].faces) face = {face.a, face.a, face.a, 0};
    return s;
}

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
    // With asserts compiled out, an unknown name yields a scene that has its entry name and no
    // content added here.
    ContentScene empty;
    empty.entry = entry;
    return empty;
}

std::vector<ContentScene> buildScenes() {
    std::vector<ContentScene> scenes;
    // The length test comes first because size() - 4 would wrap round on a shorter name.
    for (const std::string& entry : libraryOrder())
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".3ds") == 0) scenes.push_back(buildScene(entry));
    return scenes;
}

}  // namespace content
