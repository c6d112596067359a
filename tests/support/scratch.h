// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The full path of a file in the folder.
    std::string file(const std::string& name) const;
    // Writes bytes to a file of the folder and returns its full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

    std::string path;
};

// Links a file the build made ("3d", "tidemoss.mp3") into the folder under its own name, so a
// program run there plays the real demo's data. False, with what is wrong, when the build has not
// made it or the link fails.
bool linkBuiltFile(const ScratchDir& dir, const std::string& name, std::string& error);

// Makes the scratch folder the working directory for the object's lifetime, for code that opens
// files by short relative names.
struct EnterDir {
    explicit EnterDir(const std::string& path);
    ~EnterDir();
    std::string previous;
};

std::vector<uint8_t> readFileBytes(const std::string& path);

// Something at path that is not a regular file, for tests of what programs refuse to read or
// replace: 'p' a FIFO, 'd' a folder, 'c' a character device with /dev/null's numbers (so that a
// program that wrongly writes to it does no harm). False when it cannot be made: a device node
// needs root.
bool makeSpecialFile(const std::string& path, char kind);

// The kinds above that can be made here, each with the phrase programs use for it.
struct SpecialKind {
    char kind;
    const char* phrase;  // "a FIFO", "a folder", "a character device"
};
std::vector<SpecialKind> makeableSpecialKinds();
