// quarzel --from, as a user runs it with the real demo: the window shows part 10 a few seconds after
// the start, the demo time that 'r' prints goes on from 140 s, and what the sound device is handed
// (SDL's disk driver writes it to a file) is the track itself from exactly 140 s.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/output.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/x11.h"
#include "tools/levels/levels.h"

// After gtest: Xlib's macros would break its headers.
#include <X11/keysym.h>

namespace {

using tidemoss::DecodedAudio;
using tidemoss::decodeMp3;

const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(PlayFrom, ShowsTheDemoAndPlaysTheMusicFromThatTime) {
    // An X server of its own: on a shared display another test may send its keys to this window.
    PrivateXServer server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb to run a private X server";
    ScratchDir dir;
    for (const char* name : {"3d", "tidemoss.mp3"}) {
        std::string error;
        ASSERT_TRUE(linkBuiltFile(dir, name, error)) << error;
    }
    ChildProcess demo;
    auto started = std::chrono::steady_clock::now();
    startProcess(demo, {builtProgram("quarzel"), "-w", "--no-dialog", "--from", "140"}, dir.path,
                 {{"DISPLAY", server.name}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir.file("heard.raw")},
                  noLeakCheck});
    // The run-up says when it is over; then a second and a half of play.
    auto deadline = started + std::chrono::seconds(600);
    auto said = [&] {
        std::ifstream err(demo.errPath);
        return std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>()).find("playing from") !=
               std::string::npos;
    };
    while (std::chrono::steady_clock::now() < deadline && isRunning(demo) && !said())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // And a second of music handed to the device (on a busy machine the device may start late).
    auto musicPlayed = [&] {
        std::vector<int16_t> samples = readSamples(dir.file("heard.raw"));
        size_t first = 0;
        while (first < samples.size() && samples[first] == 0) ++first;
        return samples.size() >= first + 2 * 44100 + 2 * 4410;
    };
    while (std::chrono::steady_clock::now() < deadline && isRunning(demo) && !musicPlayed())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Window window = waitForWindow(server.connection, "quarzel [29]", 120.0);
    ASSERT_NE(window, 0u) << "no window";
    sendKey(server.connection, window, XK_r);
    ASSERT_TRUE(waitForText(demo, "\n", 120.0, true)) << "the demo did not answer 'r'";
    double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    signalProcess(demo, SIGTERM);
    ProcessResult result = waitProcess(demo, 120.0);

    // 140 s and a little: the time since the music started from there, at most.
    double time = printedNumber(result.out.substr(0, result.out.find('\n') + 1), "", 6);
    EXPECT_GE(time, 1400.0) << result.out << result.err;
    EXPECT_LE(time, 1400.0 + 10.0 * since) << result.out;
    EXPECT_NE(result.err.find("quarzel: playing from 140.00 s"), std::string::npos) << result.err;

    DecodedAudio track;
    ASSERT_EQ(decodeMp3(dir.file("tidemoss.mp3"), track), "");
    std::vector<int16_t> heard = readSamples(dir.file("heard.raw"));
    // The device plays silence while it waits for the run-up; then the track from 140 s on, sample
    // for sample, for a second at least.
    const size_t from = size_t(140) * 44100;
    const size_t second = 2 * 44100;
    // Silent frames at the head of both: the track's own (if any) are part of what was played.
    auto silentFrames = [](const int16_t* samples, size_t frames) {
        size_t n = 0;
        while (n < frames && samples[2 * n] == 0 && samples[2 * n + 1] == 0) ++n;
        return n;
    };
    size_t trackSilence = silentFrames(track.samples.data() + 2 * from, 44100);
    size_t start = 2 * silentFrames(heard.data(), heard.size() / 2);
    ASSERT_GE(start, 2 * trackSilence);
    start -= 2 * trackSilence;
    ASSERT_GE(heard.size(), start + second) << "less than a second of music was played";
    size_t differing = 0;
    for (size_t i = 0; i < second; ++i) differing += heard[start + i] != track.samples[2 * from + i];
    EXPECT_EQ(differing, 0u) << "the music played from sample " << start / 2 << " of the device's output";
}

}  // namespace
