// Writes 3D Studio .3ds scenes from a plain in-memory description: every chunk the demo's reader
// understands, plus arbitrary extra chunks for tests that prove unknown chunks are skipped.
//
// Usage:
//
//     TdsScene scene;
//     TdsMaterial& red = scene.materials.emplace_back();
//     red.name = "red";
//     red.diffuse = {tdsByteColour(255, 0, 0)};     // or tdsFloatColour(1.0f, 0.0f, 0.0f)
//     red.shading = 2;                              // 0xA100 value: 1 flat, 2 Gouraud, 3 Phong, 4 metal
//
//     TdsMesh& box = scene.meshes.emplace_back();
//     box.name = "box";
//     box.vertices = {tdsFromSceneAxes(0, 0, 0), tdsFromSceneAxes(1, 0, 0), tdsFromSceneAxes(0, 1, 0)};
//     box.faces = {{0, 1, 2}};                      // flags default to 7: all three edges visible
//     box.groups = {{"red", {0}}};                  // face 0 uses material "red"
//
//     TdsCamera& camera = scene.cameras.emplace_back();
//     camera.name = "cam";
//     camera.position = tdsFromSceneAxes(0, 0, 100);
//
//     scene.keyframes.present = true;               // optional key-frame section
//     scene.keyframes.end = 200;
//     TdsNode& flight = scene.keyframes.nodes.emplace_back();
//     flight.kind = TdsNodeKind::camera;
//     flight.name = "cam";
//     flight.position.keys = {{0, tdsFromSceneAxes(0, 0, 100)}, {200, tdsFromSceneAxes(0, 50, 100)}};
//
//     std::vector<uint8_t> bytes = writeTds(scene);  // or writeTdsFile(scene, "scene.3ds")
//
// Axes: every position in this description (vertices, light and camera positions and targets, key
// values) is in FILE axes, exactly as stored in the .3ds file. The demo's reader turns a file triple
// (x, y, z) into the scene vector (x, -z, y), so scene y is "up". tdsFromSceneAxes(x, y, z) gives
// the file triple for a scene-axes point and tdsToSceneAxes goes back. Note that the reader keeps
// light, spotlight and camera positions and targets as whole numbers (truncated toward zero in
// scene axes): place them on whole coordinates if the exact spot matters.
//
// Names are written as given, with their terminator. The reader keeps at most 15 characters; longer
// names are allowed here so that tests can check how they are cut.
//
// Chunk order: the main chunk holds the editor section, then (when present) the key-frame section.
// The editor section holds the mesh version, the materials, then one object chunk per mesh, point
// light, spotlight and camera, in that order. The reader looks key-frame nodes up by name, so a
// node must name a record of its kind (TdsNodeKind says which).
//
// Every container carries `before` and `after`: extra chunks written first and last among its
// children (for the face list: after its faces and before its groups, and last). They are written
// byte for byte, with their own children, and never interpreted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A triple in file axes.
struct TdsPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// File axes from scene axes and back: scene (x, y, z) is file (x, z, -y).
TdsPoint tdsFromSceneAxes(float x, float y, float z);
void tdsToSceneAxes(const TdsPoint& file, float& x, float& y, float& z);

// An unknown chunk: its id, its data bytes, then its own sub-chunks.
struct TdsChunk {
    uint16_t id = 0;
    std::vector<uint8_t> data;
    std::vector<TdsChunk> children;
};

// One colour sub-chunk: 0x0011 (three bytes, 0 to 255) or 0x0010 (three floats, 0.0 to 1.0).
struct TdsColour {
    bool floatForm = false;
    float red = 0.0f, green = 0.0f, blue = 0.0f;  // byte form: whole numbers 0 to 255
};
TdsColour tdsByteColour(uint8_t red, uint8_t green, uint8_t blue);
TdsColour tdsFloatColour(float red, float green, float blue);

struct TdsMaterial {
    std::string name;
    // Each colour chunk (0xA010 ambient, 0xA020 diffuse, 0xA030 specular) holds these sub-chunks in
    // order; the reader keeps the last. Empty: the chunk is not written (the colour stays black).
    std::vector<TdsColour> ambient, diffuse, specular;
    int shading = 2;             // the 0xA100 value; -1 writes no shading chunk (the reader then keeps 2)
    bool twoSided = false;       // 0xA081
    bool wireFrame = false;      // 0xA085: draws as wire frame whatever the shading chunk says
    bool wireFrameFirst = false;  // write 0xA085 before 0xA100 instead of after it
    std::vector<TdsChunk> before, after;
};

struct TdsFace {
    uint16_t a = 0, b = 0, c = 0;
    // bit 0 edge C-A visible, bit 1 edge B-C, bit 2 edge A-B, bit 3 u wraps, bit 4 v wraps
    uint16_t flags = 7;
};

// A face-material group (0x4130): the faces, by index, that use the named material.
struct TdsFaceGroup {
    std::string material;
    std::vector<uint16_t> faces;
};

struct TdsMapping {
    float u = 0.0f, v = 0.0f;
};

