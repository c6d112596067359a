/*
 * Moves bytes between descriptors and memory, carrying on after short transfers and interrupting
 * signals. Calls that take an offset use pread or pwrite and leave the descriptor's own position
 * alone; the others advance it. readFileText opens a path and leaves the loop to readToEnd, while
 * descriptorText reads by offset, so that whoever is still writing through the descriptor keeps
 * its place.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool writeAll(int fd, const void* data, size_t size, off_t at) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = at >= 0 ? pwrite(fd, bytes, size, at) : write(fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = ENOSPC;
        if (done <= 0) return false;
        bytes += done;
        size -= size_t(done);
        if (at >= 0) at += done;
    }
    return true;
}

bool readAllAt(int fd, void* data, size_t size, off_t at) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t done = pread(fd, bytes, size, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= size_t(done);
        at += done;
    }
    return true;
}

bool readToEnd(int fd, std::string& text, size_t limit) {
    char block[4096];
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        // Reading goes on past the limit so that a pipe's writer is not left blocked. With a limit
        // of 10 and 8 bytes held, a read of 5 adds 2.
        if (text.size() < limit) text.append(block, std::min(size_t(got), limit - text.size()));
    }
}

std::string readFileText(const std::string& path, size_t limit) {
    std::string text;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return text;
    readToEnd(fd, text, limit);
    close(fd);
    return text;
}

int memoryFile(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

std::string descriptorText(int fd, size_t limit) {
    std::string text;
    char block[4096];
    for (off_t at = 0; text.size() < limit;) {
        ssize_t got = pread(fd, block, std::min(sizeof block, limit - text.size()), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, size_t(got));
        at += got;
    }
    return text;
}
