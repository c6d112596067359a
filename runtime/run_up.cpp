#include "runtime/run_up.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/render.h"
#include "runtime/offscreen_run.h"
#include "runtime/runtime.h"

namespace {

// What the run-up changes, as it found it.
GLint savedViewport[4];
GLint savedScissor[4];
GLboolean savedScissorTest = GL_FALSE;
bool restored = true;

void restoreView() {
    if (restored) return;
    restored = true;
    glDisable(GL_RASTERIZER_DISCARD);
    renderSendsGeometry = true;
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glScissor(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    if (savedScissorTest)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

}  // namespace

FrameRate playRunUpRate(int64_t ms) {
    constexpr int64_t frames = 1000;
    if (ms <= 21500) return FrameRate{60, 1};  // part 1 and the first moments of part 2
    int64_t rate = frames * 1000 / ms;
    return FrameRate{rate < 5 ? 5 : rate > 60 ? 60 : rate, 1};
}

void runUpTo(int64_t ms) {
    int64_t start = offscreenFramesShown();
    int64_t endFrame = firstFrameFrom(offscreenRate(), ms);
    if (endFrame <= start) return;

    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glGetIntegerv(GL_SCISSOR_BOX, savedScissor);
    savedScissorTest = glIsEnabled(GL_SCISSOR_TEST);
    restored = false;
    glViewport(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);

    glEnable(GL_RASTERIZER_DISCARD);
    renderSendsGeometry = false;
    setQuietFrames(endFrame, restoreView);
    while (offscreenFramesShown() < endFrame && stepIndex < demoExitStep) timelineStep();
    // The demo may have ended (a fatal report or a short track are the run's own business).
    restoreView();
    setQuietFrames(endFrame, nullptr);
}
