// The timeline's state, in one place: where the demo stands in its steps and how many frames it
// has drawn. The parts advance both (a part's end moves stepIndex on, every frame counts itself);
// the timeline, input, capture and tools above read and set them.
#pragma once

#include <cstdint>

extern int32_t stepIndex;       // 0..26: even = load the next part, odd = draw it, 26 = exit
extern int32_t frameCount;      // frames drawn since startFrameRate
extern int32_t frameRateStart;  // frameClockMs() when startFrameRate ran; 0 if it never did
void startFrameRate();
// Frames a second since startFrameRate, for the line printed at the end.
double frameRate();
