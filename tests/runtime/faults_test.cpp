// Faults of the whole program, as a person who builds a library of their own meets them: the real
// demo and its parts on a small library with every entry, then one thing broken at a time. The
// faults of the first load step and of start-up are met by the demo itself in a window; later load
// steps are reached by quarzel --check and by qpreview, which runs the same timeline on a virtual
// clock, since the demo itself would take minutes of music to get there.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_library.h"
#include "tests/support/music_files.h"
#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tests/support/x11.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"

namespace {

// In a sanitizer build: the demo leaves what it holds to the process end, and so do GLUT, Mesa and
// D-Bus, so a leak report would say nothing about this code.
const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

const char* const libraryError = "TORVEL LIBRARY ERROR: ";
const char* const sceneError = "kestra openGL engine: ";

// A time in the middle of each part, seconds of music: the frame qpreview writes there shows that
// the part has loaded.
const double partMiddles[13] = {10.5, 27.2, 36.5, 46.4, 59.6, 71.4, 86.5, 104.3, 121.7, 140.2, 162.8, 184.1, 209.7};

int linesOf(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Whether the child has a descriptor open on path and has read into it: a load step under way.
bool readsFrom(ChildProcess& child, const std::string& path) {
    std::string proc = "/proc/" + std::to_string(child.pid);
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) != std::filesystem::weakly_canonical(path)) continue;
        std::ifstream info(proc + "/fdinfo/" + fd.path().filename().string());
        std::string key;
        long long position = 0;
        if (info >> key >> position && key == "pos:" && position > 0) return true;
    }
    return false;
}

class WholeProgram : public ::testing::Test {
protected:
    void writeLibrary(const std::vector<LibraryEntry>& entries) {
        std::string error;
        ASSERT_TRUE(packLibrary(dir.file("3d"), entries, error)) << error;
    }
    void writeLibraryBytes(const std::vector<uint8_t>& bytes) { writeFile(dir.file("3d"), bytes); }
    void giveMusic() { ASSERT_TRUE(makeToneMp3(dir.file("tidemoss.mp3"), {0.5, 0.5, 0.5, 0.5, 44100, 2})); }

    ProcessResult check() { return runProcess({builtProgram("quarzel"), "--check"}, dir.path, {noLeakCheck}); }

    // The demo in a window on an X server of the test's own: other tests look for the demo's
    // window on the shared display by its title, and must not find this one.
    bool startServer() { return server.pid > 0 || server.start(); }
    void startDemo(ChildProcess& demo, std::vector<std::string> arguments = {"-w", "--no-dialog"}) {
        arguments.insert(arguments.begin(), builtProgram("quarzel"));
        startProcess(demo, arguments, dir.path, {{"DISPLAY", server.name}, noLeakCheck});
    }
    // For the faults that end the demo by themselves.
    ProcessResult play() {
        ChildProcess demo;
        startDemo(demo);
        return waitProcess(demo, 300.0);
    }

    // Every part's middle frame, written to the scratch folder; one line on standard output each.
    ProcessResult preview() {
        std::vector<std::string> command = {builtProgram("qpreview"), "--fps", "2", "--levels", "silent", "frame.png"};
        for (double seconds : partMiddles) command.push_back(std::to_string(seconds));
        return runProcess(command, dir.path, {noLeakCheck}, 120.0);
    }

    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(writeFileBytes(path, bytes, error)) << error;
    }

    ScratchDir dir;
    PrivateXServer server;
};

TEST_F(WholeProgram, ALibraryWithEveryEntryLoadsAtEveryStep) {
    writeLibrary(demoLibraryEntries());
    ProcessResult checked = check();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "3d: every load step of the 13 parts loads\n");
    EXPECT_EQ(checked.err, "");

    ProcessResult previewed = preview();
    EXPECT_EQ(previewed.exitCode, 0) << previewed.err;
    EXPECT_EQ(linesOf(previewed.out), 13) << previewed.out;
}

