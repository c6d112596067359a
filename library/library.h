// The data library: one file of named entries back to back (a name of at most 19 bytes and its NUL,
// a little-endian u32 length, the data). LibraryFile finds an entry and leaves its stream at the
// entry's first data byte, so the decoders read straight from the open file.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int libraryNameSize = 20;  // 19 bytes and the NUL, for file names and entry names

struct LibraryFile {
    FILE* file = nullptr;            // the open library, "rb"; read directly by the decoders
    char fileName[libraryNameSize];  // kept so that every lookup can reopen the file
    uint32_t entryLength;            // data length of the entry header read last
};

// Every load step opens the library, looks up its entries and closes it again.
void openLibrary(LibraryFile& library, const char* name);
void closeLibrary(LibraryFile& library);
void rewindLibrary(LibraryFile& library);
void seekEntry(LibraryFile& library, const char* name);

// Library and PCX errors: caption "TORVEL LIBRARY ERROR", exit code -1. Does not return.
[[noreturn]] void libraryError(const char* text);
