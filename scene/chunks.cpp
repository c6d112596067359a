// The chunk tree of a .3ds scene: which chunks are understood, in which parent, and where their
// values land. Everything else is passed over by its length.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/bytes.h"
#include "platform/platform.h"
#include "scene/reader.h"

namespace {

// Chunk ids.
enum : uint16_t {
    mainChunk = 0x4D4D,
    editorChunk = 0x3D3D,
    meshVersionChunk = 0x3D3E,
    materialChunk = 0xAFFF,
    materialNameChunk = 0xA000,
    ambientChunk = 0xA010,
    diffuseChunk = 0xA020,
    specularChunk = 0xA030,
    twoSidedChunk = 0xA081,
    wireFrameChunk = 0xA085,
    shadingChunk = 0xA100,
    objectChunk = 0x4000,
    triangleMeshChunk = 0x4100,
    vertexListChunk = 0x4110,
    faceListChunk = 0x4120,
    faceMaterialChunk = 0x4130,
    mappingChunk = 0x4140,
    lightChunk = 0x4600,
    spotlightChunk = 0x4610,
    cameraChunk = 0x4700,
    floatColourChunk = 0x0010,
    byteColourChunk = 0x0011,
    keyframeChunk = 0xB000,
    objectNodeChunk = 0xB002,
    cameraNodeChunk = 0xB003,
    cameraTargetNodeChunk = 0xB004,
    lightNodeChunk = 0xB005,
    lightTargetNodeChunk = 0xB006,
    spotlightNodeChunk = 0xB007,
    frameSegmentChunk = 0xB008,
    nodeHeaderChunk = 0xB010,
    positionTrackChunk = 0xB020,
};

// The loop every handler with sub-chunks runs. A handled child is not skipped to its end: the loop
// goes on from wherever its handler left the stream, so a flat handler, which reads its fixed data
// and returns, lets its own sub-chunks be met here as if they were siblings (the face list's
// material groups, the spotlight's and the camera's sub-chunks). `handle` returns false for an id it
// does not know, which is then passed over by its length.
template <typename Handle>
void readChildren(SceneReader& reader, const ChunkSpan& parent, Handle&& handle) {
    uint32_t p = tell(reader);
    uint32_t children = 0;
    while (p < parent.end) {
        // A scene of millions of tiny chunks takes a while even when read at full speed.
        if (++children % 4096 == 0) endIfTerminationPending();
        if (parent.end - p < 6) {
            // No chunk fits in what is left. Where the entry itself ends here the file was cut;
            // otherwise the bytes are a remainder that no child can start with (exporters write a
            // 2-byte value into the two-sided flag chunk, which holds none), passed over as an unread
            // child is, as other readers do.
            unsigned offset = unsigned(p - reader.entryStart);
            if (parent.claimedEnd > reader.entryEnd)
                chunkError(reader, parent, "the entry ends inside the chunk header at offset %u", offset);
            skipTo(reader, parent.end);
            return;
        }
        reader.chunk = parent;
        ChunkHeader header = readChunkHeader(reader);
        // A child that claims to reach past its parent is cut at the parent's end: files written by
        // other programs sometimes overrun by a few bytes, and what lies beyond belongs to another chunk.
        uint64_t claimedEnd = uint64_t(p) + header.length;
        ChunkSpan child{header.id, p, claimedEnd > parent.end ? parent.end : uint32_t(claimedEnd), claimedEnd};
        if (header.length < 6)
            chunkError(reader, child, "its length %u is below the 6 bytes of its own header", unsigned(header.length));
        reader.chunk = child;
        if (!handle(child)) skipTo(reader, child.end);
        // Where the stream stands, as kept along by every read and skip: asking the stream
        // (ftell) costs a system call per child.
        p = reader.position;
    }
}

// The data left in the chunk being read, from the stream's position.
uint32_t bytesLeft(const SceneReader& reader) { return reader.chunk.end - reader.position; }

// A count of fixed-size items must fit in what is left of its chunk before anything is allocated.
void checkCount(const SceneReader& reader, uint32_t count, uint32_t itemSize, const char* items) {
    if (uint64_t(count) * itemSize > bytesLeft(reader))
        chunkError(reader, reader.chunk, "%u %s need %llu bytes, the chunk holds %u more", unsigned(count), items,
                   (unsigned long long)(uint64_t(count) * itemSize), unsigned(bytesLeft(reader)));
}

// Reads count items of itemSize bytes as one block into the reader's scratch buffer.
const uint8_t* readBlock(SceneReader& reader, uint32_t count, uint32_t itemSize) {
    reader.block.resize(size_t(count) * itemSize);
    readBytes(reader, reader.block.data(), uint32_t(reader.block.size()));
    return reader.block.data();
}

uint16_t u16At(const uint8_t* p) { return readLe16(p); }

float f32At(const uint8_t* p) {
    uint32_t bits = readLe32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint8_t colourByte(float component) { return uint8_t(uint32_t(truncateToInt(component * 255.0f)) & 0xFF); }

// Colour sub-chunks: 0x0010 three floats, 0x0011 three bytes, in the order red, green, blue.
bool readColourChild(SceneReader& reader, const ChunkSpan& child, Colour& colour) {
    if (child.id == floatColourChunk) {
        float red = readF32(reader), green = readF32(reader), blue = readF32(reader);
        colour.red = colourByte(red);
        colour.green = colourByte(green);
        colour.blue = colourByte(blue);
        return true;
    }
    if (child.id == byteColourChunk) {
        uint8_t rgb[3];
        readBytes(reader, rgb, 3);
        colour.red = rgb[0];
        colour.green = rgb[1];
        colour.blue = rgb[2];
        return true;
    }
    return false;
}

void readMaterial(SceneReader& reader, const ChunkSpan& span) {
    Scene& scene = *reader.scene;
    bool wireSeen = false;
    bool named = false;
    readChildren(reader, span, [&](const ChunkSpan& child) {
        if (child.id == materialNameChunk) {
            char name[nameLength];
            readName(reader, name);
            addMaterial(scene, name);
            named = true;
            return true;
        }
        bool known = child.id == ambientChunk || child.id == diffuseChunk || child.id == specularChunk ||
                     child.id == twoSidedChunk || child.id == wireFrameChunk || child.id == shadingChunk;
        if (!known) return false;
        // Properties go to the material this chunk named; a chunk that gives them before its name
        // would write into another material, or into none.
        if (!named) chunkError(reader, child, "a material property comes before the material's name");
        Material& material = *scene.materials[scene.materialCount - 1];
        switch (child.id) {
        case ambientChunk: material.ambient = readColour(reader, child.end); break;
        case diffuseChunk: material.diffuse = readColour(reader, child.end); break;
        case specularChunk: material.specular = readColour(reader, child.end); break;
        case twoSidedChunk: material.twoSided = 1; break;
        case wireFrameChunk:
            material.shading = drawWire;
            wireSeen = true;
            break;
        case shadingChunk: {
            // The wire-frame flag wins over the shading chunk in either order.
            uint16_t value = readU16(reader);
            if (wireSeen) break;
            switch (value) {
            case 1: material.shading = drawFlat; break;
            case 2: material.shading = drawSmooth; break;
            case 3: material.shading = drawSphereMapped; break;
            case 4: material.shading = drawTextured; break;
            default: break;
            }
            break;
        }
        }
        return true;
    });
}

void readVertexList(SceneReader& reader, Mesh& mesh) {
    uint32_t count = readU16(reader);
    checkCount(reader, count, 12, "vertices");
    const uint8_t* data = readBlock(reader, count, 12);
    delete[] mesh.vertices;
    mesh.vertices = nullptr;
    mesh.vertexCount = 0;
    // Value-initialised: normals zero until computeNormals, mapping (0, 0) unless a pair reaches it.
    mesh.vertices = new Vertex[count]();
    mesh.vertexCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i, data += 12)
        mesh.vertices[i].position = toSceneAxes(f32At(data), f32At(data + 4), f32At(data + 8));
}

void readFaceList(SceneReader& reader, Mesh& mesh) {
    uint32_t count = readU16(reader);
    checkCount(reader, count, 8, "faces");
    const uint8_t* data = readBlock(reader, count, 8);
    delete[] mesh.faces;
    mesh.faces = nullptr;
    mesh.faceCount = 0;
    mesh.faces = new Face[count]();  // no material, empty material name
    mesh.faceCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i, data += 8) {
        Face& face = mesh.faces[i];
        face.indexA = u16At(data);
        face.indexB = u16At(data + 2);
        face.indexC = u16At(data + 4);
        face.flags = u16At(data + 6);
    }
}

