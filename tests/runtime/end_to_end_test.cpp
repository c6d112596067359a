// The programs themselves, as a user runs them: quarzel_standin (the runtime with stand-in parts)
// playing in a window, full screen on a private X server, and the real quarzel's error exits.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "tests/support/music_files.h"
#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/x11.h"
#include "tests/support/scratch.h"

namespace {

const std::string windowTitle = "quarzel [29]";
// In a sanitizer build: the demo leaves what it holds to the process end, and so do GLUT, Mesa and
// D-Bus, so a leak report would say nothing about this code.
const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProcess(command, "/").out;
}

// The window of the demo on the shared display, by its title; empty when it does not appear.
std::string waitForDemoWindow(ChildProcess& demo, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline && isRunning(demo)) {
        // Mapped: keys sent to a window that is not yet on the screen are lost.
        std::string found = xdotool({"search", "--onlyvisible", "--name", "^quarzel \\[29\\]$"});
        if (!found.empty()) return found.substr(0, found.find('\n'));
        pause(0.05);
    }
    return "";
}

class Demo : public ::testing::Test {
protected:
    // A short MP3 as the demo's music, so that the clock wraps every second.
    void giveMusic() { ASSERT_TRUE(makeToneMp3(dir.file("tidemoss.mp3"), {0.5, 0.5, 0.5, 0.5, 44100, 2})); }
    ScratchDir dir;
};

TEST_F(Demo, StandInPartsPlayInAWindowUntilEscape) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    giveMusic();
    ChildProcess demo;
    startProcess(demo, {builtProgram("quarzel_standin"), "-w", "--no-dialog"}, dir.path, {noLeakCheck});
    std::string window = waitForDemoWindow(demo, 120.0);
    if (window.empty()) {
        ProcessResult result = waitProcess(demo, 60.0);
        FAIL() << "no window titled " << windowTitle << "; exit code " << result.exitCode << ", signal "
               << result.signal << ", standard error: " << result.err;
    }
    // 'r' until the demo answers it: then it is in its frame loop and Escape reaches it too.
    bool answered = waitUntil(
        [&] {
            if (!isRunning(demo)) return true;
            xdotool({"key", "--window", window, "r"});
            return waitForText(demo, "\n", 1.0, true);
        },
        300.0);
    ASSERT_TRUE(answered && isRunning(demo)) << "the demo never answered 'r', or ended by itself";
    xdotool({"key", "--window", window, "Escape"});
    ProcessResult result = waitProcess(demo, 120.0);
    ASSERT_FALSE(result.timedOut) << "Escape did not end the demo";
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 'r' printed the demo time (under 10.0: the one-second music wraps), then the exit the rate.
    size_t firstLineEnd = result.out.find('\n') + 1;
    double time = printedNumber(result.out.substr(0, firstLineEnd), "", 6);
    EXPECT_GE(time, 0.0) << result.out;
    EXPECT_LT(time, 10.5) << result.out;
    EXPECT_GT(fpsOf(result.out.substr(firstLineEnd)), 0.0) << "no frame was drawn: " << result.out;
    EXPECT_EQ(result.err, "");
}

TEST_F(Demo, WithoutItsMusicTheDemoEndsWithASoundError) {
    ProcessResult result = runProcess({builtProgram("quarzel"), "-w", "--no-dialog"}, dir.path, {unsetEnv("DISPLAY"), noLeakCheck});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "BASS ERROR: Can't play the file: tidemoss.mp3: No such file or directory\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(Demo, UsageErrorsEndWithCode2AndHelpWith0) {
    ProcessResult wrong = runProcess({builtProgram("quarzel"), "--nonsense"}, dir.path, {unsetEnv("DISPLAY"), noLeakCheck});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("usage: quarzel"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "");
    ProcessResult help = runProcess({builtProgram("quarzel"), "--help"}, dir.path, {unsetEnv("DISPLAY"), noLeakCheck});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: quarzel"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
}

// ---- Full screen, on an X server of the test's own that offers 640 x 480 ----------------------

class FullScreenDemo : public Demo {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
        ASSERT_TRUE(server.offer640x480());
    }

    // Starts the demo with no argument at all, which plays full screen with notices on.
    void start() {
        startProcess(demo, {builtProgram("quarzel_standin")}, dir.path, {{"DISPLAY", server.name}, noLeakCheck});
    }

    std::string screen() const {
        int width = 0;
        int height = 0;
        server.screenSize(width, height);
        return std::to_string(width) + "x" + std::to_string(height);
    }

    PrivateXServer server;
    ChildProcess demo;
};

TEST_F(FullScreenDemo, PlaysAt640x480AndPutsTheDesktopBackOnEscapeOrClose) {
    giveMusic();
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "window closed");
        start();
        Window window = waitForWindow(server.connection, windowTitle, 120.0);
        ASSERT_NE(window, 0u) << "no window titled " << windowTitle;
        EXPECT_TRUE(waitUntil([&] { return screen() == "640x480"; }, 120.0)) << screen();
        if (escape)
            sendKey(server.connection, window, XK_Escape);
        else
            sendClose(server.connection, window);
        ProcessResult result = waitProcess(demo, 120.0);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_GE(fpsOf(result.out), 0.0) << result.out;
        EXPECT_EQ(screen(), "1024x768");
        // The window must be gone before the next round looks for one.
        EXPECT_TRUE(waitUntil([&] { return windowGone(server.connection, window); }, 120.0));
    }
}

TEST_F(FullScreenDemo, ASignalPutsTheDesktopBackAndEndsTheDemoByThatSignal) {
    giveMusic();
    for (int signal : {SIGINT, SIGTERM}) {
        start();
        Window window = waitForWindow(server.connection, windowTitle, 120.0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(waitUntil([&] { return screen() == "640x480"; }, 120.0)) << screen();
        signalProcess(demo, signal);
        ProcessResult result = waitProcess(demo, 120.0);
        EXPECT_FALSE(result.exited) << "exit code " << result.exitCode;
        EXPECT_EQ(result.signal, signal);
        EXPECT_EQ(screen(), "1024x768") << "after signal " << signal;
        // The window must be gone before the next round looks for one.
        EXPECT_TRUE(waitUntil([&] { return windowGone(server.connection, window); }, 120.0));
    }
}

TEST_F(FullScreenDemo, ASoundErrorShowsItsNoticeThenPutsTheDesktopBack) {
    start();  // no music in the folder
    Window notice = waitForWindow(server.connection, "BASS ERROR", 120.0);
    ASSERT_NE(notice, 0u) << "no notice";
    EXPECT_EQ(screen(), "640x480") << "the mode was switched before the music was set up";
    pause(0.2);
    EXPECT_TRUE(isRunning(demo)) << "the demo did not wait for the notice";
    sendKey(server.connection, notice, XK_Return);
    ProcessResult result = waitProcess(demo, 120.0);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "BASS ERROR: Can't play the file: tidemoss.mp3: No such file or directory\n");
    EXPECT_EQ(screen(), "1024x768");
}

}  // namespace
