#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file_bytes.h"
#include "platform/input_file.h"

namespace {

// The temporaries open in this process, for removal from a signal handler: fixed storage, so the
// handler never touches the heap. A slot's path is complete before it is marked in use.
constexpr int slotCount = 32;
char slotPaths[slotCount][PATH_MAX];
volatile sig_atomic_t slotInUse[slotCount];
std::mutex slotLock;

int takeSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    std::lock_guard<std::mutex> hold(slotLock);
    for (int i = 0; i < slotCount; ++i) {
        if (slotInUse[i]) continue;
        std::memcpy(slotPaths[i], path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slotInUse[i] = 1;
        return i;
    }
    return -1;  // more than slotCount at once: still written safely, only not removed on a signal
}

void releaseSlot(int slot) {
    if (slot < 0) return;
    std::lock_guard<std::mutex> hold(slotLock);
    slotInUse[slot] = 0;
}

std::string why() { return std::strerror(errno); }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symlinks at path to the name that is not one (which may not exist).
bool followLinks(const std::string& path, std::string& final, std::string& error) {
    final = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(final.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[PATH_MAX];
        ssize_t length = readlink(final.c_str(), target, sizeof target - 1);
        if (length < 0) {
            error = path + ": cannot read the symlink " + final + ": " + why();
            return false;
        }
        target[length] = '\0';
        if (target[0] == '/' || final.find('/') == std::string::npos)
            final = target;
        else
            final = folderOf(final) + "/" + target;
    }
    error = path + ": too many levels of symlinks";
    return false;
}

void closeTemporary(OutputFile& out) {
    if (out.stream) {
        std::fclose(out.stream);
        out.stream = nullptr;
        out.descriptor = -1;
    } else if (out.descriptor >= 0) {
        close(out.descriptor);
    }
    out.descriptor = -1;
}

}  // namespace

bool beginOutput(OutputFile& out, const std::string& path, std::string& error) {
    // However the program ends (a return from main, exit, a fatal report), what it did not finish
    // goes with it.
    static const bool removedAtExit = std::atexit(removePendingOutputs) == 0;
    (void)removedAtExit;
    abandonOutput(out);
    out = OutputFile();
    out.path = path;
    if (path.empty()) {
        error = "an empty output name";
        return false;
    }
    if (!followLinks(path, out.finalPath, error)) return false;

    struct stat info;
    if (stat(out.finalPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = path + ": is " + fileTypePhrase(info.st_mode) +
                         ", not a regular file; refusing to replace it";
            return false;
        }
        out.replacing = true;
        out.keptMode = unsigned(info.st_mode & 07777);
        out.keptOwner = int(info.st_uid);
        out.keptGroup = int(info.st_gid);
    } else if (errno != ENOENT) {
        error = path + ": " + why();
        return false;
    }

    // The temporary ends in the target's own name, so that anything that judges a file by its
    // extension (an encoder choosing a container) sees the right one; the leading dot keeps it out
    // of ordinary listings while it is being written.
    std::string folder = folderOf(out.finalPath);
    std::string base = baseOf(out.finalPath);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/.tmp-" + std::to_string(getpid()) + "-" +
                           std::to_string(counter++) + "-" + base;
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out.temporary = name;
            out.descriptor = fd;
            out.slot = takeSlot(name);
            return true;
        }
        if (errno != EEXIST) {
            error = path + ": cannot create a file in " + folder + ": " + why();
            return false;
        }
    }
    error = path + ": cannot find a free temporary name in " + folder;
    return false;
}

std::FILE* outputStream(OutputFile& out) {
    if (!out.stream && out.descriptor >= 0) out.stream = fdopen(out.descriptor, "wb");
    return out.stream;
}

bool writeOutput(OutputFile& out, const void* bytes, size_t size, std::string& error) {
    if (out.stream) std::fflush(out.stream);
    if (writeAll(out.descriptor, bytes, size)) return true;
    error = out.path + ": cannot write: " + why();
    return false;
}

bool commitOutput(OutputFile& out, std::string& error) {
    if (out.temporary.empty()) {
        error = out.path + ": nothing is being written";
        return false;
    }
    auto fail = [&](const std::string& what) {
        error = out.path + ": " + what;
        abandonOutput(out);
        return false;
    };
    if (out.stream && (std::fflush(out.stream) != 0 || std::ferror(out.stream)))
        return fail("cannot write: " + why());
    if (out.descriptor < 0) return fail("the output was closed before it was finished");
    // The data must be on disk before the rename makes it the file: otherwise a crash could leave
    // an empty file where the old one was.
    if (fsync(out.descriptor) != 0 && errno != EINVAL && errno != EROFS)
        return fail("cannot write: " + why());
    if (out.replacing) {
        // Only root may give a file away; others keep at least the group when they belong to it,
        // and a file they cannot give either simply stays theirs.
        if (fchown(out.descriptor, uid_t(out.keptOwner), gid_t(out.keptGroup)) != 0) {
            [[maybe_unused]] int groupOnly = fchown(out.descriptor, uid_t(-1), gid_t(out.keptGroup));
        }
        // After the owner: chown clears the set-id bits.
        if (fchmod(out.descriptor, mode_t(out.keptMode)) != 0)
            return fail("cannot set the file's mode: " + why());
    }
    int fd = out.descriptor;
    out.descriptor = -1;
    int closed = out.stream ? std::fclose(out.stream) : close(fd);
    out.stream = nullptr;
    if (closed != 0) return fail("cannot write: " + why());
    if (rename(out.temporary.c_str(), out.finalPath.c_str()) != 0)
        return fail("cannot rename " + out.temporary + " to " + out.finalPath + ": " + why());
    releaseSlot(out.slot);
    out.slot = -1;
    out.temporary.clear();

    // Make the rename itself durable; a folder that cannot be synced is no reason to fail.
    int folder = open(folderOf(out.finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void abandonOutput(OutputFile& out) {
    closeTemporary(out);
    if (!out.temporary.empty()) {
        unlink(out.temporary.c_str());
        out.temporary.clear();
    }
    releaseSlot(out.slot);
    out.slot = -1;
}

void removePendingOutputs() {
    for (int i = 0; i < slotCount; ++i) {
        if (!slotInUse[i]) continue;
        unlink(slotPaths[i]);
        slotInUse[i] = 0;
    }
}

bool standardOutputWritten(const char* program) {
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    int reason = errno;
    if (flushed && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 reason ? std::strerror(reason) : "a write failed");
    return false;
}

bool writeStandardOutput(const char* program, const char* text) {
    errno = 0;
    if (std::fputs(text, stdout) == EOF) {
        int reason = errno;
        std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                     reason ? std::strerror(reason) : "a write failed");
        return false;
    }
    return standardOutputWritten(program);
}
