/*
 * Serialises a scene description into one growing byte vector of nested chunks, and can save that
 * vector to disk. Each chunk is a 16-bit id, a 32-bit length that includes this six-byte header,
 * then data and sub-chunks. The length is unknown when the header is written, so a begin call
 * reserves it and the matching end call patches it. Larger records nest by calling smaller writers
 * between the two, so chunks must be closed innermost first. Chunk starts are kept as offsets, not
 * pointers, because appending may reallocate the vector.
 */
#include "tools/tds/tds_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/bytes.h"

// 0 - y rather than -y, so that a scene coordinate of 0 is written as +0.
TdsPoint tdsFromSceneAxes(float x, float y, float z) { return TdsPoint{x, z, 0.0f - y}; }

// Undoes tdsFromSceneAxes: scene (0, 50, 100) is stored as file (0, 100, -50), and here y = 0 -
// (-50) = 50 and z = 100.
void tdsToSceneAxes(const TdsPoint& file, float& x, float& y, float& z) {
    x = file.x;
    y = 0.0f - file.z;
    z = file.y;
}

// The channels keep their 0 to 255 scale as floats, which hold these values exactly, so colourByte
// later returns the same bytes.
TdsColour tdsByteColour(uint8_t red, uint8_t green, uint8_t blue) {
    return TdsColour{false, float(red), float(green), float(blue)};
}

TdsColour tdsFloatColour(float red, float green, float blue) { return TdsColour{true, red, green, blue}; }

void tdsPutU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void tdsPutU16(std::vector<uint8_t>& out, uint16_t value) { appendLe16(out, value); }

void tdsPutU32(std::vector<uint8_t>& out, uint32_t value) { appendLe32(out, value); }

void tdsPutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    // Copies the bit pattern, so negative zero and NaN survive unchanged; 1.0f becomes 0x3F800000
    // and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    tdsPutU32(out, bits);
}

// No length is stored or checked: the terminator alone marks the end, and an empty name still
// takes one byte.
void tdsPutName(std::vector<uint8_t>& out, const std::string& name) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

size_t tdsBeginChunk(std::vector<uint8_t>& out, uint16_t id) {
    size_t start = out.size();
    tdsPutU16(out, id);
    tdsPutU32(out, 0);
    return start;
}

void tdsEndChunk(std::vector<uint8_t>& out, size_t start) {
    // Everything appended since start counts, nested chunks included. An empty chunk gets 6, one
    // with three data bytes gets 9.
    uint32_t length = uint32_t(out.size() - start);
    // The + 2 steps over the id. The low byte goes first: a length of 300 (0x12C) is stored as 2C
    // 01 00 00.
    for (int i = 0; i < 4; ++i) out[start + 2 + i] = uint8_t(length >> (8 * i));
}

// The body is copied as it is and may itself hold finished chunks. Lengths are relative, so the
// result can be appended anywhere in another buffer.
std::vector<uint8_t> tdsChunk(uint16_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    size_t start = tdsBeginChunk(out, id);
    out.insert(out.end(), body.begin(), body.end());
    tdsEndChunk(out, start);
    return out;
}

namespace {

void putPoint(std::vector<uint8_t>& out, const TdsPoint& p) {
    tdsPutF32(out, p.x);
    tdsPutF32(out, p.y);
    tdsPutF32(out, p.z);
}

// Recurses depth first, and patches a parent only after its children are in. A chunk with two data
// bytes and one empty child gets length 6 + 2 + 6 = 14.
void putChunks(std::vector<uint8_t>& out, const std::vector<TdsChunk>& chunks) {
    for (const TdsChunk& chunk : chunks) {
        size_t start = tdsBeginChunk(out, chunk.id);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        putChunks(out, chunk.children);
        tdsEndChunk(out, start);
    }
}

uint8_t colourByte(float value) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 and never
    // reaches lround.
    if (!(value > 0.0f)) return 0;
    // Capping before rounding keeps the result within a byte; below the cap, 127.5 rounds to 128
    // and 254.6 to 255.
    if (value >= 255.0f) return 255;
    return uint8_t(std::lround(value));
}

