#include "tests/support/scene_library.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "library/library.h"

std::vector<uint8_t> packLibraryEntries(const std::vector<LibraryEntry>& entries) {
    std::vector<uint8_t> out;
    for (const LibraryEntry& entry : entries) {
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        uint32_t length = uint32_t(entry.data.size());
        for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(length >> shift));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarzel-scene-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    folder = pattern;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

namespace {

// Closes the library also when the load ends in a fatal report.
struct OpenLibrary {
    LibraryFile library{};
    explicit OpenLibrary(const char* name) { openLibrary(library, name); }
    ~OpenLibrary() {
        if (library.file) closeLibrary(library);
    }
};

}  // namespace

void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes) {
    ScratchFolder folder;
    folder.write("3d", packLibraryEntries({{"t.3ds", bytes}}));
    OpenLibrary open("3d");
    loadScene(scene, "t.3ds", open.library);
}

void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes, const LoadOptions& options) {
    ScratchFolder folder;
    std::string path = folder.write("t.3ds", bytes);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot read " + path);
    struct Close {
        FILE* file;
        ~Close() { std::fclose(file); }
    } close{file};
    loadSceneFrom(scene, file, uint32_t(bytes.size()), "t.3ds", options);
}
