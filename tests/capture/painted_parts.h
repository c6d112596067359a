// Demo parts for the capture's tests. They behave as the timeline expects of real parts, and each
// frame paints what it saw, so that a written frame can be traced back to its clock and levels:
// the top quarter white (the picture's top), the rest (part * 18, levelLeft, levelRight), and a
// one-pixel column that moves with the demo time so that no two frames look alike.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct PaintedFrame {
    int part = 0;
    uint32_t ms = 0;  // timeGetTime() at the frame's sampleSync
    float demoTime = 0;
    int32_t levelLeft = 0;
    int32_t levelRight = 0;
};

struct PaintedLoad {
    int part = 0;
    uint32_t ms = 0;
    size_t framesBefore = 0;  // frames drawn before this load
};

extern std::vector<PaintedFrame> paintedFrames;
extern std::vector<PaintedLoad> paintedLoads;
// Runs at the start of every draw step with the number of frames drawn before it.
extern std::function<void(size_t frame)> beforePaintedFrame;

void resetPaintedParts();

constexpr int paintedRed(int part) { return part * 18; }
