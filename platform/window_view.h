// The window's picture: the demo's 4:3 frame as large as the window allows, centred, with black
// bars (pillarbox or letterbox) around it, at any window size and in full screen at any mode. The
// parts draw as they always have; everything here happens between their frames: the viewport and
// scissor on a reshape, and at presentation the bars cleared black (the parts' clear colour is not
// black, and a scissor keeps their clears off the bars) and, with a render size, the smaller
// drawing scaled up into the picture.
#pragma once

struct PictureArea {
    int x = 0;  // from the window's left edge
    int y = 0;  // from its bottom edge, as GL counts
    int width = 640;
    int height = 480;
};

// The largest 4:3 area that fits in the window, centred; at least 1 x 1.
PictureArea pictureArea(int windowWidth, int windowHeight);

// Once the window and its context exist: with a render size (both > 0) the parts draw into an
// offscreen framebuffer of that size, scaled up at presentation; else straight into the window's
// picture area. Says so on standard error and draws straight when the framebuffer cannot be made.
void initWindowView(int renderWidth, int renderHeight);
// --render-size auto, after initWindowView(0, 0): the parts draw at the largest 4:3 size that
// holds the display's rate (refreshHz; 0 for 60), measured frame by frame as the demo plays, and
// back at the picture's own size when there is room.
void initAutoRenderSize(int refreshHz);
// GLUT's reshape callback: the picture follows the window's new size.
void onWindowReshape(int width, int height);
// The frame presenter in play: the bars, the scale-up, the buffer swap.
void presentWindowFrame();
PictureArea currentPictureArea();
// The size the parts draw at now: the render size, else the picture area's.
void currentDrawingSize(int* width, int* height);
// Runs in every presented frame once the picture is in the window's back buffer (with a render
// size, after the scale-up: the offscreen drawing still holds the picture), just before the swap,
// with GL drawing into the window. The readout of --edit; nothing in play.
void setPictureOverlay(void (*overlay)(const PictureArea& area, bool pictureKeptOffscreen));
// The last picture shown again (a paused --edit): its time tells nothing of how fast the parts draw,
// so --render-size auto does not count it, nor the gap before the next frame.
void presentWindowFrameAgain();
// The next frame is the first of a new run of frames for --render-size auto (after a seek's run-up).
void restartWindowFrameTiming();