void readFaceMaterialGroup(SceneReader& reader, Mesh& mesh) {
    char name[nameLength];
    readName(reader, name);
    uint32_t count = readU16(reader);
    checkCount(reader, count, 2, "face indices");
    const uint8_t* data = readBlock(reader, count, 2);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = u16At(data + 2 * i);
        if (index >= uint32_t(mesh.faceCount))
            chunkError(reader, reader.chunk, "material group \"%s\" lists face %u, the mesh has %d faces", name,
                       unsigned(index), int(mesh.faceCount));
        std::strcpy(mesh.faces[index].materialName, name);
    }
}

void readMapping(SceneReader& reader, Mesh& mesh, bool& mapped) {
    uint32_t count = readU16(reader);
    checkCount(reader, count, 8, "mapping pairs");
    uint32_t kept = count > uint32_t(mesh.vertexCount) ? uint32_t(mesh.vertexCount) : count;
    const uint8_t* data = readBlock(reader, kept, 8);
    for (uint32_t i = 0; i < kept; ++i, data += 8) {
        mesh.vertices[i].u = f32At(data);
        mesh.vertices[i].v = f32At(data + 4);
    }
    if (kept > 0) mapped = true;
    // Pairs beyond the vertex list have no vertex to go to; step over them so that the next chunk
    // header is read where it stands.
    if (kept < count) skipTo(reader, reader.position + 8 * (count - kept));
}

