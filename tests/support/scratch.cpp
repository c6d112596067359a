/*
 * Gives tests temporary folders, files of several kinds in them and a changed working directory,
 * with destructors that undo the setup. The working directory belongs to the whole process, so
 * EnterDir objects must end in reverse order, and before the ScratchDir they entered.
 */
#include "tests/support/scratch.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarzel-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path = pattern;
}

ScratchDir::~ScratchDir() {
    // An exception leaving a destructor would end the program, so a failed removal is passed over.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchDir::file(const std::string& name) const { return path + "/" + name; }

std::string ScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string full = file(name);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state as well, so this one test covers both.
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

EnterDir::EnterDir(const std::string& path) {
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

EnterDir::~EnterDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool makeSpecialFile(const std::string& path, char kind) {
    switch (kind) {
    case 'p': return mkfifo(path.c_str(), 0600) == 0;
    case 'd': return mkdir(path.c_str(), 0700) == 0;
    case 'c': return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    default: return false;
    }
}

std::vector<SpecialKind> makeableSpecialKinds() {
    std::vector<SpecialKind> kinds = {{'p', "a FIFO"}, {'d', "a folder"}};
    ScratchDir probe;
    // Whether device nodes work is found by making one; the probe folder takes it away on return.
    if (makeSpecialFile(probe.file("node"), 'c'))
        kinds.push_back({'c', "a character device"});
    else
        std::printf("[ note ] device nodes cannot be made here (not root); not checked\n");
    return kinds;
}

bool linkBuiltFile(const ScratchDir& dir, const std::string& name, std::string& error) {
    std::string built = std::string(QUARZEL_BUILD_DIR) + "/" + name;
    // symlink succeeds even when its target does not exist, so the target is tested first.
    if (!std::ifstream(built).good()) {
        error = built + " is not built";
        return false;
    }
    if (symlink(built.c_str(), dir.file(name).c_str()) != 0) {
        error = "cannot link " + built + " into " + dir.path;
        return false;
    }
    return true;
}
