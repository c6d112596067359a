// Walks a data library file entry by entry and says where it stops making sense; what qlib says
// about an entry's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/library_scan.h"

namespace qlib {

// The library's own structural walk over the file at path, handing each entry to visit. error gets
// why the file cannot be opened or read; it stays empty for a file that reads whole.
LibraryScan scanLibraryFile(const std::string& path, ScanVisitor visit, void* context, std::string& error);

// One line about what an entry's data is: a PCX picture with its size, planes and bits, a .3ds
// scene, or other data.
std::string describeData(const uint8_t* data, size_t length);

// The size of the texture the demo loads an entry into: 256 x 256 for "texture2.pcx", 512 x 256 for
// every other picture.
void demoTextureSize(const std::string& name, int& width, int& height);

}  // namespace qlib
