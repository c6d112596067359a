// Scene fixtures on disk: a scratch folder that becomes the working directory for the test's
// lifetime (library file names are kept to 19 characters, so the library lies in the current
// folder, as the demo's "3d" does), and a tiny packer for library files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/loader.h"

struct LibraryEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// The library format: per entry its name, a NUL, a little-endian u32 length and the data.
std::vector<uint8_t> packLibraryEntries(const std::vector<LibraryEntry>& entries);

class ScratchFolder {
public:
    ScratchFolder();   // creates a fresh folder under the temp folder and changes into it
    ~ScratchFolder();  // changes back and removes the folder with everything in it
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return folder; }
    // Writes a file into the folder; returns its full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string folder;
    std::string previous;
};

// loadScene of the single entry "t.3ds" of a library "3d" written into a scratch folder: the whole
// road the demo takes.
void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes);
// The same data through loadSceneFrom, with the given checks.
void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes, const LoadOptions& options);