// Appends into whichever chunk the caller has open, so materials and lights share it. A float form
// takes 18 bytes, a byte form 9.
void putColourForms(std::vector<uint8_t>& out, const std::vector<TdsColour>& forms) {
    for (const TdsColour& colour : forms) {
        if (colour.floatForm) {
            size_t start = tdsBeginChunk(out, 0x0010);
            tdsPutF32(out, colour.red);
            tdsPutF32(out, colour.green);
            tdsPutF32(out, colour.blue);
            tdsEndChunk(out, start);
        } else {
            size_t start = tdsBeginChunk(out, 0x0011);
            tdsPutU8(out, colourByte(colour.red));
            tdsPutU8(out, colourByte(colour.green));
            tdsPutU8(out, colourByte(colour.blue));
            tdsEndChunk(out, start);
        }
    }
}

void putMaterialColour(std::vector<uint8_t>& out, uint16_t id, const std::vector<TdsColour>& forms) {
    // Returns before the header is written, so an empty list leaves no empty container behind.
    if (forms.empty()) return;
    size_t start = tdsBeginChunk(out, id);
    putColourForms(out, forms);
    tdsEndChunk(out, start);
}

// The inner call runs first and supplies the start. The chunk has no data and length 6; its
// presence is the whole message.
void putFlag(std::vector<uint8_t>& out, uint16_t id) { tdsEndChunk(out, tdsBeginChunk(out, id)); }

void putMaterial(std::vector<uint8_t>& out, const TdsMaterial& material) {
    size_t start = tdsBeginChunk(out, 0xAFFF);
    // The name chunk precedes even the extra chunks in before.
    size_t name = tdsBeginChunk(out, 0xA000);
    tdsPutName(out, material.name);
    tdsEndChunk(out, name);
    putChunks(out, material.before);
    putMaterialColour(out, 0xA010, material.ambient);
    putMaterialColour(out, 0xA020, material.diffuse);
    putMaterialColour(out, 0xA030, material.specular);
    if (material.twoSided) putFlag(out, 0xA081);
    if (material.wireFrame && material.wireFrameFirst) putFlag(out, 0xA085);
    // Any negative value omits the chunk, while 0 is still written. The wire-frame tests on either
    // side are exclusive, so that flag appears at most once.
    if (material.shading >= 0) {
        size_t shading = tdsBeginChunk(out, 0xA100);
        tdsPutU16(out, uint16_t(material.shading));
        tdsEndChunk(out, shading);
    }
    if (material.wireFrame && !material.wireFrameFirst) putFlag(out, 0xA085);
    putChunks(out, material.after);
    tdsEndChunk(out, start);
}

// Leaves the object chunk open and returns its start; the caller must end it after adding the
// contents.
size_t beginObject(std::vector<uint8_t>& out, const std::string& name) {
    size_t start = tdsBeginChunk(out, 0x4000);
    tdsPutName(out, name);
    return start;
}

// Counts are u16 in the file: a longer list cannot be written, and cutting it would make a file
// that is silently not the one described.
uint16_t count16(size_t count, const TdsMesh& mesh, const char* what) {
    // 65535 passes and 65536 throws. The throw leaves chunks in the buffer with unpatched lengths,
    // which is harmless in writeTds because its local vector is discarded.
    if (count > 0xFFFF)
        throw std::length_error("mesh \"" + mesh.name + "\" has " + std::to_string(count) + " " + what +
                                "; a .3ds mesh holds at most 65535");
    return uint16_t(count);
}

