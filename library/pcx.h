// ZSoft PCX (version 5, run-length encoded), 8 bits per plane with a 256-colour palette or in three
// planes, decoded straight from the library's open stream into a texture's pixel buffer.
#pragma once

#include <cstdint>
#include <cstdio>

struct LibraryFile;

// seekEntry(name), then decodePcx on the library's stream.
void loadPcx(LibraryFile& library, const char* name, uint8_t* pixels, int32_t width, int32_t height);

// Writes blue, green, red into bytes 0, 1, 2 of each 4-byte pixel of a width x height buffer and
// leaves byte 3 alone. Scan lines go to rows of the buffer, top line first; what lies outside the
// buffer is dropped. Bad headers end in libraryError.
void decodePcx(FILE* stream, uint8_t* pixels, int32_t width, int32_t height);
