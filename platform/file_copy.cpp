// Private copies of the data files for --edit and the stamps that tell when the originals change.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/editing.h"
#include "platform/input_file.h"

// A failed stat leaves the default stamp, so two stamps of a missing file compare equal, and a
// file that appears or vanishes shows as a change.
FileStamp fileStamp(const std::string& path) {
    FileStamp stamp;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = int64_t(info.st_size);
    // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

namespace {

bool writeAllTo(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

std::string copyFileToMemory(const std::string& path, std::string& problem) {
    const char* why = nullptr;
    int in = openRegularFile(path.c_str(), &why);
    if (in < 0) {
        problem = path + ": " + (why ? why : "cannot be opened");
        return "";
    }
    // The copy is the program's own: no child (the notice, ffmpeg) gets it.
    int copy = memfd_create("quarzel-edit", MFD_CLOEXEC);
    if (copy < 0) {
        // The error text is taken before close(in), which could change errno.
        problem = std::string("no memory file for a copy of ") + path + ": " + std::strerror(errno);
        close(in);
        return "";
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = path + ": " + std::strerror(errno);
            break;
        }
        if (got == 0) break;
        if (!writeAllTo(copy, buffer, size_t(got))) {
            problem = std::string("copying ") + path + " into memory: " + std::strerror(errno);
            break;
        }
    }
    close(in);
    if (!problem.empty()) {
        close(copy);
        return "";
    }
    // The descriptor stays open on purpose, since the path resolves only while this process holds
    // it. Opening the path makes a new file description that starts at offset 0, so it does not
    // matter that the copy's own position is at its end.
    return "/proc/self/fd/" + std::to_string(copy);
}

// Takes a path that copyFileToMemory returned: "/proc/self/fd/7" closes descriptor 7. Text without
// the prefix, such as the empty result of a failed copy, is ignored. Release a copy once only, as
// its number may later belong to another file.
void releaseFileCopy(const std::string& copy) {
    const std::string prefix = "/proc/self/fd/";
    if (copy.compare(0, prefix.size(), prefix) != 0) return;
    close(std::stoi(copy.substr(prefix.size())));
}
