// A capture as a folder: numbered PNG frames (frame-000000.png on, the first written frame being
// 0, which is where ffmpeg's image reader starts counting) and music.wav, the audio of exactly the
// captured frames. The PNGs are compressed by a few worker threads while the demo renders on; they
// are written to a folder of the capture's own and only moved into place when the capture is done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PendingFrame {
    int64_t number = 0;
    std::vector<uint8_t> rgb;
};

struct FrameFolder {
    std::string path;        // where the PNGs are written
    int width = 640;
    int height = 480;
    int64_t frames = 0;      // the number of the next frame handed over

    std::mutex lock;
    std::condition_variable changed;
    std::deque<PendingFrame> queue;
    std::vector<std::vector<uint8_t>> spareBuffers;
    std::vector<std::thread> workers;
    bool closing = false;
    std::string failure;  // the first write that failed
};

constexpr const char* musicWavName = "music.wav";

// The numbered name of a frame inside the folder.
std::string frameFileName(int64_t number);
// frame-NNNNNN.png with a number of at least `from`.
bool isLaterFrame(const char* name, int64_t from);

// Makes the folder (and its parents) when missing and checks that files can be written in it and
// that none of the names the capture writes there is held by anything but a regular file.
bool checkFrameFolder(const std::string& path, std::string& error);
// Frames from number `first` on.
void startFrameFolder(FrameFolder& folder, int64_t first);
bool writeFolderFrame(FrameFolder& folder, const uint8_t* rgb, std::string& error);
// Waits for every frame to be written. False with the first failure.
bool finishFrameFolder(FrameFolder& folder, std::string& error);

// The 44-byte RIFF header of 16-bit stereo PCM at 44100 Hz holding `frames` frames.
void wavHeader(uint8_t* header, uint64_t frames);
// Makes a folder and its parents, like mkdir -p; false with the reason.
bool makeFolders(const std::string& path, std::string& error);
bool isFolder(const std::string& path);
uint64_t fileBytes(const std::string& path);  // 0 when there is no such file
