// Display mode through XRandR's screen-size interface: the whole screen becomes 640 x 480, so the
// full-screen window covers it with or without a window manager, and one call puts back the size,
// rotation and refresh rate it replaced.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/platform.h"

namespace {

// Our own connection, kept open while the mode is switched: restoring must not depend on GLUT's.
Display* display = nullptr;
SizeID replacedSize = 0;
Rotation replacedRotation = RR_Rotate_0;
short replacedRate = 0;

int findSize(XRRScreenConfiguration* config, int width, int height) {
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    for (int i = 0; i < count; ++i)
        if (sizes[i].width == width && sizes[i].height == height) return i;
    return -1;
}

}  // namespace

void setDisplayMode(int) {
    if (display) return;  // already switched
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return;
    int eventBase = 0;
    int errorBase = 0;
    XRRScreenConfiguration* config = nullptr;
    if (XRRQueryExtension(connection, &eventBase, &errorBase))
        config = XRRGetScreenInfo(connection, DefaultRootWindow(connection));
    if (!config) {
        XCloseDisplay(connection);
        return;
    }

    Rotation rotation = RR_Rotate_0;
    SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    short rate = XRRConfigCurrentRate(config);
    // Colour depth is the visual's, not the mode's, under X: only the size is switched. No refresh
    // rate is asked for; the server picks the mode's own.
    int wanted = findSize(config, 640, 480);
    bool switched = wanted >= 0 && wanted != current &&
                    XRRSetScreenConfig(connection, config, DefaultRootWindow(connection), SizeID(wanted), rotation,
                                       CurrentTime) == RRSetConfigSuccess;
    XRRFreeScreenConfigInfo(config);
    if (!switched) {
        XCloseDisplay(connection);
        return;
    }
    XSync(connection, False);
    display = connection;
    replacedSize = current;
    replacedRotation = rotation;
    replacedRate = rate;
}

void restoreDisplayMode() {
    if (!display) return;
    Window root = DefaultRootWindow(display);
    if (XRRScreenConfiguration* config = XRRGetScreenInfo(display, root)) {
        // A rate of 0 (from a server that reports none) asks for none in particular.
        XRRSetScreenConfigAndRate(display, config, root, replacedSize, replacedRotation, replacedRate, CurrentTime);
        XRRFreeScreenConfigInfo(config);
    }
    XSync(display, False);
    XCloseDisplay(display);
    display = nullptr;
}

int displayRefreshHz() {
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return 0;
    int eventBase = 0;
    int errorBase = 0;
    int rate = 0;
    if (XRRQueryExtension(connection, &eventBase, &errorBase)) {
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(connection, DefaultRootWindow(connection))) {
            rate = XRRConfigCurrentRate(config);
            XRRFreeScreenConfigInfo(config);
        }
    }
    XCloseDisplay(connection);
    return rate;
}

bool displaySize(int* width, int* height) {
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return false;
    *width = DisplayWidth(connection, DefaultScreen(connection));
    *height = DisplayHeight(connection, DefaultScreen(connection));
    XCloseDisplay(connection);
    return true;
}
