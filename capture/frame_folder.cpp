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

constexpr const char* wavName = "music.wav";

std::string inFolder(const FrameFolder& folder, const std::string& name) { return folder.path + "/" + name; }

// A 44-byte RIFF header of 16-bit stereo PCM at 44100 Hz holding `frames` frames.
void wavHeader(uint8_t* header, uint64_t frames) {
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

void compressFrames(FrameFolder* folder) {
    std::unique_lock<std::mutex> guard(folder->lock);
    for (;;) {
        folder->changed.wait(guard, [&] { return folder->closing || !folder->queue.empty(); });
        if (folder->queue.empty()) return;  // closing, and nothing left
        PendingFrame frame = std::move(folder->queue.front());
        folder->queue.pop_front();
        folder->changed.notify_all();  // room in the queue
        guard.unlock();
        std::string error;
        PngPixels pixels{folder->width, folder->height, 3, frame.rgb.data()};
        bool written = writePngFile(inFolder(*folder, frameFileName(frame.number)), pixels, PngWrite::directly, true, error);
        guard.lock();
        if (!written && folder->failure.empty()) folder->failure = error;
        folder->spareBuffers.push_back(std::move(frame.rgb));
    }
}

// frame-NNNNNN.png with a number of at least `from`.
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

}  // namespace

std::string frameFileName(int64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
    return name;
}

bool makeFolders(const std::string& path, std::string& error) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            error = prefix + ": cannot make the folder (" + std::strerror(errno) + ")";
            return false;
        }
    }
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

bool checkFrameFolder(FrameFolder& folder, std::string& error) {
    if (!makeFolders(folder.path, error)) return false;
    if (access(folder.path.c_str(), W_OK | X_OK) != 0) {
        error = folder.path + ": cannot write in the folder (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool startFrameFolder(FrameFolder& folder, std::string& error) {
    std::string wavPath = inFolder(folder, wavName);
    folder.wav = std::fopen(wavPath.c_str(), "wb");
    if (!folder.wav) {
        error = wavPath + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    uint8_t header[44];
    wavHeader(header, 0);
    std::fwrite(header, 1, sizeof header, folder.wav);
    folder.frames = 0;
    folder.wavFrames = 0;
    folder.closing = false;
    // PNG compression is the slow part; a few threads keep pace with the renderer.
    unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
    for (unsigned i = 0; i < threads; ++i) folder.workers.emplace_back(compressFrames, &folder);
    return true;
}

bool writeFolderFrame(FrameFolder& folder, const uint8_t* rgb, std::string& error) {
    size_t bytes = size_t(folder.width) * folder.height * 3;
    std::unique_lock<std::mutex> guard(folder.lock);
    size_t limit = 2 * folder.workers.size();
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
    frame.rgb.assign(rgb, rgb + bytes);
    folder.queue.push_back(std::move(frame));
    folder.changed.notify_all();
    return true;
}

bool writeFolderAudio(FrameFolder& folder, const int16_t* interleaved, size_t frames, std::string& error) {
    // 16-bit little-endian samples, which is what this machine holds in memory.
    if (std::fwrite(interleaved, 4, frames, folder.wav) != frames) {
        error = inFolder(folder, wavName) + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    folder.wavFrames += frames;
    return true;
}

bool finishFrameFolder(FrameFolder& folder, std::string& error) {
    {
        std::lock_guard<std::mutex> guard(folder.lock);
        folder.closing = true;
    }
    folder.changed.notify_all();
    for (std::thread& worker : folder.workers) worker.join();
    folder.workers.clear();
    bool ok = folder.failure.empty();
    if (!ok) error = folder.failure;

    if (folder.wav) {
        uint8_t header[44];
        wavHeader(header, folder.wavFrames);
        bool wavOk = std::fseek(folder.wav, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, folder.wav) == sizeof header;
        wavOk = std::fclose(folder.wav) == 0 && wavOk;
        folder.wav = nullptr;
        if (!wavOk && ok) {
            error = inFolder(folder, wavName) + ": cannot write it (" + std::strerror(errno) + ")";
            ok = false;
        }
    }

    folder.bytes = fileBytes(inFolder(folder, wavName));
    if (DIR* dir = opendir(folder.path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (isLaterFrame(entry->d_name, folder.frames)) unlink(inFolder(folder, entry->d_name).c_str());
        }
        closedir(dir);
    }
    for (int64_t number = 0; number < folder.frames; ++number)
        folder.bytes += fileBytes(inFolder(folder, frameFileName(number)));
    return ok;
}