void readTriangleMesh(SceneReader& reader, const ChunkSpan& span, const char* name) {
    // Owned here until it is complete: an error part-way through releases it.
    auto mesh = std::make_unique<Mesh>();
    bool mapped = false;
    readChildren(reader, span, [&](const ChunkSpan& child) {
        switch (child.id) {
        case vertexListChunk: readVertexList(reader, *mesh); return true;
        case faceListChunk: readFaceList(reader, *mesh); return true;
        case faceMaterialChunk: readFaceMaterialGroup(reader, *mesh); return true;
        case mappingChunk: readMapping(reader, *mesh, mapped); return true;
        default: return false;
        }
    });
    for (int32_t i = 0; i < mesh->faceCount; ++i) {
        const Face& face = mesh->faces[i];
        uint32_t largest = face.indexA > face.indexB ? face.indexA : face.indexB;
        if (face.indexC > largest) largest = face.indexC;
        if (largest >= uint32_t(mesh->vertexCount))
            chunkError(reader, span, "face %d of object \"%s\" uses vertex %u, the mesh has %d vertices", int(i), name,
                       unsigned(largest), int(mesh->vertexCount));
    }
    std::strcpy(mesh->name, name);
    appendMesh(*reader.scene, mesh.release());
    if (reader.meshMapped) reader.meshMapped->push_back(mapped);
}

void readLight(SceneReader& reader, const ChunkSpan& span, const char* name) {
    float x = readF32(reader), y = readF32(reader), z = readF32(reader);
    float targetX = 0.0f, targetY = 0.0f, targetZ = 0.0f, hotspot = 0.0f, falloff = 0.0f;
    Colour colour{255, 255, 255, 255};  // a light without a colour chunk is white
    bool isSpot = false;
    readChildren(reader, span, [&](const ChunkSpan& child) {
        if (readColourChild(reader, child, colour)) return true;
        if (child.id != spotlightChunk) return false;
        targetX = readF32(reader);
        targetY = readF32(reader);
        targetZ = readF32(reader);
        hotspot = readF32(reader);
        falloff = readF32(reader);
        isSpot = true;
        return true;
    });
    Vector position = toSceneAxes(x, y, z);
    Vector target = toSceneAxes(targetX, targetY, targetZ);
    int32_t px = truncateToInt(position.x), py = truncateToInt(position.y), pz = truncateToInt(position.z);
    if (isSpot)
        addSpotlight(*reader.scene, name, px, py, pz, truncateToInt(target.x), truncateToInt(target.y),
                     truncateToInt(target.z), colour.red, colour.green, colour.blue, hotspot, falloff);
    else
        addLight(*reader.scene, name, px, py, pz, colour.red, colour.green, colour.blue);
}

void readCamera(SceneReader& reader, const char* name) {
    float x = readF32(reader), y = readF32(reader), z = readF32(reader);
    float targetX = readF32(reader), targetY = readF32(reader), targetZ = readF32(reader);
    readF32(reader);  // bank angle
    readF32(reader);  // lens: every camera gets the same field of view, the parts set their own
    Vector eye = toSceneAxes(x, y, z);
    Vector target = toSceneAxes(targetX, targetY, targetZ);
    addCamera(*reader.scene, name, truncateToInt(eye.x), truncateToInt(eye.y), truncateToInt(eye.z),
              truncateToInt(target.x), truncateToInt(target.y), truncateToInt(target.z), 256);
}

void readObject(SceneReader& reader, const ChunkSpan& span) {
    char name[nameLength];
    readName(reader, name);
    readChildren(reader, span, [&](const ChunkSpan& child) {
        switch (child.id) {
        case triangleMeshChunk: readTriangleMesh(reader, child, name); return true;
        case lightChunk: readLight(reader, child, name); return true;
        case cameraChunk: readCamera(reader, name); return true;
        default: return false;
        }
    });
}

template <typename Record>
Record* findByName(Record** list, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(list[i]->name, name) == 0) return list[i];
    return nullptr;
}

