// A/V sync under a real sound server: PulseAudio of the test's own with a null sink, the demo
// playing to it (quarzel_clock_probe: the demo with a log of its clock), and the sink's monitor
// recorded. The recording holds the track sample for sample, so each recorded frame tells which
// track time was heard; the recorder's timestamps say when; the demo's log says what its clock
// read then. The recorder's own latency is calibrated first against a reference stream whose
// clicks are heard when the server says they will be. The offset is the demo clock minus the
// track time heard: positive when the picture runs ahead of the sound.
//
// QUARZEL_AV_PROBE=PROGRAM measures another build of the probe (e.g. one without the latency
// correction); the figures go to standard output either way.
#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/sound_server.h"
#include "tests/support/x11.h"
#include "tools/levels/levels.h"

namespace {

using tidemoss::DecodedAudio;
using tidemoss::decodeMp3;

constexpr int rate = 44100;
constexpr int chunk = 441;  // 10 ms

int64_t monotonicUs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

pa_sample_spec stereo() {
    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = rate;
    sampleFormat.channels = 2;
    return sampleFormat;
}

// Records the sink's monitor: every frame, and for each 10 ms read the time it returned and the
// latency the server gave for it, so that each frame's time at the sink can be worked out.
struct Recorder {
    struct Read {
        int64_t endFrame, us, latencyUs;
    };
    std::vector<int16_t> samples;
    std::vector<Read> reads;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::string error;

    void start(const std::string& server) {
        thread = std::thread([this, server] {
            pa_sample_spec sampleFormat = stereo();
            pa_buffer_attr attr = {};
            attr.maxlength = uint32_t(-1);
            attr.fragsize = chunk * 4;
            int code = 0;
            pa_simple* stream = pa_simple_new(server.c_str(), "av-probe", PA_STREAM_RECORD, "probe.monitor", "record",
                                              &sampleFormat, nullptr, &attr, &code);
            if (!stream) {
                error = "cannot record the monitor";
                return;
            }
            std::vector<int16_t> block(2 * chunk);
            while (!stop.load()) {
                if (pa_simple_read(stream, block.data(), block.size() * 2, &code) < 0) break;
                int64_t us = monotonicUs();
                pa_usec_t latency = pa_simple_get_latency(stream, &code);
                samples.insert(samples.end(), block.begin(), block.end());
                reads.push_back({int64_t(samples.size() / 2), us, int64_t(latency)});
            }
            pa_simple_free(stream);
        });
    }
    void finish() {
        stop.store(true);
        if (thread.joinable()) thread.join();
    }
    // When recorded frame `frame` was at the sink, by the recorder's clock. The sink runs at 44100
    // frames a second of the system clock, so every read gives the time of frame 0; their median
    // keeps the scheduling jitter of single reads out.
    double frameUs(int64_t frame) {
        if (std::isnan(zeroUs)) {
            std::vector<double> zeros;
            for (const Read& read : reads)
                zeros.push_back(double(read.us - read.latencyUs) - double(read.endFrame) * 1e6 / rate);
            zeroUs = median(zeros);
        }
        return zeroUs + double(frame) * 1e6 / rate;
    }
    double zeroUs = NAN;
    int64_t frames() const { return int64_t(samples.size() / 2); }
};

// Frames where a loud burst starts after at least 100 ms below a tenth of its level.
std::vector<int64_t> onsets(const std::vector<int16_t>& samples, int threshold) {
    std::vector<int64_t> found;
    int64_t quiet = 0;
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        int level = std::abs(int(samples[2 * i]));
        if (level >= threshold && quiet >= rate / 10) found.push_back(int64_t(i));
        quiet = level < threshold / 10 ? quiet + 1 : 0;
    }
    return found;
}

class AvSync : public ::testing::Test {
public:  // measureAvOffset below uses the servers and the calibration
    void SetUp() override {
        if (!onPath("pulseaudio") || !onPath("pactl")) GTEST_SKIP() << "no PulseAudio (pulseaudio, pulseaudio-utils)";
        // A display of its own for the demo's window, where no other test sends it keys.
        if (!display.start()) GTEST_SKIP() << "no Xvfb for the demo's window";
        if (!server.start()) GTEST_SKIP() << "PulseAudio does not start here";
    }

