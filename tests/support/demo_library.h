// A stand-in for the demo's data library: every entry the load steps read, each as small as it can
// be and still load (a picture of one colour at its texture's size, a scene of one triangle with a
// material and a camera), so that whole-program tests can break one entry at a time.
#pragma once

#include <vector>

#include "tools/library_writer/library_writer.h"

struct DemoEntry {
    const char* name;
    int part;           // the part whose load step reads it
    int width, height;  // texture size of a picture; 0 for a scene
};

// The 24 entries in the order the load steps read them.
const std::vector<DemoEntry>& demoEntries();

// Their data, in the same order.
std::vector<LibraryEntry> demoLibraryEntries();
