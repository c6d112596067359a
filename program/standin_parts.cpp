// Stand-ins for the thirteen demo parts, for the program built before the parts exist and for the
// end-to-end tests of the runtime: each draw step clears, samples the music clock, ends its part
// at the part's threshold and presents the frame, exactly as the sequencer expects of a part; the
// load steps only sample the clock.
#include <GL/gl.h>

#include "demo/demo.h"
#include "music/music.h"
#include "parts/parts.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

void drawStandIn(int part) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sampleSync();
    if (demoTime > demoPartEndTenths[part - 1]) ++stepIndex;
    ++frameCount;
    presentFrame();
}

void loadStandIn() { sampleSync(); }

}  // namespace

namespace standin {

void loadPart1() {
    startFrameRate();
    sampleSync();
}

void drawPart1() {
    if (stepIndex == 0) {
        loadPart1();
        stepIndex = 1;
    }
    drawStandIn(1);
}

void loadPart2() { loadStandIn(); }
void drawPart2() { drawStandIn(2); }
void loadPart3() { loadStandIn(); }
void drawPart3() { drawStandIn(3); }
void loadPart4() { loadStandIn(); }
void drawPart4() { drawStandIn(4); }
void loadPart5() { loadStandIn(); }
void drawPart5() { drawStandIn(5); }
void loadPart6() { loadStandIn(); }
void drawPart6() { drawStandIn(6); }
void loadPart7() { loadStandIn(); }
void drawPart7() { drawStandIn(7); }
void loadPart8() { loadStandIn(); }
void drawPart8() { drawStandIn(8); }
void loadPart9() { loadStandIn(); }
void drawPart9() { drawStandIn(9); }
void loadPart10() { loadStandIn(); }
void drawPart10() { drawStandIn(10); }
void loadPart11() { loadStandIn(); }
void drawPart11() { drawStandIn(11); }
void loadPart12() { loadStandIn(); }
void drawPart12() { drawStandIn(12); }
void loadPart13() { loadStandIn(); }
void drawPart13() { drawStandIn(13); }

}  // namespace standin


extern const PartTable standInPartTable;
const PartTable standInPartTable = {
    {
        {standin::loadPart1, standin::drawPart1},
        {standin::loadPart2, standin::drawPart2},
        {standin::loadPart3, standin::drawPart3},
        {standin::loadPart4, standin::drawPart4},
        {standin::loadPart5, standin::drawPart5},
        {standin::loadPart6, standin::drawPart6},
        {standin::loadPart7, standin::drawPart7},
        {standin::loadPart8, standin::drawPart8},
        {standin::loadPart9, standin::drawPart9},
        {standin::loadPart10, standin::drawPart10},
        {standin::loadPart11, standin::drawPart11},
        {standin::loadPart12, standin::drawPart12},
        {standin::loadPart13, standin::drawPart13},
    },
    [] {},
};