// The library the build generates, through every load step.
TEST_F(WholeProgram, TheGeneratedLibraryLoadsAtEveryStep) {
    const std::string generated = std::string(QUARZEL_BUILD_DIR) + "/3d";
    std::vector<uint8_t> bytes = readFileBytes(generated);
    if (bytes.empty()) GTEST_SKIP() << "no generated library " << generated;
    writeLibraryBytes(bytes);
    ProcessResult checked = check();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "3d: every load step of the 13 parts loads\n");
}

// ---- Each entry removed in turn -----------------------------------------------------------------

class MissingEntry : public WholeProgram, public ::testing::WithParamInterface<DemoEntry> {};

TEST_P(MissingEntry, StopsTheDemoAtTheLoadStepThatAsksForIt) {
    const DemoEntry& missing = GetParam();
    std::vector<LibraryEntry> entries = demoLibraryEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == missing.name) entries.erase(entries.begin() + long(i));
    writeLibrary(entries);
    const std::string message = std::string(libraryError) + "File not found : " + missing.name + "\n";

    ProcessResult checked = check();
    EXPECT_EQ(checked.exitCode, 255);
    EXPECT_EQ(checked.err, message + "quarzel --check: the load step of part " + std::to_string(missing.part) +
                               " stops the demo here\n");

    // On the timeline: the frames of the parts before it are drawn, then its load step ends the run.
    ProcessResult previewed = preview();
    EXPECT_EQ(previewed.exitCode, 255);
    EXPECT_EQ(previewed.err, message);
    EXPECT_EQ(linesOf(previewed.out), missing.part - 1) << previewed.out;
}

std::string entryTestName(const ::testing::TestParamInfo<DemoEntry>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, MissingEntry, ::testing::ValuesIn(demoEntries()), entryTestName);

// ---- Broken data at the first load step, met by the demo itself and by --check -------------------

std::vector<uint8_t> libraryWith(const char* name, std::vector<uint8_t> (*change)(std::vector<uint8_t>)) {
    std::vector<LibraryEntry> entries = demoLibraryEntries();
    for (LibraryEntry& entry : entries)
        if (entry.name == name) entry.data = change(entry.data);
    return libraryBytes(entries);
}

TEST_F(WholeProgram, BrokenDataEndsTheDemoWithItsMessageAndCode) {
    struct Case {
        const char* what;
        std::vector<uint8_t> library;  // empty: no library at all
        int code;
        std::string message;           // the first line on standard error
    };
    std::vector<uint8_t> whole = libraryBytes(demoLibraryEntries());
    // The library cut in the middle of test.3ds, the third entry: a read of the scene reader comes
    // up short.
    size_t sceneStart = 0;
    for (const LibraryEntry& entry : demoLibraryEntries()) {
        sceneStart += entry.name.size() + 5;
        if (entry.name == "test.3ds") break;
        sceneStart += entry.data.size();
    }
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(sceneStart + 20));
    const Case cases[] = {
        {"no library", {}, 255, std::string(libraryError) + "cannot open library: 3d: No such file or directory"},
        {"library cut short inside an entry", cut, 1,
         std::string(sceneError) + "Could not read from file."},
        {"picture with a broken header",
         libraryWith("objects.pcx", [](std::vector<uint8_t> pcx) { return pcx[0] = 0, pcx; }), 255,
         std::string(libraryError) + "This isn't a pcx file"},
        {"scene with a chunk length below its header",
         libraryWith("test.3ds",
                     [](std::vector<uint8_t> scene) {
                         scene[8] = 3;  // the editor section's length: 3 bytes
                         scene[9] = scene[10] = scene[11] = 0;
                         return scene;
                     }),
         1, std::string(sceneError) + "3d:test.3ds: chunk 0x3D3D at offset 6: its length 3 is below the 6 bytes of its own header."},
    };
    const bool display = startServer();
    giveMusic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.file("3d").c_str());
        if (!c.library.empty()) writeLibraryBytes(c.library);

        ProcessResult checked = check();
        EXPECT_EQ(checked.exitCode, c.code);
        EXPECT_EQ(checked.err.substr(0, checked.err.find('\n')), c.message) << checked.err;

        if (!display) continue;  // no Xvfb
        ProcessResult played = play();
        EXPECT_FALSE(played.timedOut);
        EXPECT_EQ(played.exitCode, c.code);
        EXPECT_EQ(played.err, c.message + "\n");
        EXPECT_EQ(played.out, "");
    }
}

