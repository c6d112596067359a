/*
 * Replaces an output file in one step, so the old file stays whole until the new one is complete.
 * The begin step resolves the path and creates a hidden temporary beside the destination; once the
 * caller has filled it, the commit step syncs it and renames it over the destination. The abandon
 * step deletes it instead. The three share the CaptureOutput, whose non-empty `temporary` means a
 * file is still pending.
 */
#include "capture/capture_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* typePhrase(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

bool beginCaptureOutput(CaptureOutput& out, const std::string& path, std::string& error) {
    out = CaptureOutput{};
    out.path = path;
    out.finalPath = path;
    // Through symlinks, as shell redirection does: the file a link leads to is what gets replaced.
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (lstat(out.finalPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        // Forty links may be followed; a forty-first, or a loop, is refused.
        if (hops == 40) {
            error = path + ": too many levels of symbolic links";
            return false;
        }
        std::vector<char> target(4096);
        ssize_t length = readlink(out.finalPath.c_str(), target.data(), target.size() - 1);
        if (length < 0) break;
        std::string link(target.data(), size_t(length));
        size_t slash = out.finalPath.rfind('/');
        // A relative target counts from the link's own folder: out/a.mp4 leading to b.mp4 gives
        // out/b.mp4.
        out.finalPath = link[0] == '/' || slash == std::string::npos ? link : out.finalPath.substr(0, slash + 1) + link;
    }
    struct stat info;
    if (stat(out.finalPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = path + ": " + typePhrase(info.st_mode) + ", not a regular file; the capture will not replace it";
            return false;
        }
        out.replacing = true;
        // Permission bits only, without the file type, for chmod at commit.
        out.keptMode = info.st_mode & 07777;
    }
    size_t slash = out.finalPath.rfind('/');
    std::string folder = slash == std::string::npos ? "." : out.finalPath.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? out.finalPath : out.finalPath.substr(slash + 1);
    // In the destination's own folder, since rename cannot cross filesystems; this also shows
    // early that the folder is writable.
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = path + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    close(fd);
    out.temporary = buffer.data();
    return true;
}

bool commitCaptureOutput(CaptureOutput& out, std::string& error) {
    int fd = open(out.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    // Data must reach the disk before the rename, or a crash could leave a truncated file under
    // the final name.
    bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!synced) {
        error = out.path + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    mode_t mode = out.keptMode;
    if (!out.replacing) {
        // The mask can only be read by setting it, so it is put back at once.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp made the file 0600, so a new output gets the usual mode: mask 022 gives 0644. On
    // failure `temporary` stays set for abandonCaptureOutput to remove.
    if (chmod(out.temporary.c_str(), mode) != 0 || rename(out.temporary.c_str(), out.finalPath.c_str()) != 0) {
        error = out.path + ": cannot put it in place (" + std::strerror(errno) + ")";
        return false;
    }
    out.temporary.clear();
    return true;
}

// Does nothing after a commit or a second call, as both leave `temporary` empty.
void abandonCaptureOutput(CaptureOutput& out) {
    if (!out.temporary.empty()) unlink(out.temporary.c_str());
    out.temporary.clear();
}
