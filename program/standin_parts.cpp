// Stand-ins for the thirteen demo parts, the part table of quarzel_standin, which the end-to-end
// tests of the runtime run so that what they see is the runtime's doing, not a part's: each draw
// step clears, samples the music clock, ends its part at its end time in demo/demo.h and presents
// the frame, as the timeline expects of a part; the load steps only sample the clock.
#include <GL/gl.h>

#include "demo/demo.h"
#include "music/music.h"
#include "parts/numbered_parts.h"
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

void loadStandIn(int) { sampleSync(); }

}  // namespace

extern const PartTable standInPartTable;
const PartTable standInPartTable = numberedPartTable<loadStandIn, drawStandIn>([] {});