// Libraries whose every load step loads, yet whose bytes the demo would show wrongly: --check
// says so with its own exit code instead of passing them.
TEST_F(WholeProgram, CheckFailsALibraryTheDemoWouldMisread) {
    const std::vector<uint8_t> whole = libraryBytes(demoLibraryEntries());
    // A picture last, cut short: its decoder meets the end of the file and the demo shows it cut off.
    std::vector<LibraryEntry> pictureLast = demoLibraryEntries();
    std::stable_partition(pictureLast.begin(), pictureLast.end(),
                          [](const LibraryEntry& entry) { return entry.name != "outside.pcx"; });
    std::vector<uint8_t> cut = libraryBytes(pictureLast);
    cut.resize(cut.size() - 300);
    struct Case {
        const char* what;
        std::vector<uint8_t> library;
        std::string message;  // part of the one line on standard error
    };
    const Case cases[] = {
        {"cut inside its last entry", cut, "entry \"outside.pcx\" claims "},
        {"a partial header after the last entry", [&] {
             std::vector<uint8_t> bytes = whole;
             bytes.insert(bytes.end(), {'x', 'y'});
             return bytes;
         }(),
         "entry name cut short by the end of the file"},
        // Zeros read as well-formed entries of no name and no data, which no load step reaches.
        {"zeros after the last entry", [&] {
             std::vector<uint8_t> bytes = whole;
             bytes.resize(bytes.size() + 4000, 0);
             return bytes;
         }(),
         "at offset " + std::to_string(whole.size()) + ": an entry with an empty name"},
        {"a picture whose data runs out inside its entry",
         libraryWith("objects.pcx", [](std::vector<uint8_t> pcx) { return pcx.resize(pcx.size() - 1000), pcx; }),
         "entry \"objects.pcx\" at offset "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLibraryBytes(c.library);
        ProcessResult checked = check();
        EXPECT_EQ(checked.exitCode, 5);
        EXPECT_EQ(checked.err.rfind("quarzel --check: every load step loads, but 3d ", 0), 0u) << checked.err;
        EXPECT_NE(checked.err.find(c.message), std::string::npos) << checked.err;
        EXPECT_EQ(linesOf(checked.err), 1) << checked.err;
        EXPECT_EQ(checked.out, "");
    }
}

// A FIFO as the library or the music is refused at once (a read of it would wait for a writer
// for ever), and a library too large to scan quickly still gives way to SIGTERM.
TEST_F(WholeProgram, AFifoOrAHugeLibraryNeverHoldsTheDemo) {
    writeLibrary(demoLibraryEntries());
    giveMusic();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string message;  // the first line on standard error
    };
    const Case cases[] = {
        {"3d", {"--check"}, 255, std::string(libraryError) + "cannot open library: 3d is a FIFO, not a regular file"},
        // The music is set up before any window exists: no display needed.
        {"tidemoss.mp3", {"-w", "--no-dialog"}, 3,
         "BASS ERROR: Can't play the file: tidemoss.mp3 is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string moved = dir.file(std::string(c.name) + ".real");
        ASSERT_EQ(std::rename(dir.file(c.name).c_str(), moved.c_str()), 0);
        ASSERT_TRUE(makeSpecialFile(dir.file(c.name), 'p'));
        std::vector<std::string> command = c.arguments;
        command.insert(command.begin(), builtProgram("quarzel"));
        ProcessResult run = runProcess(command, dir.path, {unsetEnv("DISPLAY"), noLeakCheck}, 120.0);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
        std::remove(dir.file(c.name).c_str());
        ASSERT_EQ(std::rename(moved.c_str(), dir.file(c.name).c_str()), 0);
    }

    // 8 GiB of zeros, a sparse file: 1.7 billion empty entries. The demo is told to stop while its
    // first load step scans them.
    if (!startServer()) GTEST_SKIP() << "no Xvfb to run a private X server";
    std::string library = dir.file("3d");
    ASSERT_EQ(truncate(library.c_str(), 0), 0);
    ASSERT_EQ(truncate(library.c_str(), off_t(8) << 30), 0);
    ChildProcess demo;
    startDemo(demo);
    ASSERT_TRUE(waitUntil([&] { return !isRunning(demo) || readsFrom(demo, library); }, 600.0));
    ASSERT_TRUE(isRunning(demo)) << waitProcess(demo, 60.0).err;
    signalProcess(demo, SIGTERM);
    // Long past a prompt end, and still short of the scan's end (which would exit with 255).
    ProcessResult result = waitProcess(demo, 120.0);
    EXPECT_FALSE(result.timedOut) << "SIGTERM was not honoured while the library was scanned";
    EXPECT_EQ(result.signal, SIGTERM) << result.err;
}

// ---- The music -------------------------------------------------------------------------------------

TEST_F(WholeProgram, AMissingOrCorruptMusicFileEndsWithASoundError) {
    writeLibrary(demoLibraryEntries());
    std::vector<uint8_t> noise(4096);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) byte = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c', '\n'};
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;  // null: no file
        const char* cause;
    } cases[] = {{"missing", nullptr, "No such file or directory"},
                 {"noise", &noise, "neither the MP3 nor the tracker-module decoder takes it"},
                 {"text", &text, "neither the MP3 nor the tracker-module decoder takes it"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.file("tidemoss.mp3").c_str());
        if (c.bytes) writeFile(dir.file("tidemoss.mp3"), *c.bytes);
        // The music is set up before any window exists: no display needed.
        ProcessResult played =
            runProcess({builtProgram("quarzel"), "-w", "--no-dialog"}, dir.path, {unsetEnv("DISPLAY"), noLeakCheck});
        EXPECT_EQ(played.exitCode, 3);
        EXPECT_EQ(played.err, std::string("BASS ERROR: Can't play the file: tidemoss.mp3: ") + c.cause + "\n");
        EXPECT_EQ(played.out, "");
    }
}

