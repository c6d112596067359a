// The fatal notice: a small modal box drawn with plain Xlib (it must work before GLUT has a window
// and while GLUT's is broken), the caption as title, the text, and one OK button. OK, Enter,
// Escape or closing the box dismisses it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Off until setNoticeDialogs(true); until then showNotice returns without touching X.
bool dialogsEnabled = false;

constexpr int margin = 16;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 26;
constexpr size_t wrapColumns = 80;

// The text's lines, long ones broken at a space, the trailing newline dropped.
std::vector<std::string> layoutLines(const char* text) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty() && rest.back() == '\n') rest.pop_back();
    size_t start = 0;
    // The <= lets an empty text in: start 0 equals size 0, and one blank line is laid out.
    while (start <= rest.size()) {
        size_t end = rest.find('\n', start);
        std::string line = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (line.size() > wrapColumns) {
            // The search runs backwards from index 80, so a space just after 80 characters still
            // counts. A line of 100 with a space at index 80 gives a piece of 80, and 19
            // characters remain once the space is dropped. Without a usable space the cut falls at
            // 80 and no character is lost; a space at index 0 is not usable, as it would give an
            // empty piece.
            size_t cut = line.rfind(' ', wrapColumns);
            if (cut == std::string::npos || cut == 0) cut = wrapColumns;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Gives the fallback pixel when the name is unknown or the colormap has no room, so the box can
// still be drawn.
unsigned long namedColour(Display* display, const char* name, unsigned long fallback) {
    XColor colour;
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    if (XParseColor(display, colormap, name, &colour) && XAllocColor(display, colormap, &colour)) return colour.pixel;
    return fallback;
}

// Xlib's default handler prints the error and ends the process; this one lets the notice carry on.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Holds the X resources of one box. The destructor frees only what was acquired, so showNotice can
// return at any stage. The button needs no release of its own, because destroying the box destroys
// its subwindows.
struct Notice {
    Display* display = nullptr;
    XFontStruct* font = nullptr;
    GC gc = nullptr;
    Window box = 0;
    Window button = 0;
    std::vector<std::string> lines;
    unsigned long ink = 0;
    unsigned long paper = 0;
    unsigned long buttonPaper = 0;
    unsigned long buttonLit = 0;
    bool buttonHot = false;
    bool buttonHeld = false;
    bool dismissed = false;
    Atom deleteWindow = None;

    ~Notice() {
        if (gc) XFreeGC(display, gc);
        if (font) XFreeFont(display, font);
        if (box) XDestroyWindow(display, box);
        if (display) XCloseDisplay(display);
    }
};

int lineHeight(const Notice& notice) { return notice.font->ascent + notice.font->descent; }

// The count is in items of `format` bits, not in bytes. For format 32 Xlib reads an array of long,
// which is why an Atom can be passed as it is.
void setProperty(Notice& notice, const char* name, Atom type, int format, const void* data, int count) {
    XChangeProperty(notice.display, notice.box, XInternAtom(notice.display, name, False), type, format,
                    PropModeReplace, static_cast<const unsigned char*>(data), count);
}

void createWindows(Notice& notice, const char* caption) {
    Display* display = notice.display;
    int screen = DefaultScreen(display);
    int textWidth = 0;
    for (const std::string& line : notice.lines)
        textWidth = std::max(textWidth, XTextWidth(notice.font, line.c_str(), int(line.size())));
    int width = std::max(textWidth + 2 * margin, 260);
    // From the top: margin, text, margin, button, margin. Three lines of 13 pixels make 16 + 39 +
    // 16 + 26 + 16 = 113, which puts the button at y = 71.
    int height = margin + int(notice.lines.size()) * lineHeight(notice) + margin + buttonHeight + margin;
    int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    int y = std::max(0, (DisplayHeight(display, screen) - height) / 2);

    notice.box = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height),
                                     1, notice.ink, notice.paper);
    XSelectInput(display, notice.box, ExposureMask | KeyPressMask | StructureNotifyMask);
    notice.button = XCreateSimpleWindow(display, notice.box, (width - buttonWidth) / 2,
                                        height - margin - buttonHeight, buttonWidth, buttonHeight, 1, notice.ink,
                                        notice.buttonPaper);
    XSelectInput(display, notice.button,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask);

    XStoreName(display, notice.box, caption);
    setProperty(notice, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), 8, caption,
                int(std::strlen(caption)));
    XClassHint classHint = {const_cast<char*>("quarzel"), const_cast<char*>("Quarzel")};
    XSetClassHint(display, notice.box, &classHint);
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    setProperty(notice, "_NET_WM_WINDOW_TYPE", XA_ATOM, 32, &dialogType, 1);
    Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    // Written before the box is mapped, because a window manager reads this property at mapping; a
    // later change would have to be requested by a client message.
    setProperty(notice, "_NET_WM_STATE", XA_ATOM, 32, &above, 1);

    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | PSize | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal minimum and maximum sizes ask for a box that cannot be resized. The layout relies on
    // it, as nothing moves the text or the button afterwards.
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    XSetWMNormalHints(display, notice.box, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(display, notice.box, hints);
    XFree(hints);
    // With this protocol a window manager reports a close as a ClientMessage, which handleEvent
    // turns into a dismissal. Without it, closing the box could cut the X connection.
    notice.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, notice.box, &notice.deleteWindow, 1);

    notice.gc = XCreateGC(display, notice.box, 0, nullptr);
    XSetFont(display, notice.gc, notice.font->fid);
    // The button is mapped before its parent, so it shows as soon as the box does.
    XMapWindow(display, notice.button);
    XMapRaised(display, notice.box);
}

