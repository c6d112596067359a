/*
 * Stands in for the demo's parts, logging every load and draw and painting each frame from the
 * clock and levels just sampled. resetPaintedParts must run first: it installs the table and
 * empties the shared logs. The draw step also moves stepIndex and frameCount on and presents the
 * frame.
 */
#include "demo/demo.h"
#include "tests/capture/painted_parts.h"

#include <GL/gl.h>

#include "music/music.h"
#include "parts/numbered_parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

std::vector<PaintedFrame> paintedFrames;
std::vector<PaintedLoad> paintedLoads;
std::function<void(size_t frame)> beforePaintedFrame;

namespace {

void paintedLoad(int part) {
    sampleSync();
    paintedLoads.push_back({part, timeGetTime(), paintedFrames.size()});
}

void paintedDraw(int part) {
    // Runs before sampleSync, so what the hook changes can still reach this frame's sample.
    if (beforePaintedFrame) beforePaintedFrame(paintedFrames.size());
    sampleSync();
    PaintedFrame frame{part, timeGetTime(), demoTime, levelLeft, levelRight};
    paintedFrames.push_back(frame);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    int width = viewport[2];
    int height = viewport[3];
    glDisable(GL_SCISSOR_TEST);
    glClearColor(paintedRed(part) / 255.0f, frame.levelLeft / 255.0f, frame.levelRight / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - height / 4, width, height / 4);  // GL counts rows from the bottom
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Moves one column per 10 ms and wraps at the width: at 640 pixels, 12340 ms gives 1234 % 640
    // = 594.
    glScissor(int(frame.ms / 10 % uint32_t(width)), 0, 1, height - height / 4);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (demoTime > demoPartEndTenths[part - 1]) ++stepIndex;
    ++frameCount;
    presentFrame();
}

}  // namespace

const PartTable paintedPartTable = numberedPartTable<paintedLoad, paintedDraw>([] {});

void resetPaintedParts() {
    installParts(paintedPartTable);
    paintedFrames.clear();
    paintedLoads.clear();
    beforePaintedFrame = nullptr;
}
