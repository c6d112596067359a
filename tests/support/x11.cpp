/*
 * Starts an Xvfb, searches the window tree by name and sends windows synthetic events.
 * PrivateXServer runs the server as a child, learns its display number through a pipe and keeps
 * one connection open; offer640x480 uses that connection, so start must have succeeded before it.
 * The send functions flush their requests but do not wait for the receiver to act, so a test has
 * to poll for the effect.
 */
#include "tests/support/x11.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Xlib's default handler ends the process; returning instead lets the failed call report through
// its own result.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

Window findNamed(Display* display, Window parent, const std::string& name, int depth) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window that vanished after its parent was listed ends the search of its own branch only.
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* windowName = nullptr;
        if (XFetchName(display, children[i], &windowName) && windowName) {
            if (name == windowName) found = children[i];
            XFree(windowName);
        }
        // A window manager would put frames around top-level windows; look one level down too.
        if (!found && depth > 0) found = findNamed(display, children[i], name, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

PrivateXServer::~PrivateXServer() {
    // The connection closes while the server still lives: Xlib ends the whole process when it
    // finds its server gone.
    if (connection) XCloseDisplay(connection);
    signalProcess(server, SIGTERM);
    if (pid > 0) waitProcess(server, 10.0);
}

bool PrivateXServer::start(const char* screen) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    // Only the write end reaches the server: it keeps what it inherits open.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::string fd = std::to_string(ready[1]);
    startProcess(server, {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "/");
    pid = server.pid;
    // As long as this process held a write end, read would not see end of file, and an Xvfb that
    // died early would leave start waiting forever.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections.
    char number[16] = {};
    size_t got = 0;
    ssize_t n;
    // The number may arrive in pieces. The last byte of the buffer stays zero, so strchr and atoi
    // see a terminated string: "99\n" becomes ":99".
    while (got < sizeof number - 1 && (n = read(ready[0], number + got, sizeof number - 1 - got)) > 0) {
        got += size_t(n);
        if (std::strchr(number, '\n')) break;
    }
    close(ready[0]);
    if (got == 0) return false;
    name = ":" + std::to_string(std::atoi(number));
    connection = XOpenDisplay(name.c_str());
    return connection != nullptr;
}

bool PrivateXServer::offer640x480() {
    Window root = DefaultRootWindow(connection);
    XRRScreenResources* resources = XRRGetScreenResources(connection, root);
    if (!resources || resources->noutput < 1) return false;
    XRRModeInfo mode = {};
    char modeName[] = "640x480";
    mode.width = 640;
    mode.height = 480;
    // The refresh rate is the dot clock over the total size: 25175000 / (800 x 525) = 59.94 Hz.
    mode.dotClock = 25175000;
    mode.hSyncStart = 656;
    mode.hSyncEnd = 752;
    mode.hTotal = 800;
    mode.vSyncStart = 490;
    mode.vSyncEnd = 492;
    mode.vTotal = 525;
    mode.name = modeName;
    mode.nameLength = 7;
    RRMode id = XRRCreateMode(connection, root, &mode);
    XRRAddOutputMode(connection, resources->outputs[0], id);
    XRRFreeScreenResources(resources);
    // Adding the mode to the output has no reply, so the sync makes sure that the server has
    // handled it before a client looks for it.
    XSync(connection, False);
    return id != 0;
}

void PrivateXServer::screenSize(int& width, int& height) const {
    width = height = 0;
    // Xlib keeps the size it was told when a connection opened, so a new connection is made for
    // each question. If that fails, both sizes stay 0.
    if (Display* fresh = XOpenDisplay(name.c_str())) {
        width = DisplayWidth(fresh, DefaultScreen(fresh));
        height = DisplayHeight(fresh, DefaultScreen(fresh));
        XCloseDisplay(fresh);
    }
}

DisplayVariable::DisplayVariable(const std::string& name) {
    const char* current = getenv("DISPLAY");
    wasSet = current != nullptr;
    // The value is copied before the environment changes, since setenv may invalidate the pointer
    // from getenv. wasSet tells an empty DISPLAY from a missing one.
    if (current) saved = current;
    if (name.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", name.c_str(), 1);
}

DisplayVariable::~DisplayVariable() {
    if (wasSet)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

Window waitForWindow(Display* display, const std::string& name, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);  // windows may vanish while we look
    Window found = 0;
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = findNamed(display, DefaultRootWindow(display), name, 1);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Errors arrive late, so those still on their way are collected before the previous handler
    // returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

bool windowGone(Display* display, Window window) {
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes;
    // This call waits for its reply, so an error reaches the ignoring handler without a sync. Any
    // failure counts as gone.
    bool gone = !XGetWindowAttributes(display, window, &attributes);
    XSetErrorHandler(previous);
    return gone;
}

void sendKey(Display* display, Window window, KeySym key) {
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    // The keycode comes from the server's own keyboard map. The modifier state stays 0, so a
    // symbol that needs Shift arrives as its key's unshifted one.
    event.xkey.keycode = XKeysymToKeycode(display, key);
    event.xkey.same_screen = True;
    // The event goes to clients that selected key presses on this window; if there are none, it
    // moves up to an ancestor where some did.
    XSendEvent(display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, &event);
    XFlush(display);
}

void sendClick(Display* display, Window window, int x, int y) {
    XEvent event = {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.button = Button1;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, ButtonPressMask, &event);
    event.xbutton.type = ButtonRelease;
    // X reports the buttons as they were just before the event, so a release still shows button 1
    // held.
    event.xbutton.state = Button1Mask;
    XSendEvent(display, window, True, ButtonReleaseMask, &event);
    XFlush(display);
}

void sendClose(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 data is passed in longs, even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, whatever
    // events it selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
