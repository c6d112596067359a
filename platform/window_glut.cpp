// The play window: freeglut.
#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

#include "platform/editing.h"
#include "platform/platform.h"
#include "platform/window_view.h"

static_assert(mouseButtonPressed == GLUT_DOWN, "the mouse callback passes GLUT's state on");

namespace {

// freeglut ends the process with code 1 on a fatal error of its own (no display, no suitable
// visual), which would read as a scene error and would leave a switched desktop at 640 x 480.
// Its errors go the way of every other fatal report instead.
void glutFailed(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    fatalReport("GLUT ERROR", text, 4);
}

void (*specialKeys)(WindowKey) = nullptr;

void onSpecialKey(int key, int, int) {
    WindowKey which = key == GLUT_KEY_LEFT        ? WindowKey::left
                      : key == GLUT_KEY_RIGHT     ? WindowKey::right
                      : key == GLUT_KEY_PAGE_UP   ? WindowKey::pageUp
                      : key == GLUT_KEY_PAGE_DOWN ? WindowKey::pageDown
                      : key == GLUT_KEY_HOME      ? WindowKey::home
                                                  : WindowKey::other;
    if (specialKeys) specialKeys(which);
}

}  // namespace

void setWindowSpecialKeys(void (*special)(WindowKey key)) {
    specialKeys = special;
    glutSpecialFunc(special ? onSpecialKey : nullptr);
}

void openWindow(int* argc, char** argv, const char* title, int width, int height, bool fullScreen) {
    glutInitErrorFunc(glutFailed);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow(title);
    if (fullScreen) {
        glutFullScreen();
        glutSetCursor(GLUT_CURSOR_NONE);
    }
}

void setWindowHandlers(void (*frame)(), void (*key)(unsigned char, int, int), void (*mouse)(int, int, int, int)) {
    glutDisplayFunc(frame);
    glutIdleFunc(frame);
    glutKeyboardFunc(key);
    glutMouseFunc(mouse);
    // The picture keeps its 4:3 shape at every size of the window (platform/window_view.cpp).
    glutReshapeFunc(onWindowReshape);

    // Left to freeglut, closing the window would end the process on the spot, leaving a switched
    // display mode behind. Its loop returns instead, and the demo ends as on Escape.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
}

void runWindowLoop() { glutMainLoop(); }

void swapWindowBuffers() { glutSwapBuffers(); }
