// quarzel --edit as a content maker uses it, in a window of a private X server, driven by keys sent
// to the window: the pause holds the clock, the seeks land where they say, a paused '.' moves one
// frame, and a library or track rewritten on disk is taken without a restart, a broken one
// reported while the last good one plays on. Every wait is for a line the program prints.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/demo_library.h"
#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/x11.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"

// After gtest: Xlib's macros would break its headers.
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t countOf(const std::string& text, const std::string& phrase) {
    size_t count = 0;
    for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) ++count;
    return count;
}

// The demo under edit, and the waits for what it says. Generous deadlines: a run-up takes a few
// seconds on a busy machine, more under the sanitizers.
struct EditedDemo {
    PrivateXServer server;
    ScratchDir dir;
    ChildProcess demo;
    Window window = 0;

    // With `leakCheck` a sanitizer build reports what the demo leaks, and its exit code says so.
    bool start(const std::vector<std::string>& arguments, bool leakCheck = false) {
        std::vector<std::string> argv = {builtProgram("quarzel"), "-w", "--no-dialog", "--edit"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<EnvChange> env = {{"DISPLAY", server.name}, {"SDL_AUDIODRIVER", "dummy"}};
        if (!leakCheck) env.push_back(noLeakCheck);
        startProcess(demo, argv, dir.path, env);
        window = waitForWindow(server.connection, "quarzel [29]", 60.0);
        return window != 0;
    }
    std::string err() { return textOf(demo.errPath); }
    std::string out() { return textOf(demo.outPath); }

    bool waitUntil(const std::function<bool()>& done, double seconds = 90.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline && isRunning(demo)) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // Waits for `phrase` to appear on standard error once more than it had before `action`.
    bool keyAndWait(KeySym key, const std::string& phrase) {
        size_t before = countOf(err(), phrase);
        sendKey(server.connection, window, key);
        return waitUntil([&] { return countOf(err(), phrase) > before; });
    }
    bool waitForLine(const std::string& phrase, size_t count = 1) {
        return waitUntil([&] { return countOf(err(), phrase) >= count; });
    }
    // 'r', and the demo time it prints (tenths of a second).
    double time() {
        size_t before = countOf(out(), "\n");
        sendKey(server.connection, window, XK_r);
        if (!waitUntil([&] { return countOf(out(), "\n") > before; })) return -1;
        std::string text = out();
        size_t end = text.rfind('\n');
        size_t begin = text.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        return printedNumber(text.substr(begin, end - begin + 1), "", 6);
    }
};

TEST(Edit, KeysPauseSeekAndStepTheDemo) {
    EditedDemo edit;
    if (!edit.server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    for (const char* name : {"3d", "tidemoss.mp3"}) {
        std::string error;
        ASSERT_TRUE(linkBuiltFile(edit.dir, name, error)) << error;
    }
    ASSERT_TRUE(edit.start({"--from", "100"})) << edit.err();
    ASSERT_TRUE(edit.waitForLine("at 100.00 s, playing")) << edit.err();

    // Paused, the clock holds: two prints a second apart agree.
    ASSERT_TRUE(edit.keyAndWait(XK_space, ", paused")) << edit.err();
    double held = edit.time();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(edit.time(), held);
    EXPECT_GE(held, 1000.0);

    // '.' is one frame of 1/60 s (to the whole millisecond of the clock), the first from the held
    // music and the next on the paused clock; Left is five seconds back, paused still.
    double stepped = held;
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(edit.keyAndWait(XK_period, "stepped to")) << edit.err();
        double time = edit.time();
        EXPECT_NEAR(time - stepped, 10.0 / 60.0, 0.07) << "step " << step;
        stepped = time;
    }
    ASSERT_TRUE(edit.keyAndWait(XK_Left, ", paused")) << edit.err();
    EXPECT_NEAR(edit.time(), stepped - 50.0, 2.0);

    // The part keys, from the start: the time printed after each lies in the part it goes to.
    struct PartKey {
        KeySym key;
        double after, upTo;  // (after, upTo]: the part's span in tenths
    };
    const PartKey keys[] = {
        {XK_Home, -1.0, 0.0},   {XK_Next, 210.0, 335.0}, {XK_Next, 335.0, 395.0},
        {XK_Next, 395.0, 534.0}, {XK_Prior, 335.0, 395.0}, {XK_Right, 385.0, 445.0},
    };
    for (const PartKey& key : keys) {
        ASSERT_TRUE(edit.keyAndWait(key.key, ", paused")) << edit.err();
        double time = edit.time();
        EXPECT_GT(time, key.after) << XKeysymToString(key.key);
        EXPECT_LE(time, key.upTo) << XKeysymToString(key.key);
    }

    // Resumed, the clock runs again; Escape ends as in play.
    ASSERT_TRUE(edit.keyAndWait(XK_space, "playing on from")) << edit.err();
    double before = edit.time();
    ASSERT_TRUE(edit.waitUntil([&] { return edit.time() > before; })) << edit.err();
    sendKey(edit.server.connection, edit.window, XK_Escape);
    ProcessResult result = waitProcess(edit.demo, 60.0);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    EXPECT_NE(result.out.find("fps: "), std::string::npos) << result.out;
}

TEST(Edit, LoopSeeksBackToItsStart) {
    EditedDemo edit;
    if (!edit.server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    for (const char* name : {"3d", "tidemoss.mp3"}) {
        std::string error;
        ASSERT_TRUE(linkBuiltFile(edit.dir, name, error)) << error;
    }
    ASSERT_TRUE(edit.start({"--loop", "30:30.5"})) << edit.err();
    ASSERT_TRUE(edit.waitForLine("at 30.00 s, playing", 3)) << edit.err();
    EXPECT_EQ(countOf(edit.err(), "quarzel: at "), countOf(edit.err(), "at 30.00 s, playing")) << edit.err();
    double time = edit.time();
    // Heard time: the clock starts an output latency behind the run-up's 30 s, as after --from.
    EXPECT_GE(time, 299.0);
    EXPECT_LT(time, 305.0 + 2.0);
}

// The stand-in library with part 2's overlay ("xxx.pcx") in one colour of the palette.
std::vector<uint8_t> libraryWithPart2Colour(uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<LibraryEntry> entries = demoLibraryEntries();
    for (LibraryEntry& entry : entries) {
        if (entry.name != "xxx.pcx") continue;
        std::vector<uint8_t> indices(512 * 256, 1);
        std::vector<uint8_t> palette(768, 0);
        palette[3] = red, palette[4] = green, palette[5] = blue;
        entry.data = encodePcxIndexed(512, 256, indices.data(), palette.data());
    }
    return libraryBytes(entries);
}

// The window's picture below the readout's corner, where part 2's overlay lies.
std::vector<uint32_t> pictureBelowReadout(Display* display, Window window) {
    std::vector<uint32_t> pixels;
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    // A window without a manager may stand a border width off the screen's edge.
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top + 120, 640, 300, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

// The descriptors a process holds open.
size_t openDescriptors(pid_t pid) {
    size_t count = 0;
    if (DIR* folder = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') ++count;
        closedir(folder);
    }
    return count;
}

void replaceFile(const ScratchDir& dir, const std::string& name, const std::vector<uint8_t>& bytes, bool inPlace) {
    if (inPlace) {
        dir.write(name, bytes);
    } else {
        dir.write(name + ".new", bytes);
        ASSERT_EQ(std::rename(dir.file(name + ".new").c_str(), dir.file(name).c_str()), 0);
    }
}

TEST(Edit, ReloadsWhatChangesOnDiskAndSurvivesWhatDoesNotLoad) {
    EditedDemo edit;
    if (!edit.server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    std::vector<uint8_t> music = readFileBytes(std::string(QUARZEL_BUILD_DIR) + "/tidemoss.mp3");
    ASSERT_FALSE(music.empty());
    edit.dir.write("tidemoss.mp3", music);
    std::vector<uint8_t> first = libraryWithPart2Colour(90, 160, 150);
    edit.dir.write("3d", first);
    // Each refused change unwinds a load step or the music's opening: nothing of it may leak.
    ASSERT_TRUE(edit.start({"--from", "25"}, true)) << edit.err();
    ASSERT_TRUE(edit.waitForLine("at 25.00 s, playing")) << edit.err();
    ASSERT_TRUE(edit.keyAndWait(XK_space, ", paused")) << edit.err();
    size_t descriptors = openDescriptors(edit.demo.pid);
    double paused = edit.time();
    std::vector<uint32_t> before = pictureBelowReadout(edit.server.connection, edit.window);

    // Renamed over: the paused frame shows the new picture, at the same time.
    replaceFile(edit.dir, "3d", libraryWithPart2Colour(255, 255, 255), false);
    ASSERT_TRUE(edit.waitForLine("reloaded 3d")) << edit.err();
    ASSERT_TRUE(edit.waitForLine(", paused", 2)) << edit.err();
    EXPECT_EQ(edit.time(), paused);
    EXPECT_NE(pictureBelowReadout(edit.server.connection, edit.window), before);

    // Playing, then broken in place (cut short) and a track that plays in neither decoder: each is
    // reported by the demo's own message, and the demo plays on.
    ASSERT_TRUE(edit.keyAndWait(XK_space, "playing on from")) << edit.err();
    replaceFile(edit.dir, "3d", std::vector<uint8_t>(first.begin(), first.begin() + first.size() / 2), true);
    ASSERT_TRUE(edit.waitForLine("quarzel: 3d does not load")) << edit.err();
    EXPECT_NE(edit.err().find("TORVEL LIBRARY ERROR: File not found"), std::string::npos) << edit.err();
    replaceFile(edit.dir, "tidemoss.mp3", std::vector<uint8_t>(4096, 0x55), false);
    ASSERT_TRUE(edit.waitForLine("quarzel: tidemoss.mp3 does not load")) << edit.err();
    EXPECT_NE(edit.err().find("BASS ERROR: Can't play the file"), std::string::npos) << edit.err();
    double playing = edit.time();
    ASSERT_TRUE(edit.waitUntil([&] { return edit.time() > playing; })) << edit.err();

    // Good ones again: taken, paused as it was, and the first picture is back at the paused time.
    ASSERT_TRUE(edit.keyAndWait(XK_space, ", paused")) << edit.err();
    double heldAgain = edit.time();
    size_t seeks = countOf(edit.err(), ", paused");
    replaceFile(edit.dir, "tidemoss.mp3", music, false);
    replaceFile(edit.dir, "3d", first, true);
    ASSERT_TRUE(edit.waitForLine("reloaded 3d", 2)) << edit.err();
    ASSERT_TRUE(edit.waitForLine("reloaded tidemoss.mp3")) << edit.err();
    ASSERT_TRUE(edit.waitForLine(", paused", seeks + 1)) << edit.err();
    EXPECT_EQ(edit.time(), heldAgain);
    EXPECT_TRUE(isRunning(edit.demo));
    // A load step cut short leaves the library's file open, and each change makes a copy: neither
    // may stay behind (the C library keeps every open stream reachable, out of a leak check's sight).
    EXPECT_EQ(openDescriptors(edit.demo.pid), descriptors);

    sendKey(edit.server.connection, edit.window, XK_Escape);
    ProcessResult result = waitProcess(edit.demo, 60.0);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
}

}  // namespace
