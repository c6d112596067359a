// What ffprobe says of a video file: its streams with their codecs, decoded frame counts and
// durations.
#pragma once

#include <string>
#include <vector>

struct ProbedStream {
    std::string type;   // "video" or "audio"
    std::string codec;  // "h264", "aac", ...
    long frames = -1;   // decoded frames (video) or packets' frames (audio)
    double seconds = -1;
};

// Empty when ffprobe cannot read the file.
std::vector<ProbedStream> probeStreams(const std::string& path);
// The container's duration in seconds, -1 when unknown.
double probeDuration(const std::string& path);
const ProbedStream* findStream(const std::vector<ProbedStream>& streams, const std::string& type);

// The video decoded back to raw RGB rows, every frame one after the other.
std::string decodeToRgb(const std::string& path);
// The audio stream decoded to 16-bit stereo samples; empty when it cannot be.
std::string decodeMusic(const std::string& path);
