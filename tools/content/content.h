// What the generator makes: the thirteen scenes and twelve pictures of the data library "3d", in
// the order the demo asks for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/geometry.h"
#include "tools/content/picture.h"

namespace content {

struct ContentColour {
    uint8_t red, green, blue;
};

// File shading: 1 flat, 2 Gouraud; wire marks a wire-frame material.
struct ContentMaterial {
    std::string name;
    ContentColour diffuse, ambient, specular;
    uint16_t shading = 1;
    bool wire = false;
};

struct ContentLight {
    std::string name;
    Point position;  // scene axes; the loader keeps whole numbers only
    ContentColour colour;
};

struct ContentKey {
    int frame;
    Point value;  // scene axes
};

struct ContentCamera {
    std::string name;
    Point eye, target;  // scene axes, whole numbers
    std::vector<ContentKey> eyeKeys, targetKeys;  // key-frame flight; empty for a still camera
};

struct ContentScene {
    std::string entry;  // library entry name
    std::vector<ContentMaterial> materials;
    std::vector<ContentMesh> meshes;
    std::vector<ContentLight> lights;
    std::vector<ContentCamera> cameras;
    int frameStart = 0, frameEnd = 0;  // written when a camera has keys
};

struct ContentPicture {
    std::string entry;
    Canvas canvas;
};

// Scene axes (x, y up, z) to the file's (x, y, z up): the loader turns (x, y, z) into (x, -z, y).
inline Point toFileAxes(Point p) { return {p.x, p.z, -p.y}; }

std::vector<ContentScene> buildScenes();
std::vector<ContentPicture> buildPictures();
// One of each, by entry name (one of the library's own).
ContentScene buildScene(const std::string& entry);
ContentPicture buildPicture(const std::string& entry);

// The scene of parts 4 and 12 with every flyer in a file material of its own, opaque and in a
// colour of its own, for counting the pixels each one covers (qcontent --swarm-ids).
ContentScene swarmIdentityScene();

// For measuring what every scene shows (qcontent --mesh-ids): the scene with every mesh in a file
// material of its own, opaque and in a colour of its own, and its lights neutral. Mesh k's colour
// is meshIdColour(k); colours of the same scene differ by a tenth of their blue or more in red or
// green, so lighting, which scales all three alike, keeps them apart.
ContentScene meshIdentityScene(const ContentScene& scene);
ContentColour meshIdColour(int k);
// The same scene with every dark mesh (below) drawing nothing: each of its faces shrunk to a point
// and its edges hidden, its vertices, and so its place and size to the part, kept. A capture of it
// beside one of the whole scene shows what each dark mesh hides (qcontent --mesh-ids --without-dark).
ContentScene withoutDarkMeshes(const ContentScene& scene);
// What a mesh is to its part's picture: the subject the part is about, a dark mesh (a file
// material the part leaves alone, near black), or neither.
struct MeshRole {
    bool subject = false, dark = false;
};
MeshRole meshRole(const ContentScene& scene, size_t mesh);

// The library's entries in the order the demo's load steps ask for them.
const std::vector<std::string>& libraryOrder();

}  // namespace content
