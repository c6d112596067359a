// The demo program. Everything but the choice of frame presentation lives in the runtime.
#include <GL/freeglut.h>

#include "platform/platform.h"
#include "runtime/runtime.h"
#include "runtime/window_view.h"

int main(int argc, char** argv) {
    setFramePresenter(presentWindowFrame);
    runDemo(argc, argv);
}
