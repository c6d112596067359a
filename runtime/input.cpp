#include <cstdio>

#include "demo/demo.h"
#include "music/music.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

// Both only ask for the end; the timeline's next call carries it out, after the frame in progress.
void onKey(unsigned char key, int, int) {
    if (key == 27) {
        stepIndex = demoExitStep;
    } else if (key == 'r') {
        std::printf("%f\n", double(demoTime));
        std::fflush(stdout);  // at once, even when standard output is a pipe
    }
}

void onMouse(int, int state, int, int) {
    if (state == mouseButtonPressed) stepIndex = demoExitStep;
}
