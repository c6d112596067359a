// The .3ds reader: a parse context on the library's open stream, the primitives that read fields,
// names and chunk headers, the chunk handlers that fill a Scene, and the 3D loader's error box.
//
// A .3ds file is a tree of chunks, each a 6-byte header (u16 id, u32 length counting the header)
// followed by data and sub-chunks, all little-endian. No read leaves the entry or the chunk being
// read: every chunk is cut at its parent's end, and the entry bounds the main chunk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "scene/scene.h"

// A chunk as the reader met it: absolute position of its header, its end cut at its parent's end.
struct ChunkSpan {
    uint16_t id;
    uint32_t start;
    uint32_t end;
    uint64_t claimedEnd;  // where its length says it ends; beyond `end` when it was cut
};

struct SceneReader {
    FILE* file = nullptr;      // the library's stream, not owned
    Scene* scene = nullptr;    // the scene being filled, not owned

    const char* where = "";  // names the entry in messages, e.g. "3d:rum.3ds"
    uint32_t entryStart = 0;  // absolute position of the entry's first byte
    uint32_t entryEnd = 0;
    uint32_t position = 0;   // the stream's position, kept along so that reads need not ask for it
    ChunkSpan chunk{0, 0, 0, 0};  // the chunk being read: no read goes past its end
    std::vector<uint8_t> block;  // scratch for whole arrays (vertices, faces, indices)
    std::vector<bool>* meshMapped = nullptr;  // when set: per mesh read, whether it carried mapping
};

// ---- Primitives ------------------------------------------------------------------------------
// Every failure ends in the error box and does not return.

uint32_t tell(SceneReader& reader);                       // ftell; -1 raises 0x102
void skipTo(SceneReader& reader, uint32_t position);      // fseek from the start; failure raises 0x104
void readBytes(SceneReader& reader, void* destination, uint32_t count);  // exactly count bytes or 0x102
uint16_t readU16(SceneReader& reader);
uint32_t readU32(SceneReader& reader);
float readF32(SceneReader& reader);
// A NUL-terminated name: the first 15 characters are kept, the rest is read up to and with its
// terminator, so the next field is read where it stands.
void readName(SceneReader& reader, char (&name)[nameLength]);

struct ChunkHeader {
    uint16_t id;
    uint32_t length;  // with the 6 header bytes
};
ChunkHeader readChunkHeader(SceneReader& reader);

// ---- Errors ----------------------------------------------------------------------------------

// The 3D loader's box: caption "kestra openGL engine", the code's message, exit status 1.
// 0x101 open, 0x102 read, 0x103 write, 0x104 seek, 0x201 not a .3ds file, 0x502 a mesh without
// material, 0x602 not a pcx file, 0x603 bitplanes; any other code "Unkown error type.\n".
[[noreturn]] void showLoadError(int code);
// The same box with a text of its own (it should end with "\n").
[[noreturn]] void showLoadMessage(const char* text);
// "<where>: chunk 0x4110 at offset 52: <what>\n", offsets counted from the entry's start.
[[noreturn]] void chunkError(const SceneReader& reader, const ChunkSpan& chunk, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- The chunk tree --------------------------------------------------------------------------

// Reads the main chunk at the stream's position into reader.scene; the entry is `length` bytes
// from there.
void readSceneChunks(SceneReader& reader, uint32_t length);

// A file triple (x, y, z) in scene axes: (x, -z, y), w 0.
Vector toSceneAxes(float x, float y, float z);
// The colour sub-chunks of a material colour chunk up to `end`; the last one read decides. Black
// without any; alpha 255.
Colour readColour(SceneReader& reader, uint32_t end);
// Float truncated toward zero, as the file's light and camera coordinates are kept. NaN gives 0,
// values beyond the range of int32_t its nearest end.
int32_t truncateToInt(float value);

// ---- Key-frame tracks ------------------------------------------------------------------------

// One position track chunk's data (reader.chunk) into `track`, keys in scene axes, spline values
// consumed and kept as zeros, then its tangents.
void readPositionTrack(SceneReader& reader, Track& track);
