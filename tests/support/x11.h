// X11 for window tests: a private Xvfb for tests that change the screen's mode, and synthetic
// events sent straight to one window, so that tests sharing a display never steal each other's
// pointer or keyboard.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

#include "tests/support/process.h"

// An Xvfb of its own, 1024 x 768 unless told, on a free display number.
struct PrivateXServer {
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool start(const char* screen = "1024x768x24");  // false when Xvfb is missing or does not come up
    // Adds a 640 x 480 mode to the screen's output, which Xvfb does not offer by itself. The mode
    // belongs to this object's connection and goes with it.
    bool offer640x480();
    // The screen's size as a new client sees it now.
    void screenSize(int& width, int& height) const;

    std::string name;  // ":N"
    ChildProcess server;
    pid_t pid = -1;    // the server's, once started
    Display* connection = nullptr;
};

// Sets DISPLAY for the lifetime of the object, or unsets it for an empty name.
struct DisplayVariable {
    explicit DisplayVariable(const std::string& name);
    ~DisplayVariable();
    std::string saved;
    bool wasSet;
};

// A top-level window whose WM_NAME is exactly `name`, searched for up to timeoutSeconds; 0 if none.
Window waitForWindow(Display* display, const std::string& name, double timeoutSeconds);
bool windowGone(Display* display, Window window);

void sendKey(Display* display, Window window, KeySym key);
void sendClick(Display* display, Window window, int x, int y);  // button 1, press and release
void sendClose(Display* display, Window window);                // what a window manager's close does