// ---- Ended from outside ----------------------------------------------------------------------------

TEST_F(WholeProgram, SigtermDuringPlayEndsTheDemoByThatSignal) {
    if (!startServer()) GTEST_SKIP() << "no Xvfb to run a private X server";
    writeLibrary(demoLibraryEntries());
    giveMusic();
    ChildProcess demo;
    startDemo(demo);
    Window window = waitForWindow(server.connection, "quarzel [29]", 120.0);
    ASSERT_NE(window, 0u) << "no window";
    // Playing: the demo answers 'r' from its frame loop, so part 1 is loaded and frames are drawn.
    bool answered = waitUntil(
        [&] {
            if (!isRunning(demo)) return true;
            sendKey(server.connection, window, XK_r);
            return waitForText(demo, "\n", 1.0, true);
        },
        300.0);
    ASSERT_TRUE(answered && isRunning(demo)) << "the demo ended by itself: " << waitProcess(demo, 60.0).err;
    signalProcess(demo, SIGTERM);
    ProcessResult result = waitProcess(demo, 120.0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.exited) << "exit code " << result.exitCode << ": " << result.err;
    EXPECT_EQ(result.signal, SIGTERM);
}

// Full screen on an X server of the test's own: a library fault shows its notice, and the desktop's
// mode is back when the demo has ended.
TEST_F(WholeProgram, ALibraryFaultInFullScreenPutsTheDesktopBack) {
    if (!startServer()) GTEST_SKIP() << "no Xvfb to run a private X server";
    ASSERT_TRUE(server.offer640x480());
    std::vector<LibraryEntry> entries = demoLibraryEntries();
    entries.erase(entries.begin() + 2);  // test.3ds, part 1's scene
    writeLibrary(entries);
    giveMusic();

    ChildProcess demo;
    startDemo(demo, {});  // no argument: full screen, with notices
    Window notice = waitForWindow(server.connection, "TORVEL LIBRARY ERROR", 120.0);
    ASSERT_NE(notice, 0u) << "no notice";
    int width = 0, height = 0;
    server.screenSize(width, height);
    EXPECT_EQ(width, 640) << "the demo was not playing full screen";
    sendKey(server.connection, notice, XK_Return);
    ProcessResult result = waitProcess(demo, 120.0);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.err, std::string(libraryError) + "File not found : test.3ds\n");
    server.screenSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

}  // namespace
