// The 4:3 picture at every size: the area it takes in a window, and the real demo, full screen on
// screens that have no 640 x 480 mode and in a window the user resizes, seen in screenshots: black
// bars, and inside them the picture, 4:3 and centred.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/window_view.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/x11.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Fit {
    int windowWidth, windowHeight;
    int x, y, width, height;
};

TEST(PictureArea, IsTheLargestCentredFourByThreeThatFits) {
    const Fit fits[] = {
        {640, 480, 0, 0, 640, 480},      // the demo's own size
        {1920, 1080, 240, 0, 1440, 1080},  // pillarbox
        {1280, 1024, 0, 32, 1280, 960},  // letterbox
        {1000, 500, 166, 0, 667, 500},   // 666.67 wide, to the nearest pixel
        {500, 1000, 0, 312, 500, 375},
        {641, 480, 0, 0, 640, 480},      // an odd pixel left over goes to the right
        {1, 1, 0, 0, 1, 1},              // never empty
        {0, 0, 0, 0, 1, 1},
    };
    for (const Fit& fit : fits) {
        PictureArea area = pictureArea(fit.windowWidth, fit.windowHeight);
        SCOPED_TRACE(std::to_string(fit.windowWidth) + "x" + std::to_string(fit.windowHeight));
        EXPECT_EQ(area.x, fit.x);
        EXPECT_EQ(area.y, fit.y);
        EXPECT_EQ(area.width, fit.width);
        EXPECT_EQ(area.height, fit.height);
    }
}

const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A screenshot of a rectangle of the screen, 0xRRGGBB per pixel, top row first.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Shot screenshot(Display* display, int left, int top, int width, int height) {
    Shot shot;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) shot.pixels.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return shot;
}

// Every pixel outside the picture (x, top, width, height in top-down rows) black, and the picture
// coloured out to each of its four edges: at least half of each edge row and column is not black
// (part 1's fog fills it; a wire or a dark face may cross an edge here and there).
void expectPicture(const Shot& shot, int x, int top, int width, int height) {
    ASSERT_FALSE(shot.pixels.empty()) << "no screenshot";
    int lit = 0;
    for (int row = 0; row < shot.height; ++row)
        for (int column = 0; column < shot.width; ++column) {
            bool inside = column >= x && column < x + width && row >= top && row < top + height;
            if (!inside && shot.at(column, row) != 0) ++lit;
        }
    EXPECT_EQ(lit, 0) << "pixels of the bars that are not black";
    // Only what lies on the screen can be seen.
    int right = std::min(x + width, shot.width) - 1;
    int bottom = std::min(top + height, shot.height) - 1;
    x = std::max(x, 0);
    top = std::max(top, 0);
    width = right - x + 1;
    height = bottom - top + 1;
    auto litShare = [&](int x0, int y0, int dx, int dy, int count) {
        int n = 0;
        for (int k = 0; k < count; ++k) n += shot.at(x0 + k * dx, y0 + k * dy) != 0;
        return double(n) / count;
    };
    EXPECT_GT(litShare(x, top, 1, 0, width), 0.5) << "top edge";
    EXPECT_GT(litShare(x, bottom, 1, 0, width), 0.5) << "bottom edge";
    EXPECT_GT(litShare(x, top, 0, 1, height), 0.5) << "left edge";
    EXPECT_GT(litShare(right, top, 0, 1, height), 0.5) << "right edge";
}

// Waits (up to 5 minutes: a sanitizer build on a busy machine is slow to its first frames) until the
// middle row of the picture is mostly coloured, and with besideDark the pixels just beside it, where
// on the screen, are black: after a resize, the picture is drawn where it now belongs, not where
// the earlier window size put it. Then a few frames more.
void waitForPicture(Display* display, int screenWidth, int screenHeight, int x, int top, int width, int height,
                    bool besideDark = false) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    Shot shot;
    do {
        pause(0.5);
        shot = screenshot(display, 0, 0, screenWidth, screenHeight);
        if (shot.pixels.empty()) continue;
        int row = std::min(top + height / 2, screenHeight - 1), lit = 0, seen = 0;
        for (int column = std::max(x, 0); column < std::min(x + width, screenWidth); ++column, ++seen)
            lit += shot.at(column, row) != 0;
        bool dark = true;
        for (int column : {x - 1, x + width})
            if (besideDark && column >= 0 && column < screenWidth) dark = dark && shot.at(column, row) == 0;
        if (seen > 0 && lit * 2 > seen && dark) break;
    } while (std::chrono::steady_clock::now() < deadline);
    pause(0.5);  // so that any bar drawn wrongly would show
}

