#include "runtime/edit.h"

#include <GL/gl.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "library/library.h"
#include "music/music.h"
#include "platform/editing.h"
#include "platform/platform.h"
#include "platform/window_view.h"
#include "runtime/offscreen_run.h"
#include "runtime/run_up.h"
#include "sound/audio.h"

namespace {

constexpr const char* libraryName = "3d";
constexpr const char* musicName = "tidemoss.mp3";

// A seek stops short of the demo's end, which would end the program.
constexpr int64_t latestSeekMs = demoEndMs - 100;
constexpr int64_t seekStepMs = 5000;
// A changed file is taken once it has stood still this long: a file written in place by a
// program that writes in pieces is read whole, not at its first piece.
constexpr int32_t settleMs = 200;
constexpr int32_t pollEveryMs = 100;

struct WatchedFile {
    const char* name;
    std::string path;   // the file on disk
    std::string copy;   // the private copy that the demo reads; empty when none could be made
    FileStamp stamp;    // of the file on disk when it was last taken (or refused)
    FileStamp seen;     // a change not yet taken, and since when it has stood still
    int32_t seenSinceMs = 0;
    bool changing = false;
    std::string error;  // why the latest change was refused; empty while the copy in use is the latest
};

WatchedFile library{libraryName, {}, {}, {}, {}, 0, false, {}};
WatchedFile music{musicName, {}, {}, {}, {}, 0, false, {}};

CommandLine settings;
FramePresenter windowPresenter = nullptr;

bool paused = false;
// Paused by Space while playing, the music holds (holdMusic): the pause is at once and resuming
// goes on without a run-up. Paused by a seek, a reload or a step, the millisecond clock is ours
// instead: it stands at the frame on screen, and the music has been decoded up to decodedMs (a
// seek's run-up may stand a frame further on), so that '.' can move it on frame by frame.
bool musicHeld = false;
double heldExactMs = 0;  // the paused clock to the fraction of a millisecond, for steps of 1/60 s
uint32_t heldMs = 0;
uint32_t decodedMs = 0;
uint32_t heldClock() { return heldMs; }

int64_t lastFrameMs = 0;  // the demo time of the last frame drawn, for the loop
int pausedWidth = 0;      // the drawing size of the last frame drawn, which a paused window shows
int pausedHeight = 0;
int32_t lastPollMs = 0;
int32_t lastReshowMs = 0;

// The frame rate shown: frames presented over the last half second or so.
int32_t rateSinceMs = 0;
int rateFrames = 0;
double shownRate = 0;

enum class Command { pause, left, right, pageUp, pageDown, home, step };
std::deque<Command> commands;

// ---- Fatal reports that do not end the demo ------------------------------------------------------

[[noreturn]] void throwReport(const FatalReport& report) { throw report; }

// Runs `action` with fatal reports thrown back here instead of ending the process. The demo's own
// end (Escape, its last part) goes on to the process exit as always. The report has already been
// printed on standard error; `error` gets it for the readout.
template <typename Action>
bool survive(Action action, std::string& error) {
    setNoticeDialogs(false);
    ExitStep previous = setExitStep(throwReport);
    try {
        action();
        setExitStep(previous);
        setNoticeDialogs(!settings.noDialog);
        return true;
    } catch (const FatalReport& report) {
        setExitStep(previous);
        setNoticeDialogs(!settings.noDialog);
        if (report.caption.empty()) {
            previous(report);
            std::abort();
        }
        // A load step cut short leaves the library open.
        closeLibrary(dataLibrary);
        // The report put the desktop's mode back, as for an ending demo.
        if (fullScreen) setDisplayMode(32);
        error = report.caption + ": " + report.text;
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return false;
    }
}

// ---- The demo from its start --------------------------------------------------------------------

// What every part's load step makes, released, and every global of the parts and the timeline back
// to the values a new process starts with; GL back to the state the demo's first frame found.
void resetDemo() {
    for (std::unique_ptr<Texture>* slot :
         {&objectsTexture, &relTexture, &credTexture, &xxxTexture, &oooTexture, &particleTexture, &partTexture,
          &greetTexture, &everTexture, &forgetTexture, &invertTexture, &outsideTexture}) {
        if (*slot) glDeleteTextures(1, &(*slot)->glName);
        slot->reset();
    }
    for (std::unique_ptr<Scene>* slot : {&part1Scene, &part2Scene, &part3Scene, &part4Scene, &part5Scene, &part6Scene,
                                         &part7Scene, &part8Scene, &part9Scene, &part10Scene, &part11Scene, &part13Scene})
        slot->reset();
    plasmaGrid.reset();
    partStart = partTime = eventStart1 = eventStart2 = 0.0f;
    revealIndex = 3;
    beatArmed = 1;
    stepIndex = 0;
    demoTime = 0.0f;
    levelLeft = levelRight = 0;
    closeLibrary(dataLibrary);

    // The parts leave lights, fog, materials and matrices behind for the parts after them; the
    // attribute stack holds what the first frame found (pushed by runEditing). The viewport and
    // scissor are the window's, which may have changed size since.
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    glPopAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (scissorOn)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

// Every load step of the demo in order, as --check runs them: a library that passes loads at any
// time it is seeked to.
void loadEveryPart() {
    for (int part = 0; part < demoPartCount; ++part) installedParts().parts[part].load();
}

// ---- Readout and presentation -------------------------------------------------------------------

int64_t shownMs() { return std::llround(double(demoTime) * 100.0); }

int shownPart() {
    int part = (stepIndex + 1) / 2;
    return part < 1 ? 1 : part > demoPartCount ? demoPartCount : part;
}

void updateReadout() {
    int width = 0, height = 0;
    currentDrawingSize(&width, &height);
    char status[160];
    char rate[32];
    if (paused)
        std::snprintf(rate, sizeof rate, "paused");
    else
        std::snprintf(rate, sizeof rate, "%.1f fps", shownRate);
    std::snprintf(status, sizeof status, "part %d  %.2f s  %s  %dx%d", shownPart(), double(demoTime) / 10.0, rate,
                  width, height);
    std::string text = status;
    if (settings.play.loopFromMs >= 0) {
        char loop[64];
        std::snprintf(loop, sizeof loop, "  loop %.2f:%.2f s", settings.play.loopFromMs / 1000.0,
                      settings.play.loopToMs / 1000.0);
        text += loop;
    }
    for (const WatchedFile* file : {&library, &music})
        if (!file->error.empty()) text += std::string("\n") + file->name + " does not load: " + file->error;
    setReadoutText(text);
}

void countFrame() {
    int32_t now = frameClockMs();
    ++rateFrames;
    if (now - rateSinceMs >= 500) {
        shownRate = rateFrames * 1000.0 / double(now - rateSinceMs);
        rateFrames = 0;
        rateSinceMs = now;
    }
}

void presentEditFrame() {
    currentDrawingSize(&pausedWidth, &pausedHeight);
    countFrame();
    updateReadout();
    windowPresenter();
    lastReshowMs = frameClockMs();
}

// The frame of a seek that its run-up drew itself.
void presentRunUpFrame(void*, int64_t) { presentEditFrame(); }

// ---- Seeking ------------------------------------------------------------------------------------

// About as many frames as play's run-up to `ms` takes, with one starting at exactly `ms`, so that a
// seek shows the time it was asked for whatever the rate.
FrameRate seekRate(int64_t ms) {
    if (ms <= 0) return FrameRate{60, 1};
    FrameRate usual = playRunUpRate(ms);
    int64_t frames = (ms * usual.numerator + 999) / 1000;
    return FrameRate{frames * 1000, ms};
}

void holdClockAt(uint32_t shown, uint32_t decoded) {
    heldExactMs = shown;
    heldMs = shown;
    decodedMs = decoded;
    setMillisecondClock(heldClock);
}

// The demo from its start up to `ms` on the virtual clock, with the music started over, then the
// frame at `ms` on screen: held there when `pause`, else playing on with the music from there.
void seekTo(int64_t ms, bool pause) {
    int32_t started = frameClockMs();
    ms = ms < 0 ? 0 : ms > latestSeekMs ? latestSeekMs : ms;
    setMillisecondClock(nullptr);
    musicHeld = false;
    // The output device is opened anew, paused, and the decoder with it at the track's start.
    freeMusic();
    initMusic(musicName);
    resetDemo();
    keepPictures(pause);

    OffscreenRun clock;
    clock.rate = seekRate(ms);
    clock.onFrame = presentRunUpFrame;
    beginVirtualClock(clock);
    cueMusic();
    runUpTo(ms);
    bool drawn = offscreenFramesShown() > firstFrameFrom(clock.rate, ms);
    uint32_t decoded = offscreenNowMs();
    int32_t elapsedMs = int32_t(timeGetTime() - musicStartMs.load());
    int64_t frames = offscreenFramesShown();
    endVirtualClock();
    setFramePresenter(presentEditFrame);

    // The frame at `ms` is drawn on a clock held there whether the demo plays on or not: in play the
    // clock that follows hears the music an output latency behind the decoder, and a part that
    // begins at `ms` would not yet have begun.
    paused = pause;
    holdClockAt(uint32_t(ms), decoded);
    if (!drawn) timelineStep();
    if (!pause) {
        setMillisecondClock(nullptr);
        resumeMusic(elapsedMs);
    }
    lastFrameMs = ms;
    // The run-up is no part of the frame rate shown, nor of what --render-size auto measures.
    restartWindowFrameTiming();
    rateSinceMs = frameClockMs();
    rateFrames = 0;
    std::fprintf(stderr, "quarzel: at %.2f s, %s (run up through %lld frames; first frame after %.2f s)\n",
                 double(ms) / 1000.0, pause ? "paused" : "playing", static_cast<long long>(frames),
                 (frameClockMs() - started) / 1000.0);
}

// At once: the music and the clock hold where they are heard, and the frame at that time is drawn
// (and kept, for showing again while paused).
void holdHere() {
    holdMusic(true);
    musicHeld = true;
    paused = true;
    keepPictures(true);
    timelineStep();
    restartWindowFrameTiming();
    lastFrameMs = shownMs();
    std::fprintf(stderr, "quarzel: at %.2f s, paused\n", double(demoTime) / 10.0);
}

void resume() {
    if (musicHeld) {
        musicHeld = false;
        paused = false;
        keepPictures(false);
        holdMusic(false);
        restartWindowFrameTiming();
        std::fprintf(stderr, "quarzel: playing on from %.2f s\n", double(demoTime) / 10.0);
        return;
    }
    int32_t elapsedMs = int32_t(decodedMs - musicStartMs.load());
    setMillisecondClock(nullptr);
    keepPictures(false);
    paused = false;
    resumeMusic(elapsedMs);
    restartWindowFrameTiming();
    std::fprintf(stderr, "quarzel: playing on from %.2f s\n", heldMs / 1000.0);
}

// One frame of 1/60 s on, with the music decoded along so that the levels and a wrap fall where
// they would in play.
void stepFrame() {
    // A held music clock cannot be moved by a frame: the first step runs up to the next frame.
    if (musicHeld) {
        seekTo(std::llround(double(demoTime) * 100.0 + 1000.0 / 60.0), true);
        std::fprintf(stderr, "quarzel: stepped to %.3f s\n", heldMs / 1000.0);
        return;
    }
    double nextExact = heldExactMs + 1000.0 / 60.0;
    uint32_t next = uint32_t(std::llround(nextExact));
    if (next >= uint32_t(latestSeekMs)) return;
    std::vector<int16_t> audio;
    for (uint32_t ms = decodedMs; ms < next; ++ms) {
        int64_t first = firstSampleOfMs(ms);
        int64_t end = firstSampleOfMs(int64_t(ms) + 1);
        audio.resize(size_t(2 * (end - first)));
        heldMs = ms;
        audioRender(audio.data(), size_t(end - first));
    }
    if (next > decodedMs) decodedMs = next;
    heldExactMs = nextExact;
    heldMs = next;
    timelineStep();
    restartWindowFrameTiming();
    lastFrameMs = shownMs();
    std::fprintf(stderr, "quarzel: stepped to %.3f s\n", next / 1000.0);
}

int64_t partStartMs(int part) { return part <= 1 ? 0 : demoPartEndMs(part - 1) + 1; }

void run(Command command) {
    int64_t now = shownMs();
    int part = shownPart();
    switch (command) {
    case Command::pause:
        if (paused)
            resume();
        else
            holdHere();
        break;
    case Command::left: seekTo(now - seekStepMs, paused); break;
    case Command::right: seekTo(now + seekStepMs, paused); break;
    case Command::pageUp: seekTo(partStartMs(part - 1), paused); break;
    case Command::pageDown:
        if (part < demoPartCount) seekTo(partStartMs(part + 1), paused);
        break;
    case Command::home: seekTo(0, paused); break;
    case Command::step:
        if (paused) stepFrame();
        break;
    }
}

// ---- Live reload --------------------------------------------------------------------------------

void watch(WatchedFile& file) {
    file.path = dataFilePath(file.name);
    file.stamp = fileStamp(file.path);
    std::string problem;
    file.copy = copyFileToMemory(file.path, problem);
    // A file that cannot be copied is left to the demo's own reader and its own error.
    if (!file.copy.empty()) setDataFileOverride(file.name, file.copy);
}

// Whether the file has changed and since stood still long enough to be read.
bool settled(WatchedFile& file, int32_t now) {
    FileStamp stamp = fileStamp(file.path);
    if (stamp == file.stamp) {
        file.changing = false;
        return false;
    }
    if (!file.changing || stamp != file.seen) {
        file.changing = true;
        file.seen = stamp;
        file.seenSinceMs = now;
        return false;
    }
    return now - file.seenSinceMs >= settleMs;
}

// Whether the demo's state was spent trying a new copy, and must be run up again.
bool demoDisturbed = false;

// A new copy of the file, tried with `tryCopy`; it replaces the one in use only when it loads.
template <typename Try>
bool takeChange(WatchedFile& file, Try tryCopy) {
    file.changing = false;
    file.stamp = fileStamp(file.path);
    std::string problem;
    std::string copy = copyFileToMemory(file.path, problem);
    if (copy.empty()) {
        file.error = problem;
        std::fprintf(stderr, "quarzel: %s does not load: %s; the last one that did plays on\n", file.name,
                     problem.c_str());
        return false;
    }
    setDataFileOverride(file.name, copy);
    std::string error;
    demoDisturbed = true;
    if (!survive(tryCopy, error)) {
        setDataFileOverride(file.name, file.copy);
        releaseFileCopy(copy);
        file.error = error;
        std::fprintf(stderr, "quarzel: %s does not load; the last one that did plays on\n", file.name);
        return false;
    }
    releaseFileCopy(file.copy);
    file.copy = copy;
    file.error.clear();
    return true;
}

void pollFiles() {
    int32_t now = frameClockMs();
    if (now - lastPollMs < pollEveryMs) return;
    lastPollMs = now;
    bool libraryChanged = !library.copy.empty() && settled(library, now);
    bool musicChanged = !music.copy.empty() && settled(music, now);
    if (!libraryChanged && !musicChanged) return;

    int64_t at = shownMs();
    bool wasPaused = paused;
    demoDisturbed = false;
    std::vector<std::string> taken;
    if (libraryChanged && takeChange(library, [] {
            resetDemo();
            loadEveryPart();
        }))
        taken.push_back(libraryName);
    if (musicChanged && takeChange(music, [] {
            freeMusic();
            initMusic(musicName);
        }))
        taken.push_back(musicName);
    for (const std::string& name : taken) std::fprintf(stderr, "quarzel: reloaded %s\n", name.c_str());
    // Whatever was taken, the demo starts over from the copies in use, up to where it was. A file
    // that could not even be copied (gone for a moment while an editor saves) touched nothing.
    if (demoDisturbed) seekTo(at, wasPaused);
}

// ---- The window's callbacks ---------------------------------------------------------------------

void editFrame() {
    if (stepIndex == demoExitStep || pendingTerminationSignal()) {
        timelineStep();  // the exit step, or the end by a signal
        return;
    }
    while (!commands.empty()) {
        Command command = commands.front();
        commands.pop_front();
        run(command);
    }
    pollFiles();
    if (paused) {
        // Nothing to draw: the picture on screen stands, and is shown again now and then for a
        // window that was covered, a readout that changed or a key that wants an answer. A window
        // given another size needs the frame drawn again at it.
        int width = 0, height = 0;
        currentDrawingSize(&width, &height);
        if (width != pausedWidth || height != pausedHeight) {
            seekTo(shownMs(), true);
        } else if (frameClockMs() - lastReshowMs >= 250) {
            updateReadout();
            representPicture();
            lastReshowMs = frameClockMs();
        } else {
            struct timespec pause = {0, 5 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        return;
    }
    timelineStep();
    int64_t now = shownMs();
    int64_t loopTo = settings.play.loopToMs < latestSeekMs ? settings.play.loopToMs : latestSeekMs;
    if (settings.play.loopFromMs >= 0 && lastFrameMs < loopTo && now >= loopTo) seekTo(settings.play.loopFromMs, false);
    lastFrameMs = shownMs();
}

void onEditKey(unsigned char key, int x, int y) {
    switch (key) {
    case ' ': commands.push_back(Command::pause); break;
    case '.': commands.push_back(Command::step); break;
    case 'h':
        setReadoutShown(!readoutShown());
        lastReshowMs = 0;
        break;
    default: onKey(key, x, y);  // Escape and 'r' as in play
    }
}

void onEditSpecialKey(WindowKey key) {
    switch (key) {
    case WindowKey::left: commands.push_back(Command::left); break;
    case WindowKey::right: commands.push_back(Command::right); break;
    case WindowKey::pageUp: commands.push_back(Command::pageUp); break;
    case WindowKey::pageDown: commands.push_back(Command::pageDown); break;
    case WindowKey::home: commands.push_back(Command::home); break;
    case WindowKey::other: break;
    }
}

}  // namespace

void prepareEditing() {
    watch(library);
    watch(music);
}

void runEditing(const CommandLine& options) {
    settings = options;
    windowPresenter = framePresenterInUse();
    // What every run from the start begins with (see resetDemo).
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The content in use must load whole before anything plays: a later seek may need any part.
    // Here a fault ends the demo as in play; once it runs, a new one that fails is only reported.
    loadEveryPart();
    installReadout();
    setWindowHandlers(editFrame, onEditKey, onMouse);
    setWindowSpecialKeys(onEditSpecialKey);
    seekTo(options.play.fromMs, false);
    startFrameRate();
    runWindowLoop();
}
