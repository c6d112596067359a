// The demo program. Everything but the choice of frame presentation lives in the runtime.
#include <GL/freeglut.h>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

void swapBuffers() { glutSwapBuffers(); }

}  // namespace

int main(int argc, char** argv) {
    setFramePresenter(swapBuffers);
    runDemo(argc, argv);
}