// The track a node of this kind fills in the record of that name; none when no record has it.
Track* nodeTrack(Scene& scene, uint16_t kind, const char* name) {
    switch (kind) {
    case objectNodeChunk:
        if (Mesh* mesh = findByName(scene.meshes, scene.meshCount, name)) return &mesh->positionTrack;
        return nullptr;
    case cameraNodeChunk:
        if (Camera* camera = findByName(scene.cameras, scene.cameraCount, name)) return &camera->eyeTrack;
        return nullptr;
    case cameraTargetNodeChunk:
        if (Camera* camera = findByName(scene.cameras, scene.cameraCount, name)) return &camera->targetTrack;
        return nullptr;
    case lightNodeChunk:
        if (Light* light = findByName(scene.lights, scene.lightCount, name)) return &light->positionTrack;
        return nullptr;
    case lightTargetNodeChunk:
        if (Spotlight* spot = findByName(scene.spotlights, scene.spotlightCount, name)) return &spot->targetTrack;
        return nullptr;
    case spotlightNodeChunk:
        if (Spotlight* spot = findByName(scene.spotlights, scene.spotlightCount, name)) return &spot->positionTrack;
        return nullptr;
    default: return nullptr;
    }
}

// Nodes that name no record (dummy objects, helpers of other programs) are passed over with their
// tracks, and so is a track that comes before its node's header: there is nothing to fill.
void readNode(SceneReader& reader, const ChunkSpan& span) {
    Track* track = nullptr;
    readChildren(reader, span, [&](const ChunkSpan& child) {
        if (child.id == nodeHeaderChunk) {
            char name[nameLength];
            readName(reader, name);
            uint8_t unused[6];  // two flag words and the parent index
            readBytes(reader, unused, 6);
            track = nodeTrack(*reader.scene, span.id, name);
            if (!track) skipTo(reader, span.end);
            return true;
        }
        if (child.id == positionTrackChunk && track) {
            readPositionTrack(reader, *track);
            return true;
        }
        return false;
    });
}

void readKeyframes(SceneReader& reader, const ChunkSpan& span) {
    readChildren(reader, span, [&](const ChunkSpan& child) {
        if (child.id >= objectNodeChunk && child.id <= spotlightNodeChunk) {
            readNode(reader, child);
            return true;
        }
        if (child.id == frameSegmentChunk) {
            reader.scene->frameRange->start = int32_t(readU32(reader));
            reader.scene->frameRange->end = int32_t(readU32(reader));
            return true;
        }
        return false;
    });
}

void readEditor(SceneReader& reader, const ChunkSpan& span) {
    readChildren(reader, span, [&](const ChunkSpan& child) {
        switch (child.id) {
        // Nothing depends on the version, but it is read all the same: a chunk too short for it
        // fails here as it always has.
        case meshVersionChunk: readU32(reader); return true;
        case objectChunk: readObject(reader, child); return true;
        case materialChunk: readMaterial(reader, child); return true;
        default: return false;
        }
    });
}

void readMain(SceneReader& reader, const ChunkSpan& span) {
    // The key-frame section looks records up by name, so it must follow the editor section.
    readChildren(reader, span, [&](const ChunkSpan& child) {
        switch (child.id) {
        case editorChunk: readEditor(reader, child); return true;
        case keyframeChunk: readKeyframes(reader, child); return true;
        default: return false;
        }
    });
}

}  // namespace

Vector toSceneAxes(float x, float y, float z) { return Vector{x, -z, y, 0.0f}; }

int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

Colour readColour(SceneReader& reader, uint32_t end) {
    Colour colour{0, 0, 0, 255};
    readChildren(reader, ChunkSpan{reader.chunk.id, reader.chunk.start, end, reader.chunk.claimedEnd},
                 [&](const ChunkSpan& child) { return readColourChild(reader, child, colour); });
    return colour;
}

void readSceneChunks(SceneReader& reader, uint32_t length) {
    uint32_t p = tell(reader);
    reader.entryStart = p;
    reader.entryEnd = length > UINT32_MAX - p ? UINT32_MAX : p + length;
    if (length < 6) {
        char text[240];
        std::snprintf(text, sizeof text, "%s: the entry of %u bytes is too short for a .3ds file.\n", reader.where,
                      unsigned(length));
        showLoadMessage(text);
    }
    reader.chunk = ChunkSpan{0, p, reader.entryEnd, reader.entryEnd};
    ChunkHeader header = readChunkHeader(reader);
    if (header.id != mainChunk) showLoadError(0x201);
    uint64_t claimedEnd = uint64_t(p) + header.length;
    ChunkSpan main{header.id, p, claimedEnd > reader.entryEnd ? reader.entryEnd : uint32_t(claimedEnd), claimedEnd};
    if (header.length < 6)
        chunkError(reader, main, "its length %u is below the 6 bytes of its own header", unsigned(header.length));
    reader.chunk = main;
    readMain(reader, main);
}
