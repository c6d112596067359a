/*
 * Opens a path and then checks the type on the open descriptor, so the file that was checked is
 * the file that is read, even if the name changes hands in between. openRegularStream wraps that
 * descriptor in a stdio stream. pathKind answers the type question alone, by name and without
 * opening anything. Both take their wording for other file types from fileTypePhrase.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>


int openRegularFile(const char* path, const char** problem) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (problem) *problem = std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        // The error text is taken before close, which could change errno.
        if (problem) *problem = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        if (problem) {
            thread_local char text[64];
            std::snprintf(text, sizeof text, "is %s, not a regular file", fileTypePhrase(unsigned(info.st_mode)));
            *problem = text;
        }
        close(fd);
        return -1;
    }
    // Reads of a regular file never block anyway; clearing the flag keeps every later reader's
    // view of the descriptor ordinary.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* openRegularStream(const char* path, const char** problem) {
    int fd = openRegularFile(path, problem);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, "rb");
    // On success the stream owns the descriptor and fclose closes it; a failed fdopen leaves it
    // for us to close.
    if (!stream) {
        if (problem) *problem = std::strerror(errno);
        close(fd);
    }
    return stream;
}

const char* fileTypePhrase(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symlink";
    default: return "not a regular file";
    }
}

PathKind pathKind(const std::string& path, const char** describe) {
    struct stat info;
    if (describe) *describe = "";
    // stat follows symlinks, so a dangling link counts as missing, as does a path on which stat
    // fails for another reason.
    if (stat(path.c_str(), &info) != 0) return PathKind::missing;
    if (S_ISREG(info.st_mode)) return PathKind::regularFile;
    if (describe) *describe = fileTypePhrase(info.st_mode);
    return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::other;
}
