/*
 * Writes numbered PNG frames through a bounded queue, and holds the folder checks and WAV header a
 * capture needs. startFrameFolder starts the workers, writeFolderFrame copies a frame into the
 * queue and waits while it is full, compressFrames takes frames out and writes them, and
 * finishFrameFolder drains the queue and joins the threads. One mutex guards the queue, the spare
 * buffers and the failure text, and one condition variable serves both sides. The calls must come
 * in that order, and the folder must stay where it is in memory until the last.
 */
#include "capture/frame_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/bytes.h"
#include "platform/png_file.h"
#include "runtime/virtual_clock.h"

namespace {

// Body of a worker thread. It holds the lock except while compressing, and leaves only when the
// folder is closing and the queue is empty, so frames queued before the close still get written.
void compressFrames(FrameFolder* folder) {
    std::unique_lock<std::mutex> guard(folder->lock);
    for (;;) {
        folder->changed.wait(guard, [&] { return folder->closing || !folder->queue.empty(); });
        if (folder->queue.empty()) return;  // closing, and nothing left
        PendingFrame frame = std::move(folder->queue.front());
        folder->queue.pop_front();
        // Wakes everyone because workers and the renderer wait on the same condition; waking a
        // single thread could pick another worker and leave the renderer asleep.
        folder->changed.notify_all();  // room in the queue
        // The frame has been moved out and belongs to this thread alone, so the slow compression
        // can run beside the other workers.
        guard.unlock();
        std::string error;
        PngPixels pixels{folder->width, folder->height, 3, frame.rgb.data()};
        bool written =
            writePngFile(folder->path + "/" + frameFileName(frame.number), pixels, PngWrite::directly, true, error);
        guard.lock();
        if (!written && folder->failure.empty()) folder->failure = error;
        folder->spareBuffers.push_back(std::move(frame.rgb));
    }
}

}  // namespace

// Exactly 6 + 6 + 4 characters: frame-000120.png passes for `from` 100 and fails for 121. The
// length is tested first, so that name + 12 lies within the string.
bool isLaterFrame(const char* name, int64_t from) {
    size_t length = std::strlen(name);
    if (length != 16 || std::strncmp(name, "frame-", 6) != 0 || std::strcmp(name + 12, ".png") != 0) return false;
    int64_t number = 0;
    for (int i = 6; i < 12; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + (name[i] - '0');
    }
    return number >= from;
}

std::string frameFileName(int64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
    return name;
}

bool makeFolders(const std::string& path, std::string& error) {
    // Makes each prefix in turn: a/b/c gives a, a/b and a/b/c. Starting at 1 steps over a leading
    // slash.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            error = prefix + ": cannot make the folder (" + std::strerror(errno) + ")";
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so the result is checked here. An empty path also
    // ends here.
    if (!isFolder(path)) {
        error = path + ": not a folder";
        return false;
    }
    return true;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t fileBytes(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

void wavHeader(uint8_t* header, uint64_t frames) {
    // The sizes are 32-bit fields, so `frames` must stay under about 1.07 billion. One second,
    // 44100 frames, gives 176400 data bytes and a RIFF size of 176436, which leaves out the first
    // 8 bytes of the header.
    uint32_t dataBytes = uint32_t(frames * 4);
    std::memcpy(header, "RIFF", 4);
    writeLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    writeLe32(header + 16, 16);
    writeLe16(header + 20, 1);  // PCM
    writeLe16(header + 22, 2);  // channels
    writeLe32(header + 24, uint32_t(demoSampleRate));
    writeLe32(header + 28, uint32_t(demoSampleRate * 4));
    writeLe16(header + 32, 4);   // bytes per frame
    writeLe16(header + 34, 16);  // bits per sample
    std::memcpy(header + 36, "data", 4);
    writeLe32(header + 40, dataBytes);
}

bool checkFrameFolder(const std::string& path, std::string& error) {
    if (!makeFolders(path, error)) return false;
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        error = path + ": cannot write in the folder (" + std::strerror(errno) + ")";
        return false;
    }
    // The capture replaces frames and music.wav by renaming its own files over them, which would
    // take the place of a device or a FIFO as readily as of a file.
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (!isLaterFrame(entry->d_name, 0) && std::strcmp(entry->d_name, musicWavName) != 0) continue;
            std::string name = path + "/" + entry->d_name;
            struct stat info;
            // lstat looks at the entry itself, so a symlink under one of these names is refused
            // even when it leads to a regular file.
            if (lstat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
                error = name + ": not a regular file; the capture will not replace it";
                closedir(dir);
                return false;
            }
        }
        closedir(dir);
    }
    return true;
}

void startFrameFolder(FrameFolder& folder, int64_t first) {
    folder.frames = first;
    folder.closing = false;
    folder.failure.clear();
    // PNG compression is the slow part; a few threads keep pace with the renderer.
    unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
    // Half the processor's threads, kept between 1 and 6: 8 give 4 workers, 32 give 6, and an
    // unknown count, reported as 0, gives 1.
    for (unsigned i = 0; i < threads; ++i) folder.workers.emplace_back(compressFrames, &folder);
}

bool writeFolderFrame(FrameFolder& folder, const uint8_t* rgb, std::string& error) {
    size_t bytes = size_t(folder.width) * folder.height * 3;
    std::unique_lock<std::mutex> guard(folder.lock);
    // Two frames per worker keep all of them busy while bounding the memory when rendering outruns
    // compression.
    size_t limit = 2 * folder.workers.size();
    // A failure ends the wait as well. It may belong to a frame handed over several calls ago,
    // since the writing happens later.
    folder.changed.wait(guard, [&] { return folder.queue.size() < limit || !folder.failure.empty(); });
    if (!folder.failure.empty()) {
        error = folder.failure;
        return false;
    }
    PendingFrame frame;
    frame.number = folder.frames++;
    if (!folder.spareBuffers.empty()) {
        frame.rgb = std::move(folder.spareBuffers.back());
        folder.spareBuffers.pop_back();
    }
    // A copy, so the caller may reuse its buffer as soon as this returns; a spare buffer brings
    // its allocation along.
    frame.rgb.assign(rgb, rgb + bytes);
    folder.queue.push_back(std::move(frame));
    folder.changed.notify_all();
    return true;
}

bool finishFrameFolder(FrameFolder& folder, std::string& error) {
    {
        std::lock_guard<std::mutex> guard(folder.lock);
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss it.
        folder.closing = true;
    }
    folder.changed.notify_all();
    for (std::thread& worker : folder.workers) worker.join();
    folder.workers.clear();
    // Read without the lock, as no worker is left after the joins. A failure in the last queued
    // frames shows up only here.
    if (folder.failure.empty()) return true;
    error = folder.failure;
    return false;
}