void putMesh(std::vector<uint8_t>& out, const TdsMesh& mesh) {
    size_t object = beginObject(out, mesh.name);
    putChunks(out, mesh.objectBefore);
    size_t triangles = tdsBeginChunk(out, 0x4100);
    putChunks(out, mesh.before);

    size_t vertices = tdsBeginChunk(out, 0x4110);
    tdsPutU16(out, count16(mesh.vertices.size(), mesh, "vertices"));
    for (const TdsPoint& p : mesh.vertices) putPoint(out, p);
    tdsEndChunk(out, vertices);

    size_t faces = tdsBeginChunk(out, 0x4120);
    tdsPutU16(out, count16(mesh.faces.size(), mesh, "faces"));
    for (const TdsFace& face : mesh.faces) {
        tdsPutU16(out, face.a);
        tdsPutU16(out, face.b);
        tdsPutU16(out, face.c);
        tdsPutU16(out, face.flags);
    }
    // The count and face records are the face list's own data, so even the "before" extras must
    // follow them.
    putChunks(out, mesh.faceListBefore);
    for (const TdsFaceGroup& group : mesh.groups) {
        size_t start = tdsBeginChunk(out, 0x4130);
        tdsPutName(out, group.material);
        tdsPutU16(out, count16(group.faces.size(), mesh, "faces in a group"));
        for (uint16_t index : group.faces) tdsPutU16(out, index);
        tdsEndChunk(out, start);
    }
    if (mesh.smoothingGroups) {
        size_t start = tdsBeginChunk(out, 0x4150);
        // There is no count field: the number of entries follows from the face count. Each face
        // gets the value 1, so three faces make a chunk of 6 + 12 = 18 bytes.
        for (size_t i = 0; i < mesh.faces.size(); ++i) tdsPutU32(out, 1);
        tdsEndChunk(out, start);
    }
    putChunks(out, mesh.faceListAfter);
    tdsEndChunk(out, faces);

    if (!mesh.mapping.empty()) {
        size_t mapping = tdsBeginChunk(out, 0x4140);
        tdsPutU16(out, count16(mesh.mapping.size(), mesh, "mapping pairs"));
        for (const TdsMapping& pair : mesh.mapping) {
            tdsPutF32(out, pair.u);
            tdsPutF32(out, pair.v);
        }
        tdsEndChunk(out, mapping);
    }

    putChunks(out, mesh.after);
    tdsEndChunk(out, triangles);
    putChunks(out, mesh.objectAfter);
    tdsEndChunk(out, object);
}

void putLight(std::vector<uint8_t>& out, const TdsLight& light) {
    size_t object = beginObject(out, light.name);
    size_t start = tdsBeginChunk(out, 0x4600);
    putPoint(out, light.position);
    putChunks(out, light.before);
    putColourForms(out, light.colour);
    putChunks(out, light.after);
    tdsEndChunk(out, start);
    tdsEndChunk(out, object);
}

void putSpotlight(std::vector<uint8_t>& out, const TdsSpotlight& spot) {
    size_t object = beginObject(out, spot.name);
    size_t start = tdsBeginChunk(out, 0x4600);
    putPoint(out, spot.position);
    putChunks(out, spot.before);
    putColourForms(out, spot.colour);
    // The outer chunk has the same id as a point light's; this nested chunk is what marks the
    // light as a spotlight.
    size_t data = tdsBeginChunk(out, 0x4610);
    putPoint(out, spot.target);
    tdsPutF32(out, spot.hotspot);
    tdsPutF32(out, spot.falloff);
    putChunks(out, spot.spotAfter);
    tdsEndChunk(out, data);
    putChunks(out, spot.after);
    tdsEndChunk(out, start);
    tdsEndChunk(out, object);
}

void putCamera(std::vector<uint8_t>& out, const TdsCamera& camera) {
    size_t object = beginObject(out, camera.name);
    size_t start = tdsBeginChunk(out, 0x4700);
    putPoint(out, camera.position);
    putPoint(out, camera.target);
    tdsPutF32(out, camera.bank);
    tdsPutF32(out, camera.lens);
    putChunks(out, camera.after);
    tdsEndChunk(out, start);
    tdsEndChunk(out, object);
}

// A track without keys is still written, with a count of 0. The count sits 16 bytes into the
// chunk, after the header, the flags and two zero words.
void putTrack(std::vector<uint8_t>& out, const TdsTrack& track) {
    size_t start = tdsBeginChunk(out, 0xB020);
    tdsPutU16(out, track.flags);
    tdsPutU32(out, 0);
    tdsPutU32(out, 0);
    tdsPutU32(out, uint32_t(track.keys.size()));
    for (const TdsKey& key : track.keys) {
        tdsPutU32(out, key.frame);
        tdsPutU16(out, key.splineFlags);
        // The array order must match the bit order of splineFlags, since the bit number is the
        // index. Flags of 5 write tension and bias only, making the key 4 + 2 + 8 + 12 = 26 bytes.
        // Higher bits are stored but add no values.
        const float values[5] = {key.tension, key.continuity, key.bias, key.easeTo, key.easeFrom};
        for (int bit = 0; bit < 5; ++bit)
            if (key.splineFlags & (1u << bit)) tdsPutF32(out, values[bit]);
        putPoint(out, key.value);
    }
    tdsEndChunk(out, start);
}

