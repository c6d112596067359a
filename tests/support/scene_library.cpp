/*
 * Feeds scene bytes held in memory to the loader through real files, either packed into a library
 * or as a plain file. Local objects own the folder, the working directory and the open file, so an
 * exception from the loader cleans up too.
 */
#include "tests/support/scene_library.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "library/library.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"

namespace {

// Closes the library also when the load ends in a fatal report.
struct OpenLibrary {
    LibraryFile library{};
    explicit OpenLibrary(const char* name) { openLibrary(library, name); }
    ~OpenLibrary() { closeLibrary(library); }
};

}  // namespace

void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes) {
    ScratchDir folder;
    folder.write("3d", libraryBytes({{"t.3ds", bytes}}));
    EnterDir enter(folder.path);
    // Destruction runs backwards: the library closes, the old working directory returns, then the
    // folder goes.
    OpenLibrary open("3d");
    loadScene(scene, "t.3ds", open.library);
}

void loadSceneBytes(Scene& scene, const std::vector<uint8_t>& bytes, const LoadOptions& options) {
    ScratchDir folder;
    std::string path = folder.write("t.3ds", bytes);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot read " + path);
    struct Close {
        FILE* file;
        ~Close() { std::fclose(file); }
    } close{file};
    loadSceneFrom(scene, file, uint32_t(bytes.size()), "t.3ds", options);
}
