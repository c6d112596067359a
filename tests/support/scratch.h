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

// Makes the scratch folder the working directory for the object's lifetime, for code that opens
// files by short relative names.
struct EnterDir {
    explicit EnterDir(const std::string& path);
    ~EnterDir();
    std::string previous;
};

std::vector<uint8_t> readFileBytes(const std::string& path);
