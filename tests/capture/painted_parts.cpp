#include "demo/demo.h"
#include "tests/capture/painted_parts.h"

#include <GL/gl.h>

#include "music/music.h"
#include "parts/parts.h"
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
    glScissor(int(frame.ms / 10 % uint32_t(width)), 0, 1, height - height / 4);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (demoTime > demoPartEndTenths[part - 1]) ++stepIndex;
    ++frameCount;
    presentFrame();
}

}  // namespace

extern const PartTable paintedPartTable;

void resetPaintedParts() {
    installParts(paintedPartTable);
    paintedFrames.clear();
    paintedLoads.clear();
    beforePaintedFrame = nullptr;
}

namespace painted {

void loadPart1() {
    startFrameRate();
    paintedLoad(1);
}

void drawPart1() {
    if (stepIndex == 0) {
        loadPart1();
        stepIndex = 1;
    }
    paintedDraw(1);
}

void loadPart2() { paintedLoad(2); }
void drawPart2() { paintedDraw(2); }
void loadPart3() { paintedLoad(3); }
void drawPart3() { paintedDraw(3); }
void loadPart4() { paintedLoad(4); }
void drawPart4() { paintedDraw(4); }
void loadPart5() { paintedLoad(5); }
void drawPart5() { paintedDraw(5); }
void loadPart6() { paintedLoad(6); }
void drawPart6() { paintedDraw(6); }
void loadPart7() { paintedLoad(7); }
void drawPart7() { paintedDraw(7); }
void loadPart8() { paintedLoad(8); }
void drawPart8() { paintedDraw(8); }
void loadPart9() { paintedLoad(9); }
void drawPart9() { paintedDraw(9); }
void loadPart10() { paintedLoad(10); }
void drawPart10() { paintedDraw(10); }
void loadPart11() { paintedLoad(11); }
void drawPart11() { paintedDraw(11); }
void loadPart12() { paintedLoad(12); }
void drawPart12() { paintedDraw(12); }
void loadPart13() { paintedLoad(13); }
void drawPart13() { paintedDraw(13); }

}  // namespace painted


const PartTable paintedPartTable = {
    {
        {painted::loadPart1, painted::drawPart1},
        {painted::loadPart2, painted::drawPart2},
        {painted::loadPart3, painted::drawPart3},
        {painted::loadPart4, painted::drawPart4},
        {painted::loadPart5, painted::drawPart5},
        {painted::loadPart6, painted::drawPart6},
        {painted::loadPart7, painted::drawPart7},
        {painted::loadPart8, painted::drawPart8},
        {painted::loadPart9, painted::drawPart9},
        {painted::loadPart10, painted::drawPart10},
        {painted::loadPart11, painted::drawPart11},
        {painted::loadPart12, painted::drawPart12},
        {painted::loadPart13, painted::drawPart13},
    },
    [] {},
};