struct TdsMesh {
    std::string name;
    std::vector<TdsPoint> vertices;  // file axes; 0x4110, written even when empty
    std::vector<TdsFace> faces;      // 0x4120, written even when empty
    std::vector<TdsFaceGroup> groups;  // written inside the face list, after its faces
    bool smoothingGroups = false;    // also write 0x4150 (one u32 per face) inside the face list
    std::vector<TdsMapping> mapping;  // 0x4140 after the face list; empty: not written
    std::vector<TdsChunk> before, after;            // inside the triangle-mesh chunk 0x4100
    std::vector<TdsChunk> faceListBefore, faceListAfter;  // inside the face list
    std::vector<TdsChunk> objectBefore, objectAfter;      // inside the object chunk 0x4000
};

// A point light. Its colour sub-chunks sit directly in the light chunk; none: the reader makes it white.
struct TdsLight {
    std::string name;
    TdsPoint position;
    std::vector<TdsColour> colour;
    std::vector<TdsChunk> before, after;  // inside the light chunk 0x4600
};

// A spotlight: a light chunk with a spotlight sub-chunk 0x4610 (target, hotspot, falloff).
struct TdsSpotlight {
    std::string name;
    TdsPoint position;
    TdsPoint target;
    float hotspot = 30.0f;
    float falloff = 45.0f;
    std::vector<TdsColour> colour;
    std::vector<TdsChunk> before, after;  // inside the light chunk 0x4600
    std::vector<TdsChunk> spotAfter;      // inside 0x4610, after its data
};

struct TdsCamera {
    std::string name;
    TdsPoint position;
    TdsPoint target;
    float bank = 0.0f;
    float lens = 35.0f;
    std::vector<TdsChunk> after;  // inside the camera chunk 0x4700, after its data
};

// The five optional spline values of a key are written for the bits set in splineFlags: bit 0
// tension, bit 1 continuity, bit 2 bias, bit 3 ease to, bit 4 ease from. The reader consumes them
// and keeps zeros.
struct TdsKey {
    uint32_t frame = 0;
    TdsPoint value;  // file axes
    uint16_t splineFlags = 0;
    float tension = 0.0f, continuity = 0.0f, bias = 0.0f, easeTo = 0.0f, easeFrom = 0.0f;
};

struct TdsTrack {
    uint16_t flags = 0;
    std::vector<TdsKey> keys;
};

// Node kinds and the record each one animates (found by name):
//   object: a mesh's position track;  camera: a camera's eye;  cameraTarget: a camera's target;
//   light: a point light's position;  lightTarget: a spotlight's target;  spotlight: a spotlight's position.
enum class TdsNodeKind : uint16_t {
    object = 0xB002,
    camera = 0xB003,
    cameraTarget = 0xB004,
    light = 0xB005,
    lightTarget = 0xB006,
    spotlight = 0xB007,
};

struct TdsNode {
    TdsNodeKind kind = TdsNodeKind::object;
    std::string name;          // node header 0xB010
    uint16_t parent = 0xFFFF;  // written in the header, not read
    bool hasPosition = true;   // write the position track 0xB020
    TdsTrack position;
    bool trackFirst = false;   // write the track before the node header
    std::vector<TdsChunk> before, after;
};

struct TdsKeyframes {
    bool present = false;  // write the key-frame section 0xB000
    uint32_t start = 0;    // frame segment 0xB008
    uint32_t end = 100;
    std::vector<TdsNode> nodes;
    std::vector<TdsChunk> before, after;
};

struct TdsScene {
    uint32_t meshVersion = 3;  // 0x3D3E
    std::vector<TdsMaterial> materials;
    std::vector<TdsMesh> meshes;
    std::vector<TdsLight> lights;
    std::vector<TdsSpotlight> spotlights;
    std::vector<TdsCamera> cameras;
    TdsKeyframes keyframes;
    std::vector<TdsChunk> before, after;              // inside the main chunk 0x4D4D
    std::vector<TdsChunk> editorBefore, editorAfter;  // inside the editor section 0x3D3D
};

// The whole file: one main chunk 0x4D4D. Throws std::length_error when a mesh has more than 65535
// vertices, faces, mapping pairs or faces in one group (the file's counts are 16-bit).
std::vector<uint8_t> writeTds(const TdsScene& scene);
// False (with errno set by the C library) when the file cannot be written; throws as writeTds.
bool writeTdsFile(const TdsScene& scene, const char* path);

// Byte-level building blocks, for tests that need a malformed chunk exactly where it hurts.
// Little-endian fields appended to `out`:
void tdsPutU8(std::vector<uint8_t>& out, uint8_t value);
void tdsPutU16(std::vector<uint8_t>& out, uint16_t value);
void tdsPutU32(std::vector<uint8_t>& out, uint32_t value);
void tdsPutF32(std::vector<uint8_t>& out, float value);
void tdsPutName(std::vector<uint8_t>& out, const std::string& name);  // the bytes and a NUL
// A chunk: tdsBeginChunk writes the id and a length placeholder and returns the chunk's start;
// tdsEndChunk fills in the length from the start to the current end of `out`.
size_t tdsBeginChunk(std::vector<uint8_t>& out, uint16_t id);
void tdsEndChunk(std::vector<uint8_t>& out, size_t start);
// A whole chunk from its id and body bytes (header length = 6 + body size).
std::vector<uint8_t> tdsChunk(uint16_t id, const std::vector<uint8_t>& body);

// The least the demo's loader accepts: material "paint", a triangle "tri" bound to it, camera
// "cam". Tests, fuzz seeds and tools start from it and change what they are about.
TdsScene minimalTdsScene();