void putNode(std::vector<uint8_t>& out, const TdsNode& node) {
    // The enum's values are the chunk ids themselves, so a new kind needs no mapping here.
    size_t start = tdsBeginChunk(out, uint16_t(node.kind));
    putChunks(out, node.before);
    if (node.hasPosition && node.trackFirst) putTrack(out, node.position);
    size_t header = tdsBeginChunk(out, 0xB010);
    tdsPutName(out, node.name);
    tdsPutU16(out, 0);
    tdsPutU16(out, 0);
    tdsPutU16(out, node.parent);
    tdsEndChunk(out, header);
    if (node.hasPosition && !node.trackFirst) putTrack(out, node.position);
    putChunks(out, node.after);
    tdsEndChunk(out, start);
}

void putKeyframes(std::vector<uint8_t>& out, const TdsKeyframes& keyframes) {
    size_t start = tdsBeginChunk(out, 0xB000);
    putChunks(out, keyframes.before);
    size_t segment = tdsBeginChunk(out, 0xB008);
    // The range is written as given, not worked out from the nodes' keys.
    tdsPutU32(out, keyframes.start);
    tdsPutU32(out, keyframes.end);
    tdsEndChunk(out, segment);
    for (const TdsNode& node : keyframes.nodes) putNode(out, node);
    putChunks(out, keyframes.after);
    tdsEndChunk(out, start);
}

}  // namespace

std::vector<uint8_t> writeTds(const TdsScene& scene) {
    std::vector<uint8_t> out;
    size_t main = tdsBeginChunk(out, 0x4D4D);
    putChunks(out, scene.before);

    size_t editor = tdsBeginChunk(out, 0x3D3D);
    putChunks(out, scene.editorBefore);
    size_t version = tdsBeginChunk(out, 0x3D3E);
    tdsPutU32(out, scene.meshVersion);
    tdsEndChunk(out, version);
    for (const TdsMaterial& material : scene.materials) putMaterial(out, material);
    for (const TdsMesh& mesh : scene.meshes) putMesh(out, mesh);
    for (const TdsLight& light : scene.lights) putLight(out, light);
    for (const TdsSpotlight& spot : scene.spotlights) putSpotlight(out, spot);
    for (const TdsCamera& camera : scene.cameras) putCamera(out, camera);
    putChunks(out, scene.editorAfter);
    // The editor section is closed before the key frames begin, which makes the two siblings
    // inside the main chunk.
    tdsEndChunk(out, editor);

    if (scene.keyframes.present) putKeyframes(out, scene.keyframes);
    putChunks(out, scene.after);
    tdsEndChunk(out, main);
    return out;
}

bool writeTdsFile(const TdsScene& scene, const char* path) {
    // Building the bytes before fopen means a length_error leaves an existing file untouched, as
    // "wb" would empty it.
    std::vector<uint8_t> bytes = writeTds(scene);
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. It runs after a short
    // write too, which releases the handle; a failed call can leave a partial file.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

TdsScene minimalTdsScene() {
    TdsScene scene;
    TdsMaterial& paint = scene.materials.emplace_back();
    paint.name = "paint";
    TdsMesh& tri = scene.meshes.emplace_back();
    tri.name = "tri";
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.faces = {{0, 1, 2}};
    // The group finds its material by this text, so renaming one without the other breaks the
    // binding.
    tri.groups = {{"paint", {0}}};
    TdsCamera& camera = scene.cameras.emplace_back();
    camera.name = "cam";
    // Given directly in file axes: (0, -100, 0) is scene (0, 0, -100). The target keeps its
    // default, the origin, so the camera faces the triangle's corner there.
    camera.position = {0, -100, 0};
    return scene;
}
