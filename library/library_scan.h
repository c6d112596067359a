// A walk over a whole data library by its structure, entry by entry, saying where it stops making
// sense. The demo's own lookup (seekEntry) stops at the entry it asks for and treats every fault
// it meets on the way as a missing entry; this walk is for the checks that want to know of a
// library cut short, or of bytes after its last entry, before the demo shows them wrongly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ScannedEntry {
    size_t headerOffset;  // where the entry's name starts
    size_t dataOffset;    // its first data byte, where seekEntry leaves the stream
    uint32_t length;
    std::string name;
};

struct LibraryScan {
    std::vector<ScannedEntry> entries;  // the well-formed entries, in file order
    std::string problem;                // empty when the whole file is well formed
    size_t problemOffset = 0;           // where the problem starts
};

// Walks the stream from its current position, taken as offset 0, to its end. Data is passed over
// by reading, so that a library of many small entries takes as long as reading it once; a SIGINT
// or SIGTERM noted by watchTerminationSignals ends the process by that signal on the way.
LibraryScan scanLibraryStream(FILE* stream);

// The first entry of that name, as the demo's lookup finds it; nullptr when there is none.
const ScannedEntry* findScannedEntry(const LibraryScan& scan, const std::string& name);
