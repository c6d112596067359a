// Stand-ins for the thirteen demo parts, for the program built before the parts exist and for the
// end-to-end tests of the runtime: each draw step clears, samples the music clock, ends its part
// at the part's threshold and presents the frame, exactly as the sequencer expects of a part; the
// load steps only sample the clock.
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
