// Walks a data library held in memory, entry by entry, and says where it stops making sense.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_scan.h"

namespace qlib {

// The library's own structural walk, over bytes held in memory.
LibraryScan scanLibrary(const std::vector<uint8_t>& bytes);

// One line about what an entry's data is: a PCX picture with its size, planes and bits, a .3ds
// scene, or other data.
std::string describeData(const uint8_t* data, size_t length);

// The size of the texture the demo loads an entry into: 256 x 256 for "texture2.pcx", 512 x 256 for
// every other picture.
void demoTextureSize(const std::string& name, int& width, int& height);

}  // namespace qlib
