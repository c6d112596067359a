// Fits a 4:3 picture into the window and presents each frame, drawn either straight into the back
// buffer or into an offscreen framebuffer that is scaled up. A nonzero `framebuffer` selects the
// offscreen path, and it stays bound between frames so that drawing lands in it. A reshape
// recomputes `area`. In automatic mode, presenting a frame also asks autoStepAfterFrame for a size
// step, and a changed step rebuilds the framebuffer.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/window_view.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>

#include "platform/auto_size.h"
#include "platform/editing.h"
#include "platform/platform.h"

namespace {

int windowWidth = 640;
int windowHeight = 480;
PictureArea area;
// The offscreen drawing of --render-size, 0 when the parts draw into the window.
GLuint framebuffer = 0;
int renderWidth = 0;
int renderHeight = 0;
// Drawn into the window's back buffer after the picture is in place, before the swap.
void (*pictureOverlay)(const PictureArea& area, bool pictureKeptOffscreen) = nullptr;

void setDrawingView() {
    if (framebuffer) {
        glViewport(0, 0, renderWidth, renderHeight);
        // The offscreen drawing has no bars, and a scissor left from the window's picture would
        // cut it at the wrong place.
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glViewport(area.x, area.y, area.width, area.height);
    glScissor(area.x, area.y, area.width, area.height);
    glEnable(GL_SCISSOR_TEST);
}

void clearBlack(int x, int y, int width, int height) {
    // A window reported as 0 wide still has a picture 1 wide, so its right bar comes out as -1.
    // glScissor rejects a negative size and keeps the previous rectangle, which the clear would
    // then wipe.
    if (width <= 0 || height <= 0) return;
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Colour, then depth; they exist only while `framebuffer` is nonzero.
GLuint buffers[2] = {0, 0};

// On success the new framebuffer is left bound; on failure the window is bound and `framebuffer`
// is 0 again. Any earlier one must be dropped first, since its names are overwritten here.
bool makeFramebuffer(int width, int height) {
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, buffers);
    framebuffer = 0;
    return false;
}

void dropFramebuffer() {
    if (!framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, buffers);
    framebuffer = 0;
}

AutoSize autoSize;

constexpr int lowestAutoWidth = 160;

// Each step takes a tenth off the width, rounded down to a multiple of 4 so that the height is
// exact. For a picture 1440 wide, step 2 gives 1166, then 1164 x 873. The lower limit gives way
// when the picture itself is narrower.
void autoStepSize(int step, int* width, int* height) {
    double scale = 1.0;
    for (int i = 0; i < step; ++i) scale *= 0.9;
    int w = std::max(lowestAutoWidth, int(area.width * scale) / 4 * 4);
    *width = std::min(w, area.width);
    *height = std::max(1, *width * 3 / 4);
}

void setAutoStep(int step) {
    int width = 0;
    int height = 0;
    autoStepSize(step, &width, &height);
    dropFramebuffer();
    renderWidth = renderHeight = 0;
    if (step > 0 && makeFramebuffer(width, height)) {
        renderWidth = width;
        renderHeight = height;
    }
    // Step 0 draws straight into the window, and a framebuffer that could not be made counts as
    // step 0 too.
    autoSize.step = renderWidth ? step : 0;
    setDrawingView();
}

void adaptSize() {
    int width = 0;
    int height = 0;
    autoStepSize(autoSize.step + 1, &width, &height);
    // At the lowest width the next step is no narrower, which ends the descent. Step 0 needs its
    // own test because renderWidth is 0 there.
    bool smallerStepExists = width < renderWidth || autoSize.step == 0;
    int step = autoStepAfterFrame(autoSize, timeGetTime(), smallerStepExists);
    if (step != autoSize.step) setAutoStep(step);
}

}  // namespace

PictureArea pictureArea(int windowWidth, int windowHeight) {
    PictureArea fit;
    if (windowWidth < 1) windowWidth = 1;
    if (windowHeight < 1) windowHeight = 1;
    // Width-bound when the window is narrower than 4:3, else height-bound; rounded to the nearest
    // pixel, so that 1920 x 1080 gives 1440 x 1080 and 1280 x 1024 gives 1280 x 960.
    if (int64_t(windowWidth) * 3 <= int64_t(windowHeight) * 4) {
        fit.width = windowWidth;
        fit.height = int((int64_t(windowWidth) * 3 + 2) / 4);
    } else {
        fit.height = windowHeight;
        // Adding 1 before dividing by 3 rounds to nearest: a height of 800 gives 3201 / 3 = 1067.
        fit.width = int((int64_t(windowHeight) * 4 + 1) / 3);
    }
    if (fit.width < 1) fit.width = 1;
    if (fit.height < 1) fit.height = 1;
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

void initWindowView(int width, int height) {
    if (width > 0 && height > 0) {
        if (makeFramebuffer(width, height)) {
            renderWidth = width;
            renderHeight = height;
        } else {
            std::fprintf(stderr, "quarzel: no offscreen framebuffer of %dx%d here; drawing at the window's size\n",
                         width, height);
        }
    }
    // The window counts as 640 x 480 until the first reshape.
    area = pictureArea(windowWidth, windowHeight);
    setDrawingView();
}

void initAutoRenderSize(int refreshHz) {
    autoSize = AutoSize();
    autoSize.on = true;
    // 75 Hz leaves 13.3 ms a frame; without a rate AutoSize's own default stands.
    if (refreshHz > 0) autoSize.budgetMs = 1000.0 / refreshHz;
}

void onWindowReshape(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    area = pictureArea(width, height);
    if (autoSize.on) {
        setAutoStep(autoSize.step);  // the same step of the new picture's size
        return;
    }
    // With a fixed render size only the target of the scale-up has changed.
    setDrawingView();
}

PictureArea currentPictureArea() { return area; }

void setPictureOverlay(void (*overlay)(const PictureArea& area, bool pictureKeptOffscreen)) { pictureOverlay = overlay; }

void currentDrawingSize(int* width, int* height) {
    *width = framebuffer ? renderWidth : area.width;
    *height = framebuffer ? renderHeight : area.height;
}

void presentWindowFrame() {
    GLfloat clearColour[4];
    // The clear colour is GL state that the parts' own clears depend on, so it is put back at the
    // end.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Both the clear and the blit obey the scissor test; with it off, the clear reaches the
        // bars as well.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, renderWidth, renderHeight, area.x, area.y, area.x + area.width,
                          area.y + area.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        if (pictureOverlay) pictureOverlay(area, true);
        swapWindowBuffers();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    } else {
        // The back buffer's bars hold whatever the swap left there; black them on every frame.
        int right = area.x + area.width;
        int top = area.y + area.height;
        clearBlack(0, 0, area.x, windowHeight);
        clearBlack(right, 0, windowWidth - right, windowHeight);
        clearBlack(area.x, 0, area.width, area.y);
        clearBlack(area.x, top, area.width, windowHeight - top);
        // Back to the picture, so that the overlay and the next frame's clears stay off the bars.
        glScissor(area.x, area.y, area.width, area.height);
        if (pictureOverlay) pictureOverlay(area, false);
        swapWindowBuffers();
    }
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    // Comes last because it may replace the framebuffer that was just presented and bound again.
    if (autoSize.on) adaptSize();
}

void presentWindowFrameAgain() {
    bool adapting = autoSize.on;
    // Keeps adaptSize from running, so showing a picture again cannot change the drawing size.
    autoSize.on = false;
    presentWindowFrame();
    autoSize.on = adapting;
    restartWindowFrameTiming();
}

void restartWindowFrameTiming() { autoSize.lastPresentMs = 0; }
