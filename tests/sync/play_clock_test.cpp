// The demo clock in play, from the frame log of quarzel_clock_probe (a line per presented frame:
// timer ms, demo time in tenths, the heard position in ms or -1, the drawing size): against a real
// sound server that starts fresh, wakes from suspend, loops a short track, stalls or dies, and
// under SDL's dummy driver. Every wait is for what the log or the demo shows, with a deadline far
// beyond what it takes.
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

#include "tests/support/music_files.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/sound_server.h"
#include "tests/support/x11.h"

namespace {

struct Frame {
    double timerMs;  // as the frame was presented
    double demoMs;
    double heardMs;  // -1: nothing heard, the clock is the timer's
    double readMs;   // the timer as the frame read the clock
};

std::vector<Frame> readFrameLog(const std::string& path) {
    std::vector<Frame> frames;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        Frame frame;
        double tenths = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %*s %lf", &frame.timerMs, &tenths, &frame.heardMs, &frame.readMs) != 4)
            continue;
        frame.demoMs = tenths * 100.0;
        frames.push_back(frame);
    }
    return frames;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until `done` holds for the log so far, the demo ends or the deadline passes.
bool waitForLog(const std::string& path, ChildProcess& demo, double seconds,
                const std::function<bool(const std::vector<Frame>&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done(readFrameLog(path))) return true;
        if (!isRunning(demo)) return done(readFrameLog(path));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool reached(const std::vector<Frame>& frames, double demoMs) {
    return !frames.empty() && frames.back().demoMs >= demoMs;
}

// Backward steps of the demo clock, as (index of the frame after the step).
std::vector<size_t> backwardSteps(const std::vector<Frame>& frames) {
    std::vector<size_t> steps;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].demoMs < frames[i - 1].demoMs) steps.push_back(i);
    return steps;
}

// From the first frame heard on, the largest distance of the demo clock from the heard position.
double largestGapToHeard(const std::vector<Frame>& frames, size_t* where) {
    double largest = 0;
    bool heard = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        heard = heard || frames[i].heardMs > 0;
        if (!heard || frames[i].heardMs < 0) continue;
        double gap = std::fabs(frames[i].demoMs - frames[i].heardMs);
        if (gap > largest) {
            largest = gap;
            *where = i;
        }
    }
    return largest;
}

// The frames before and after one, for a failure's message: how the gap came about.
std::string framesAround(const std::vector<Frame>& frames, size_t at) {
    std::string text = "\ntimer ms, clock ms, heard ms:";
    size_t from = at > 30 ? at - 30 : 0;
    for (size_t i = from; i < frames.size() && i < at + 10; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "\n%s%.1f %.1f %.1f", i == at ? "> " : "  ", frames[i].timerMs,
                      frames[i].demoMs, frames[i].heardMs);
        text += line;
    }
    return text;
}

const std::string windowTitle = "quarzel [29]";

class PlayClock : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.start()) GTEST_SKIP() << "no Xvfb for the demo's window";
        for (const char* name : {"3d", "tidemoss.mp3"}) {
            std::string error;
            ASSERT_TRUE(linkBuiltFile(dir, name, error)) << error;
        }
    }
    bool startServer(bool suspendOnIdle = false) {
        if (!onPath("pulseaudio") || !onPath("pactl")) return false;
        return server.start(suspendOnIdle);
    }
    void startDemo(std::vector<EnvChange> env) {
        env.push_back({"DISPLAY", display.name});
        env.push_back({"QUARZEL_CLOCK_LOG", log()});
        env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
        startProcess(demo, {builtProgram("quarzel_clock_probe"), "-w", "--no-dialog"}, dir.path, env);
    }
    std::string log() const { return dir.file("clock.log"); }
    std::vector<Frame> frames() const { return readFrameLog(log()); }
    ProcessResult stop() {
        signalProcess(demo, SIGTERM);
        return waitProcess(demo, 10.0);
    }

    PrivateXServer display;
    SoundServer server;
    ScratchDir dir;
    ChildProcess demo;
};

class FreshServer : public PlayClock, public ::testing::WithParamInterface<bool> {};