    // Recorder latency: a reference stream plays a click every half second; the server says when
    // each will be heard (the latency of the last frame written); the recorder says when it was.
    double calibrateRecorderUs() {
        Recorder recorder;
        recorder.start(server.address());
        pa_sample_spec sampleFormat = stereo();
        pa_buffer_attr attr = {};
        attr.maxlength = uint32_t(-1);
        attr.tlength = chunk * 4 * 4;
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        int code = 0;
        pa_simple* stream = pa_simple_new(server.address().c_str(), "av-reference", PA_STREAM_PLAYBACK, "probe",
                                          "reference", &sampleFormat, nullptr, &attr, &code);
        EXPECT_NE(stream, nullptr);
        if (!stream) return NAN;
        std::vector<int16_t> silence(2 * chunk, 0), click(2 * chunk, 20000);
        std::vector<double> expectedUs;
        for (int k = 0; k < 500; ++k) {  // 5 s: 20 clicks
            bool isClick = k >= 50 && k % 20 == 0 && k < 450;
            pa_simple_write(stream, (isClick ? click : silence).data(), silence.size() * 2, &code);
            if (isClick) {
                int64_t us = monotonicUs();
                pa_usec_t latency = pa_simple_get_latency(stream, &code);
                // The latency is that of the last frame written; the click began a chunk before it.
                expectedUs.push_back(double(us) + double(latency) - 1e6 * chunk / rate);
            }
        }
        pa_simple_drain(stream, &code);
        pa_simple_free(stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        recorder.finish();
        EXPECT_EQ(recorder.error, "");
        std::vector<int64_t> heard = onsets(recorder.samples, 10000);
        EXPECT_EQ(heard.size(), expectedUs.size()) << "clicks heard against clicks played";
        std::vector<double> differences;
        for (size_t k = 0; k < std::min(heard.size(), expectedUs.size()); ++k)
            differences.push_back(recorder.frameUs(heard[k]) - expectedUs[k]);
        return median(differences);
    }

    PrivateXServer display;
    SoundServer server;
};

// One measurement: the median of the demo clock minus the track time heard, in ms.
void measureAvOffset(AvSync& fixture, double& offset) {
    offset = NAN;
    auto& display = fixture.display;
    auto& server = fixture.server;
    double recorderUs = fixture.calibrateRecorderUs();
    ASSERT_FALSE(std::isnan(recorderUs));

    ScratchDir dir;
    for (const char* name : {"3d", "tidemoss.mp3"}) {
        std::string error;
        ASSERT_TRUE(linkBuiltFile(dir, name, error)) << error;
    }
    const char* other = getenv("QUARZEL_AV_PROBE");
    std::string probe = other ? other : builtProgram("quarzel_clock_probe");
    Recorder recorder;
    recorder.start(server.address());
    ChildProcess demo;
    startProcess(demo, {probe, "-w", "--no-dialog", "--from", "2"}, dir.path,
                 {{"DISPLAY", display.name}, {"PULSE_SERVER", server.address()}, {"SDL_AUDIODRIVER", "pulseaudio"},
                  {"QUARZEL_CLOCK_LOG", dir.file("clock.log")}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    // The demo is playing once its clock log has a line, however long it took to start; then eight
    // seconds of it are recorded, the span the offsets are measured over.
    auto playing = [&] {
        std::ifstream log(dir.file("clock.log"));
        double ms, tenths;
        return bool(log >> ms >> tenths);
    };
    EXPECT_TRUE(waitUntil([&] { return !isRunning(demo) || playing(); }, 600.0)) << "the demo never played";
    std::this_thread::sleep_for(std::chrono::seconds(8));
    signalProcess(demo, SIGTERM);
    ProcessResult ended = waitProcess(demo, 120.0);
    recorder.finish();
    ASSERT_EQ(recorder.error, "");

    // The demo's clock: (ms, demo ms) pairs, timed when each frame read the clock (the log's last
    // column), so that what is measured is the clock against the music heard at that moment. Timed
    // at presentation, it would also take in how long the frame took to draw, which on a starved
    // core is tens of ms: a matter of frame rate, not of the clock. A probe that logs only the
    // presentation time (an older build given in QUARZEL_AV_PROBE) is timed by that.
    std::vector<std::pair<double, double>> clock;
    std::ifstream log(dir.file("clock.log"));
    std::string line;
    double ms, tenths, readMs;
    while (std::getline(log, line)) {
        int fields = std::sscanf(line.c_str(), "%lf %lf %*f %*s %lf", &ms, &tenths, &readMs);
        if (fields >= 2) clock.push_back({fields == 3 ? readMs : ms, tenths * 100.0});
    }
    ASSERT_GT(clock.size(), 60u) << ended.err;

    // Which track frame each recorded frame is: the first loud frame recorded, found in the track.
    DecodedAudio track;
    ASSERT_EQ(decodeMp3(dir.file("tidemoss.mp3"), track), "");
    int64_t first = 0;
    while (first < recorder.frames() && std::abs(int(recorder.samples[2 * first])) < 2000) ++first;
    ASSERT_LT(first + rate, recorder.frames()) << "the demo's music was not heard";
    // Negative when the recording began more than the run-up's 2 s before the music (a slow start).
    int64_t offsetFrames = 0;
    bool matched = false;
    for (int64_t p = 0; p + 64 < int64_t(track.frames()) && p < 30 * rate && !matched; ++p) {
        if (std::equal(track.samples.begin() + 2 * p, track.samples.begin() + 2 * p + 128,
                       recorder.samples.begin() + 2 * first)) {
            offsetFrames = p - first;
            matched = true;
        }
    }
    ASSERT_TRUE(matched) << "the recording is not the track sample for sample";

    // Every 50 ms of what was heard: the demo clock then, against the track time heard.
    uint32_t wrapBase = uint32_t(clock.front().first);
    std::vector<double> offsets;
    for (int64_t frame = first; frame + rate / 2 < recorder.frames(); frame += rate / 20) {
        double heardMs = (recorder.frameUs(frame) - recorderUs) / 1000.0;
        // The probe's timer is CLOCK_MONOTONIC in ms, cut to 32 bits.
        double timerMs = double(uint32_t(int64_t(heardMs) - wrapBase)) + wrapBase + (heardMs - std::floor(heardMs));
        auto after = std::lower_bound(clock.begin(), clock.end(), timerMs,
                                      [](const std::pair<double, double>& c, double t) { return c.first < t; });
        if (after == clock.begin() || after == clock.end()) continue;
        auto before = after - 1;
        if (after->second < before->second || after->first - before->first > 100) continue;  // a wrap or a stall
        double demoMs = before->second + (after->second - before->second) * (timerMs - before->first) /
                                             std::max(1.0, after->first - before->first);
        double trackMs = double(frame + offsetFrames) * 1000.0 / rate;
        offsets.push_back(demoMs - trackMs);
    }
    ASSERT_GT(offsets.size(), 50u);
    offset = median(offsets);
    std::sort(offsets.begin(), offsets.end());
    std::printf("A/V offset (demo clock minus track time heard): median %+.1f ms, 10%% %+.1f ms, 90%% %+.1f ms, "
                "over %zu points; recorder latency beyond its report %+.1f ms\n",
                offset, offsets[offsets.size() / 10], offsets[offsets.size() * 9 / 10], offsets.size(), recorderUs / 1000.0);
}

TEST_F(AvSync, TheDemoClockAnswersTheMusicHeard) {
    // The goal is ±10 ms; the calibration itself moves by a few ms from run to run (the reference
    // stream's reported latency depends on where in its buffer the question falls), so the test
    // allows 15. Without the latency correction the offset is about +37 ms. A machine busy with
    // other work can stall the recorder or the demo for tens of ms at a time, which moves one
    // measurement but not the next: a fault in the clock shows in every one of three.
    double offset = NAN;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        measureAvOffset(*this, offset);
        if (HasFatalFailure() || std::fabs(offset) <= 15.0) break;
        std::printf("measurement %d of 3 off by %+.1f ms: measuring again\n", attempt, offset);
    }
    EXPECT_NEAR(offset, 0.0, 15.0);
}

}  // namespace