void drawText(Notice& notice) {
    XSetForeground(notice.display, notice.gc, notice.ink);
    // XDrawString takes the baseline, so the first line sits one ascent below the margin.
    int y = margin + notice.font->ascent;
    for (const std::string& line : notice.lines) {
        XDrawString(notice.display, notice.box, notice.gc, margin, y, line.c_str(), int(line.size()));
        y += lineHeight(notice);
    }
}

void drawButton(Notice& notice) {
    // A new background shows only when the window is repainted, which XClearWindow does before the
    // label is drawn.
    XSetWindowBackground(notice.display, notice.button, notice.buttonHot ? notice.buttonLit : notice.buttonPaper);
    XClearWindow(notice.display, notice.button);
    XSetForeground(notice.display, notice.gc, notice.ink);
    const char* label = "OK";
    int labelWidth = XTextWidth(notice.font, label, 2);
    int shift = notice.buttonHeld ? 1 : 0;
    // Centres the label by its baseline: with an ascent of 11 and a descent of 2 it lies at (26 +
    // 11 - 2) / 2 = 17. A held button shifts it one pixel right and down.
    XDrawString(notice.display, notice.button, notice.gc, (buttonWidth - labelWidth) / 2 + shift,
                (buttonHeight + notice.font->ascent - notice.font->descent) / 2 + shift, label, 2);
}

void handleEvent(Notice& notice, XEvent& event) {
    bool onButton = event.xany.window == notice.button;
    switch (event.type) {
    case Expose:
        // One uncovering can send several Expose events, and count tells how many are still to
        // follow, so drawing waits for the last.
        if (event.xexpose.count == 0) onButton ? drawButton(notice) : drawText(notice);
        break;
    case MapNotify:
        // Without a window manager nobody else gives the box the keyboard.
        if (!onButton) XSetInputFocus(notice.display, notice.box, RevertToParent, CurrentTime);
        break;
    case KeyPress: {
        KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape) notice.dismissed = true;
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        if (onButton) {
            notice.buttonHot = event.type == EnterNotify;
            drawButton(notice);
        }
        break;
    case ButtonPress:
        if (onButton && event.xbutton.button == Button1) {
            notice.buttonHeld = true;
            drawButton(notice);
        }
        break;
    case ButtonRelease:
        // The press grabs the pointer for the button, so the release arrives here even from
        // outside, with coordinates relative to the button: x = 95 lies beyond its width of 80.
        if (onButton && notice.buttonHeld && event.xbutton.button == Button1) {
            notice.buttonHeld = false;
            // A press that is dragged off the button and let go there does not count.
            if (event.xbutton.x >= 0 && event.xbutton.y >= 0 && event.xbutton.x < buttonWidth &&
                event.xbutton.y < buttonHeight)
                notice.dismissed = true;
            else
                drawButton(notice);
        }
        break;
    case ClientMessage:
        if (Atom(event.xclient.data.l[0]) == notice.deleteWindow) notice.dismissed = true;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == notice.box) {
            // The window is gone already; clearing the handle keeps ~Notice from destroying it
            // again.
            notice.box = 0;
            notice.dismissed = true;
        }
        break;
    }
}

}  // namespace

void setNoticeDialogs(bool enabled) { dialogsEnabled = enabled; }

void showNotice(const char* caption, const char* text) {
    if (!dialogsEnabled) return;
    Notice notice;
    notice.display = XOpenDisplay(nullptr);
    if (!notice.display) return;
    // The message is on standard error already; a box that cannot be drawn is no reason to fail.
    notice.font = XLoadQueryFont(notice.display, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    if (!notice.font) notice.font = XLoadQueryFont(notice.display, "fixed");
    if (!notice.font) return;
    // The handler is shared by the whole process, so the previous one is put back at the end.
    XErrorHandler previousHandler = XSetErrorHandler(ignoreErrors);

    int screen = DefaultScreen(notice.display);
    notice.ink = BlackPixel(notice.display, screen);
    notice.paper = namedColour(notice.display, "#e4e4e4", WhitePixel(notice.display, screen));
    notice.buttonPaper = namedColour(notice.display, "#cccccc", notice.paper);
    notice.buttonLit = namedColour(notice.display, "#f4f4f4", notice.paper);
    notice.lines = layoutLines(text);
    createWindows(notice, caption);

    int connection = ConnectionNumber(notice.display);
    while (!notice.dismissed && !pendingTerminationSignal()) {
        // XPending sends the buffered requests and takes in what the server sent. This loop must
        // empty Xlib's queue before the poll, which watches only the socket and would not wake for
        // events already read from it.
        while (!notice.dismissed && XPending(notice.display)) {
            XEvent event;
            XNextEvent(notice.display, &event);
            handleEvent(notice, event);
        }
        if (notice.dismissed) break;
        pollfd ready = {connection, POLLIN, 0};
        poll(&ready, 1, 100);  // wakes now and then to see whether a signal asks us to go
    }
    // Errors arrive later than the requests that caused them. Waiting for the server here brings
    // them in while ignoreErrors is still installed.
    XSync(notice.display, False);
    XSetErrorHandler(previousHandler);
}
