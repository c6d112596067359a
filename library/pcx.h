// ZSoft PCX (version 5, run-length encoded), 8 bits per plane with a 256-colour palette or in three
// planes, decoded straight from the library's open stream into a texture's pixel buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LibraryFile;

constexpr size_t pcxHeaderBytes = 128;  // the picture data starts after them

// The fields of a PCX header that the decoder and the tools look at, as stored.
struct PcxHeader {
    bool present = false;  // 128 bytes that start with ZSoft's mark (10)
    int manufacturer = 0, version = 0, bitsPerPixel = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t width = 0, height = 0;  // xMax - xMin + 1, yMax - yMin + 1
    int planes = 0;
    int32_t bytesPerLine = 0;
};

// The header at the start of `data`; all zero (and not present) when fewer than 128 bytes are there.
PcxHeader parsePcxHeader(const uint8_t* data, size_t length);

// seekEntry(name), then decodePcx on the library's stream.
void loadPcx(LibraryFile& library, const char* name, uint8_t* pixels, int32_t width, int32_t height);

// Writes blue, green, red into bytes 0, 1, 2 of each 4-byte pixel of a width x height buffer and
// leaves byte 3 alone. Scan lines go to rows of the buffer, top line first; what lies outside the
// buffer is dropped. Bad headers end in libraryError.
void decodePcx(FILE* stream, uint8_t* pixels, int32_t width, int32_t height);
