// Writes data libraries: entries back to back, each a name of at most 19 bytes and its NUL, a
// little-endian u32 length, then the data. Shared by the tests, the content generator and qlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LibraryEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// The bytes of a library holding entries in the given order, written as they are: no check of the
// names, so tests can build libraries the reader must refuse.
std::vector<uint8_t> libraryBytes(const std::vector<LibraryEntry>& entries);

// Why an entry list cannot be packed (a name over 19 bytes, or one that is already taken), or
// empty when it can.
std::string checkLibraryEntries(const std::vector<LibraryEntry>& entries);

// The 5 + name bytes in front of an entry's data: the name, its NUL and the little-endian length.
std::vector<uint8_t> entryHeader(const std::string& name, uint32_t length);

// Checks the entries, then writes them through platform/output_file.h: to a temporary file beside
// path, renamed over it once complete, so a failed or interrupted pack never leaves a half-written
// library, and anything but a regular file at path is refused. False, with a message naming the
// entry or the file in *error, on failure.
bool packLibrary(const std::string& path, const std::vector<LibraryEntry>& entries, std::string& error);
