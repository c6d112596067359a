// A walk over a whole data library by its structure, entry by entry, saying where it stops making
// sense. The demo's own lookup (seekEntry) stops at the entry it asks for and treats every fault
// it meets on the way as a missing entry; this walk is for the checks that want to know of a
// library cut short, or of bytes after its last entry, before the demo shows them wrongly.
//
// The walk keeps nothing per entry: each is handed to the caller as it is met, with the first bytes
// of its data, so that a file of any size (a gigabyte of zeros reads as 200 million empty entries)
// is walked in the memory of one read buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct ScannedEntry {
    size_t headerOffset;  // where the entry's name starts
    size_t dataOffset;    // its first data byte, where seekEntry leaves the stream
    uint32_t length;
    std::string name;
};

// Enough of an entry's data to tell what it is: a PCX header, a .3ds main chunk.
constexpr size_t scannedHeadBytes = 128;

// Called for each well-formed entry in file order with the first min(length, scannedHeadBytes) bytes
// of its data. Returning false ends the walk there (LibraryScan::stopped).
using ScanVisitor = bool (*)(const ScannedEntry& entry, const uint8_t* head, size_t headLength, void* context);

struct LibraryScan {
    size_t entryCount = 0;      // well-formed entries met, in file order
    bool stopped = false;       // the visitor ended the walk
    std::string problem;        // empty when the whole file is well formed
    size_t problemOffset = 0;   // where the problem starts
};

// Walks the stream from its current position, taken as offset 0, to its end. Data is passed over
// by reading, so that a library of many small entries takes as long as reading it once; a SIGINT
// or SIGTERM noted by watchTerminationSignals ends the process by that signal on the way.
LibraryScan scanLibraryStream(FILE* stream, ScanVisitor visit, void* context);