class DemoPicture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"3d", "tidemoss.mp3"}) {
            std::string error;
            ASSERT_TRUE(linkBuiltFile(dir, name, error)) << error;
        }
    }

    // Part 1 at 5 s: its fog fills the whole picture with colour, so the bars are the only black.
    void start(const std::string& screen, std::vector<std::string> arguments) {
        stop();
        server = std::make_unique<PrivateXServer>();
        if (!server->start(screen.c_str())) GTEST_SKIP() << "no Xvfb to run a private X server";
        arguments.insert(arguments.begin(), {builtProgram("quarzel"), "--no-dialog", "--from", "5"});
        startProcess(*demo, arguments, dir.path, {{"DISPLAY", server->name}, {"SDL_AUDIODRIVER", "dummy"}, noLeakCheck});
        window = waitForWindow(server->connection, "quarzel [29]", 120.0);
        ASSERT_NE(window, 0u) << "no window";
    }

    void TearDown() override { stop(); }

    // Where the window's first pixel is on the screen.
    void windowOrigin(int& left, int& top) {
        Window child;
        XTranslateCoordinates(server->connection, window, DefaultRootWindow(server->connection), 0, 0, &left, &top,
                              &child);
    }

    void stop() {
        if (demo && isRunning(*demo)) {
            signalProcess(*demo, SIGTERM);
            waitProcess(*demo, 120.0);
        }
        demo = std::make_unique<ChildProcess>();
    }

    ScratchDir dir;
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<ChildProcess> demo = std::make_unique<ChildProcess>();
    Window window = 0;
};

struct Screen {  // an X screen without a 640 x 480 mode
    const char* mode;
    int width, height;
    Fit picture;
};

TEST_F(DemoPicture, FullScreenWithoutA640x480ModeShowsTheFrameCentredBetweenBlackBars) {
    const Screen screens[] = {
        {"1920x1080x24", 1920, 1080, {1920, 1080, 240, 0, 1440, 1080}},
        {"1280x1024x24", 1280, 1024, {1280, 1024, 0, 32, 1280, 960}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.mode);
        start(screen.mode, {"--fullscreen"});
        if (HasFatalFailure() || IsSkipped()) return;
        // The rows count from the top here, from the bottom in GL; and the window may sit a border's
        // width off the screen's corner (there is no window manager to take its border away).
        const Fit& picture = screen.picture;
        int y = screen.height - picture.y - picture.height;
        waitForPicture(server->connection, screen.width, screen.height, picture.x, y, picture.width, picture.height);
        int left = 0, top = 0;
        windowOrigin(left, top);
        expectPicture(screenshot(server->connection, 0, 0, screen.width, screen.height), left + picture.x, top + y,
                      picture.width, picture.height);
    }
}

TEST_F(DemoPicture, AResizedWindowKeepsTheFrameCentredBetweenBlackBars) {
    // Drawn at the picture's size, and drawn small and scaled up to it.
    for (const char* renderSize : {"", "320x240"}) {
        SCOPED_TRACE(renderSize);
        std::vector<std::string> arguments = {"-w"};
        if (*renderSize) arguments.insert(arguments.end(), {"--render-size", renderSize});
        start("1024x768x24", arguments);
        if (HasFatalFailure() || IsSkipped()) return;
        XResizeWindow(server->connection, window, 1000, 500);
        XSync(server->connection, False);
        int left = 0, top = 0;
        windowOrigin(left, top);
        waitForPicture(server->connection, 1024, 768, left + 166, top, 667, 500, true);
        // 667 x 500 (4:3 to the nearest pixel) with bars of 166 and 167 on either side; the whole
        // screen, with the window where freeglut put it, and the rest of the screen black too.
        expectPicture(screenshot(server->connection, 0, 0, 1024, 768), left + 166, top, 667, 500);
    }
}

}  // namespace
