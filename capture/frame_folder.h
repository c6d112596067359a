// A capture as a folder: numbered PNG frames (frame-000000.png on, the first written frame being
// 0, which is where ffmpeg's image reader starts counting) and music.wav, the audio of exactly the
// captured frames. The PNGs are compressed by a few worker threads while the demo renders on.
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
    std::string path;
    int width = 640;
    int height = 480;
    int64_t frames = 0;      // handed over so far
    FILE* wav = nullptr;
    uint64_t wavFrames = 0;  // stereo frames in music.wav
    uint64_t bytes = 0;      // of the finished files

    std::mutex lock;
    std::condition_variable changed;
    std::deque<PendingFrame> queue;
    std::vector<std::vector<uint8_t>> spareBuffers;
    std::vector<std::thread> workers;
    bool closing = false;
    std::string failure;  // the first write that failed
};

// The numbered name of a frame inside the folder.
std::string frameFileName(int64_t number);

// Makes the folder (and its parents) when missing and checks that files can be written in it.
bool checkFrameFolder(FrameFolder& folder, std::string& error);
bool startFrameFolder(FrameFolder& folder, std::string& error);
bool writeFolderFrame(FrameFolder& folder, const uint8_t* rgb, std::string& error);
bool writeFolderAudio(FrameFolder& folder, const int16_t* interleaved, size_t frames, std::string& error);
// Waits for every frame to be written, completes music.wav and removes frames of an earlier,
// longer capture that would otherwise seem to continue this one.
bool finishFrameFolder(FrameFolder& folder, std::string& error);

// Makes a folder and its parents, like mkdir -p; false with the reason.
bool makeFolders(const std::string& path, std::string& error);
bool isFolder(const std::string& path);
uint64_t fileBytes(const std::string& path);  // 0 when there is no such file
