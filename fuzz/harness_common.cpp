/*
 * Gives the harnesses one file per process to pass their input through: the path is worked out on
 * first use, and each write replaces the previous input with a prefix followed by the data.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/harness.h"
#include "platform/platform.h"

namespace {

char scratchPath[32];

void removeScratch() { unlink(scratchPath); }

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

const char* scratchInputPath() {
    if (!scratchPath[0]) {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        // The process id keeps simultaneous processes apart; id 4194304 gives
        // "/dev/shm/qz4194304", 18 characters.
        std::snprintf(scratchPath, sizeof scratchPath, "%s/qz%ld", folder, long(getpid()));
        std::atexit(removeScratch);
    }
    return scratchPath;
}

bool writeScratchInput(const uint8_t* prefix, size_t prefixSize, const uint8_t* data, size_t size) {
    int fd = open(scratchInputPath(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool written = writeAll(fd, prefix, prefixSize) && writeAll(fd, data, size);
    // The close comes first, so that a failed write leaks no descriptor.
    return close(fd) == 0 && written;
}