// The opening once repeated itself twice: the clock counted the timer until the server, whose first
// latency report can be most of a second, said what was heard.
TEST_P(FreshServer, TheClockStartsAtTheFirstFrameHeardAndNeverStepsBack) {
    if (!startServer(GetParam())) GTEST_SKIP() << "no PulseAudio here";
    if (GetParam()) std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the sink falls asleep
    startDemo(server.clientEnv());
    ASSERT_TRUE(waitForLog(log(), demo, 60.0, [](auto& f) { return reached(f, 8000); }))
        << readFile(demo.errPath);
    ProcessResult ended = stop();
    std::vector<Frame> log = frames();
    EXPECT_EQ(backwardSteps(log).size(), 0u);
    size_t where = 0;
    double gap = largestGapToHeard(log, &where);
    EXPECT_LE(gap, 15.0) << "at frame " << where << ": clock " << log[where].demoMs << " ms, heard "
                         << log[where].heardMs << " ms" << ended.err << framesAround(log, where);
    EXPECT_GE(log.back().heardMs, 0.0) << "the clock ended on the timer, not on what was heard";
}

INSTANTIATE_TEST_SUITE_P(Play, FreshServer, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SinkWakesFromSuspend" : "IdleSink"; });

TEST_F(PlayClock, AShortTrackLoopsAndTheClockFallsBackOnlyAtTheLoops) {
    if (!startServer()) GTEST_SKIP() << "no PulseAudio here";
    std::string track = dir.file("tidemoss.mp3");
    std::remove(track.c_str());  // the link to the build's track
    ASSERT_TRUE(makeToneMp3(track, {1.0, 4.0, 0.5, 0.5, 44100, 2}));
    startDemo(server.clientEnv());
    ASSERT_TRUE(waitForLog(log(), demo, 60.0, [](auto& f) { return backwardSteps(f).size() >= 2 && reached(f, 1000); }))
        << readFile(demo.errPath);
    stop();
    std::vector<Frame> log = frames();
    std::vector<size_t> steps = backwardSteps(log);
    EXPECT_EQ(steps.size(), 2u) << "two loops in the run";
    for (size_t step : steps) {
        EXPECT_GT(log[step - 1].demoMs, 4900.0) << "fell back before the end of the track";
        EXPECT_LT(log[step].demoMs, 100.0) << "did not fall back to the start";
    }
    size_t where = 0;
    EXPECT_LE(largestGapToHeard(log, &where), 15.0) << "at frame " << where;
}

// The output stalls (the server stopped) and goes on: the clock holds, then takes up without a jump.
TEST_F(PlayClock, AStalledOutputHoldsTheClockAndResumesWithoutAJump) {
    if (!startServer()) GTEST_SKIP() << "no PulseAudio here";
    startDemo(server.clientEnv());
    ASSERT_TRUE(waitForLog(log(), demo, 60.0, [](auto& f) { return reached(f, 2000); }));
    signalProcess(server.process, SIGSTOP);
    // Held: the same demo time over half a second of frames, however many frames that is (a
    // machine to spare draws part 1 at several hundred a second).
    auto held = [](const std::vector<Frame>& f) {
        for (size_t i = f.size(); i-- > 0;)
            if (f.back().timerMs - f[i].timerMs >= 500) return f[i].demoMs == f.back().demoMs;
        return false;
    };
    ASSERT_TRUE(waitForLog(log(), demo, 30.0, held)) << "the clock ran on with the output stopped";
    double heldMs = frames().back().demoMs;
    signalProcess(server.process, SIGCONT);
    ASSERT_TRUE(waitForLog(log(), demo, 30.0, [&](auto& f) { return reached(f, heldMs + 1000); }));
    stop();
    std::vector<Frame> log = frames();
    EXPECT_EQ(backwardSteps(log).size(), 0u);
    for (size_t i = 1; i < log.size(); ++i) {
        if (log[i - 1].demoMs < heldMs) continue;
        // A frame may gain a tenth on the timer while the clock closes a gap. Measured between the
        // moments the frames read the clock, not presented them: on a starved machine one frame's
        // drawing can take tens of milliseconds longer than the next one's, which moved the
        // presented times apart by that much and read as a jump. The stall it resumes from lasted
        // over half a second.
        double passed = log[i].readMs - log[i - 1].readMs;
        double step = log[i].demoMs - log[i - 1].demoMs;
        if (step <= passed * 1.1 + 25.0) continue;
        // A leap of the clock is right where the sound leapt first: a timer-driven sink woken from
        // the stall plays out what it holds at once to catch up with the time it lost, and the
        // heard position runs ahead; the clock then takes up the sound's position, never beyond it.
        bool catchesUp = log[i].heardMs >= 0 && log[i].demoMs <= log[i].heardMs + 1.0;
        EXPECT_TRUE(catchesUp) << "a jump of " << step << " ms in " << passed << " ms at frame " << i
                               << framesAround(log, i);
    }
}

struct Ending {
    const char* name;
    int signal;  // 0: through the window
    std::function<void(Display*, Window)> act;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class StoppedServer : public PlayClock, public ::testing::WithParamInterface<Ending> {};

// SDL's close waits for a stopped server for ever; the demo must not. Its own wait for the device
// is bounded at half a second, so on a machine to spare the demo ends well within a second (the
// time is recorded as the test's "seconds"); the deadline here only tells an end from a hang, as a
// starved machine may take longer to draw the frame that reads the key.
TEST_P(StoppedServer, EndsTheDemoRatherThanHanging) {
    if (!startServer()) GTEST_SKIP() << "no PulseAudio here";
    startDemo(server.clientEnv());
    Window window = waitForWindow(display.connection, windowTitle, 30.0);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog(log(), demo, 60.0, [](auto& f) { return reached(f, 1000); }));
    signalProcess(server.process, SIGSTOP);
    size_t framesAtStop = frames().size();
    ASSERT_TRUE(waitForLog(log(), demo, 30.0, [&](auto& f) { return f.size() > framesAtStop + 30; }))
        << "the demo stopped drawing with the server";
    auto asked = std::chrono::steady_clock::now();
    if (GetParam().signal)
        signalProcess(demo, GetParam().signal);
    else
        GetParam().act(display.connection, window);
    ProcessResult result = waitProcess(demo, 60.0);
    double tookS = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_FALSE(result.timedOut) << "the demo hangs with the sound server stopped";
    RecordProperty("seconds", std::to_string(tookS));
    std::printf("ended %.3f s after it was asked\n", tookS);
    if (GetParam().signal) {
        EXPECT_EQ(result.signal, GetParam().signal) << result.err;
    } else {
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Play, StoppedServer,
    ::testing::Values(Ending{"Escape", 0, [](Display* d, Window w) { sendKey(d, w, XK_Escape); }},
                      Ending{"MouseButton", 0, [](Display* d, Window w) { sendClick(d, w, 100, 100); }},
                      Ending{"WindowClosed", 0, [](Display* d, Window w) { sendClose(d, w); }},
                      Ending{"Sigint", SIGINT, nullptr}, Ending{"Sigterm", SIGTERM, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayClock, AServerThatDiesIsNamedAndTheDemoPlaysOnOnTheTimer) {
    if (!startServer()) GTEST_SKIP() << "no PulseAudio here";
    startDemo(server.clientEnv());
    ASSERT_TRUE(waitForLog(log(), demo, 60.0, [](auto& f) { return reached(f, 1000); }));
    signalProcess(server.process, SIGKILL);
    waitProcess(server.process, 10.0);
    auto told = [&] { return readFile(demo.errPath).find("the sound output stopped") != std::string::npos; };
    ASSERT_TRUE(waitForLog(log(), demo, 30.0, [&](auto&) { return told(); })) << readFile(demo.errPath);
    double atNotice = frames().back().demoMs;
    ASSERT_TRUE(waitForLog(log(), demo, 30.0, [&](auto& f) { return reached(f, atNotice + 1000); }))
        << "the demo stopped with the server";
    ProcessResult ended = stop();
    EXPECT_NE(ended.err.find("quarzel: the sound output stopped (Connection terminated)"), std::string::npos)
        << ended.err;
    EXPECT_EQ(frames().back().heardMs, -1.0);
    EXPECT_EQ(backwardSteps(frames()).size(), 0u);
}

// The dummy driver paces its requests by a sleep and drifts against the timer; nothing is heard,
// so the clock is the timer's: against the timer as each frame read it, it keeps one offset.
TEST_F(PlayClock, UnderTheDummyDriverTheClockIsTheTimer) {
    startDemo({{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(waitForLog(log(), demo, 180.0, [](auto& f) { return reached(f, 60000); }))
        << readFile(demo.errPath);
    stop();
    std::vector<Frame> log = frames();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(backwardSteps(log).size(), 0u);
    double first = log.front().readMs - log.front().demoMs;
    for (const Frame& frame : log) {
        EXPECT_EQ(frame.heardMs, -1.0);
        EXPECT_NEAR(frame.readMs - frame.demoMs, first, 5.0) << "drifted from the timer at " << frame.demoMs << " ms";
        if (std::fabs(frame.readMs - frame.demoMs - first) > 5.0) break;
    }
}

}  // namespace
