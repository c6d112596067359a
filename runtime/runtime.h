// The demo's fixed frame around its timeline: globals of the run, input, frame rate, the timeline.
#pragma once

#include <cstdint>

struct LibraryFile;

extern int32_t fullScreen;      // 1: full screen (mode switched, cursor hidden); 0 with any argument
extern int32_t frameCount;      // frames drawn since startFrameRate
extern int32_t frameRateStart;  // frameClockMs() when startFrameRate ran; 0 if it never did
extern LibraryFile* dataLibrary;  // the one library reader, made by initGlState
extern int32_t stepIndex;       // 0..26: even = load the next part, odd = draw it, 26 = exit

void initGlState();
void onKey(unsigned char key, int x, int y);
void onMouse(int button, int state, int x, int y);
void startFrameRate();
double frameRate();

// One call runs every step that is due, in increasing order of stepIndex.
void timelineStep();
