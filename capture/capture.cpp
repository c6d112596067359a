#include "capture/capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/capture_jobs.h"
#include "capture/capture_session.h"
#include "capture/capture_span.h"
#include "capture/frame_folder.h"
#include "capture/video_encoder.h"
#include "platform/file_bytes.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "runtime/runtime.h"

namespace {

std::string sizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1e3);
    return text;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder of the capture's own for its segments, frames and music: made beside the output, so
// that what is finished there moves into place by renaming.
bool makeWorkFolder(const std::string& near, const std::string& name, std::string& work, std::string& error) {
    std::string pattern = near + "/." + name + ".capture-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        error = near + ": cannot write in the folder (" + std::strerror(errno) + ")";
        return false;
    }
    work = buffer.data();
    return true;
}

// Everything in the work folder (which has no folders inside), then the folder.
void removeWorkFolder(const std::string& work) {
    if (work.empty()) return;
    if (DIR* dir = opendir(work.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            unlink((work + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
    rmdir(work.c_str());
}

// What a capture makes on disk, owned: whichever way the capture ends, the temporaries go, and a
// frames folder that it made goes too unless the frames were kept in it.
struct CaptureFiles {
    OutputFile target;       // a video: its temporary beside the output
    std::string work;        // the work folder
    std::string madeFolder;  // a frames folder that did not exist before
    std::string audioPath;   // the music's raw samples (a video) or music.wav (frames), in the work folder
    int audioFd = -1;
    int64_t audioOffset = 0;  // where the first sample goes: after the WAV header for frames
    bool kept = false;        // the output is in place

    CaptureFiles() = default;
    CaptureFiles(const CaptureFiles&) = delete;
    CaptureFiles& operator=(const CaptureFiles&) = delete;
    ~CaptureFiles() {
        if (audioFd >= 0) close(audioFd);
        abandonOutput(target);
        removeWorkFolder(work);
        if (!kept && !madeFolder.empty()) rmdir(madeFolder.c_str());
    }
};

struct Run {
    CaptureOptions options;
    bool video = false;
    VideoSettings encoder;
    int64_t firstFrame = 0;
    int64_t endFrame = 0;
    CaptureFiles files;
    std::unique_ptr<JobReports> reports;
    std::vector<Job> jobs;
    Progress progress;
    AudioEncoder music;  // with jobs, the music encoded while they render (startMusicBeside)
    std::vector<int16_t> block;  // the samples read for the music's encoder and not yet taken
    int64_t blockAt = -1;        // the sample frame they start at

    Run() = default;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (music.child >= 0) abandonMusic(music);
    }
};

int64_t sampleOf(const Run& run, int64_t frame) {
    return frameStartSample(run.options.rate, frame) - frameStartSample(run.options.rate, run.firstFrame);
}

// Hands the music's encoder what the jobs have completed since, a block at a time. Without
// `drain` it stops at an encoder that has enough queued, so that the supervision of the jobs never
// waits on it; with it, it waits for the encoder up to the last sample, and gives the music up to
// the join when the encoder stalls or a stop signal comes.
void feedReadyMusic(Run& run, bool drain) {
    constexpr int64_t blockFrames = 65536;
    int64_t ready = sampleOf(run, firstFrameWithoutMusic(run.jobs, run.endFrame));
    auto lastTaken = std::chrono::steady_clock::now();
    while (!run.music.failed && run.music.fed < ready) {
        int64_t frames = std::min(ready - run.music.fed, blockFrames);
        if (run.blockAt != run.music.fed || run.block.size() != size_t(frames) * 2) {
            run.block.resize(size_t(frames) * 2);
            run.blockAt = -1;
            if (!readAllAt(run.files.audioFd, run.block.data(), size_t(frames) * 4,
                           off_t(run.files.audioOffset + 4 * run.music.fed))) {
                abandonMusic(run.music);  // the join encodes the samples itself
                return;
            }
            run.blockAt = run.music.fed;
        }
        MusicFed fed = feedMusic(run.music, run.block.data(), size_t(frames), false);
        if (fed == MusicFed::taken) {
            lastTaken = std::chrono::steady_clock::now();
            continue;
        }
        if (fed == MusicFed::failed || !drain) return;
        if (terminationStop() || std::chrono::steady_clock::now() - lastTaken > musicStallLimit) {
            abandonMusic(run.music);
            return;
        }
        usleep(2000);
    }
}

// With jobs, the music is encoded while they render, when its codec allows.
void startMusicBeside(void* user) {
    Run& run = *static_cast<Run*>(user);
    if (run.video && encodesMusicEarly(run.encoder)) startMusicEncoder(run.music, run.encoder, run.files.work + "/music.m4a");
}

void feedMusicWhileRendering(void* user) { feedReadyMusic(*static_cast<Run*>(user), false); }

// Everything that can be refused before anything is rendered, and the work folder.
bool prepare(Run& run, int jobs, std::string& error) {
    const CaptureOptions& options = run.options;
    // The command line has made sure that --to comes after --from; only the capture knows that
    // its span must start before the demo's end (play runs up to any time before it).
    if (options.fromMs >= demoEndMs) {
        error = "--from is past the demo's end at " + demoEndText();
        return false;
    }
    if (!standardOutputOpen(error)) return false;
    struct stat info;
    if (stat(options.output.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        error = options.output + ": " + fileTypePhrase(info.st_mode) +
                "; a capture makes a video file or a folder of frames and will not replace it";
        return false;
    }
    run.video = hasExtension(options.output) && !isFolder(options.output);
    CaptureFiles& files = run.files;
    if (run.video) {
        run.encoder = videoSettingsFor(options, jobs, sysconf(_SC_NPROCESSORS_ONLN));
        if (!checkVideoSettings(run.encoder, error)) return false;
        if (!beginOutput(files.target, options.output, error)) return false;
        return makeWorkFolder(folderOf(files.target.finalPath), baseNameOf(files.target.finalPath), files.work, error);
    }
    if (options.quality >= 0 || options.chroma444) {
        error = std::string(options.quality >= 0 ? "--quality" : "--chroma") +
                " goes with a video (.mp4, .mkv, .webm); PNG frames are kept without loss";
        return false;
    }
    if (!isFolder(options.output)) files.madeFolder = options.output;
    if (!checkFrameFolder(options.output, error)) return false;
    return makeWorkFolder(options.output, "frames", files.work, error);
}

// The file of the music's raw samples in the work folder, which every job writes at its place.
bool openAudio(Run& run, std::string& error) {
    CaptureFiles& files = run.files;
    files.audioPath = files.work + (run.video ? "/music.raw" : std::string("/") + musicWavName);
    files.audioOffset = run.video ? 0 : 44;
    files.audioFd = open(files.audioPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (files.audioFd >= 0) return true;
    error = files.audioPath + ": cannot write it (" + std::strerror(errno) + ")";
    return false;
}

std::string partsText(const int64_t* partStarts, const FrameRate& rate) {
    std::string parts;
    for (int part = 1; part <= demoPartCount; ++part) {
        if (partStarts[part] < 0) continue;
        char entry[48];
        std::snprintf(entry, sizeof entry, "%s%d at %.2f s", parts.empty() ? "" : ", ", part,
                      double(partStarts[part]) / framesPerSecond(rate));
        parts += entry;
    }
    return parts;
}

// Moves the finished frames and music.wav of the work folder into the frames folder, and removes
// frames of an earlier, longer capture there that would otherwise seem to continue this one.
bool commitFrames(Run& run, int64_t frames, std::string& error) {
    const std::string& folder = run.options.output;
    uint8_t header[44];
    uint64_t samples = uint64_t(sampleOf(run, run.firstFrame + frames));
    wavHeader(header, samples);
    std::string wav = folder + "/" + musicWavName;
    int fd = run.files.audioFd;
    if (!writeAll(fd, header, sizeof header, 0) || ftruncate(fd, off_t(44 + 4 * samples)) != 0 || fsync(fd) != 0) {
        error = wav + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    for (int64_t number = 0; number < frames; ++number) {
        std::string name = frameFileName(number);
        if (rename((run.files.work + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0) {
            error = folder + "/" + name + ": cannot put it in place (" + std::strerror(errno) + ")";
            return false;
        }
    }
    if (rename(run.files.audioPath.c_str(), wav.c_str()) != 0) {
        error = wav + ": cannot put it in place (" + std::strerror(errno) + ")";
        return false;
    }
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (isLaterFrame(entry->d_name, frames)) unlink((folder + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
    return true;
}

uint64_t folderBytes(const Run& run, int64_t frames) {
    uint64_t bytes = fileBytes(run.options.output + "/" + musicWavName);
    for (int64_t number = 0; number < frames; ++number) bytes += fileBytes(run.options.output + "/" + frameFileName(number));
    return bytes;
}

// The segments joined beside the music into the output, which then takes the output's place.
bool joinVideo(Run& run, const Captured& captured, std::string& error) {
    int64_t samples = sampleOf(run, run.firstFrame + captured.frames);
    std::fprintf(stderr, "capture: joining %zu segment%s and the music\n", captured.segments.size(),
                 captured.segments.size() == 1 ? "" : "s");
    std::fflush(stderr);
    // The music encoded beside the frames is used when it holds every sample of the video: all
    // spans complete. Otherwise (stopped early) the join encodes the samples kept.
    bool musicEncoded = false;
    if (!run.music.failed && captured.frames == run.endFrame - run.firstFrame) {
        feedReadyMusic(run, true);
        musicEncoded = !run.music.failed && run.music.fed == samples && finishMusic(run.music);
    }
    if (!musicEncoded) abandonMusic(run.music);
    CaptureFiles& files = run.files;
    if (ftruncate(files.audioFd, off_t(4 * samples)) != 0) {
        error = files.audioPath + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    const std::string& music = musicEncoded ? run.music.path : files.audioPath;
    return joinSegments(run.encoder, captured.segments, files.work + "/segments.ffconcat", music, musicEncoded,
                        files.target.temporary, error) &&
           commitOutput(files.target, error);
}

// The output put in place from what the jobs completed; false, having said why, when it failed.
bool keepOutput(Run& run, const Captured& captured, int stoppedBy) {
    const std::string& output = run.options.output;
    if (captured.frames == 0) {
        if (stoppedBy)
            std::fprintf(stderr, "quarzel: stopped before the first frame; %s is left as it was\n", output.c_str());
        else
            std::fprintf(stderr, "quarzel: nothing was captured\n");
        return false;
    }
    if (terminationAbandoned()) {
        std::fprintf(stderr, "quarzel: stopped again; %s is left as it was\n", output.c_str());
        return false;
    }
    std::string error;
    if (run.video ? !joinVideo(run, captured, error) : !commitFrames(run, captured.frames, error)) {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
        return false;
    }
    run.files.kept = true;
    uint64_t bytes = run.video ? fileBytes(run.files.target.finalPath) : folderBytes(run, captured.frames);
    std::printf("%s: %s\n", output.c_str(), sizeText(bytes).c_str());
    return true;
}

// Told once the output is in place, so that it never counts frames that were not kept.
void printSummary(const Run& run, const Captured& captured, double seconds, bool capped) {
    const FrameRate& rate = run.options.rate;
    double videoSeconds = double(captured.frames) / framesPerSecond(rate);
    std::string more = run.jobs.size() > 1 ? ", " + std::to_string(run.jobs.size()) + " jobs" : "";
    // What a start deep into the demo cost: the longest run-up of any job, before its first frame.
    char runUp[48] = "";
    if (captured.runUpMs >= 0) std::snprintf(runUp, sizeof runUp, ", run-up %.1f s", captured.runUpMs / 1000.0);
    more += runUp;
    std::fprintf(stderr, "capture: %lld frames, %.2f s of video at %g fps, rendered in %.1f s (%.1f frames a second)%s\n",
                 static_cast<long long>(captured.frames), videoSeconds, framesPerSecond(rate), seconds,
                 seconds > 0 ? double(captured.frames) / seconds : 0.0, more.c_str());
    std::string parts = partsText(captured.partStarts, rate);
    if (!parts.empty()) std::fprintf(stderr, "capture: parts %s\n", parts.c_str());
    if (capped)
        std::fprintf(stderr, "capture: the music ended and restarted the demo clock before the demo's end; "
                             "stopped at %s, the demo's length\n", demoEndText().c_str());
    std::fflush(stderr);
}

}  // namespace

int captureDemo(const CaptureOptions& options, int* stoppedBy) {
    *stoppedBy = 0;
    Run run;
    run.options = options;
    const FrameRate& rate = options.rate;
    run.firstFrame = firstFrameFrom(rate, options.fromMs);
    // Without --to: up to the frame that passes the last part's end, which is where the demo ends
    // when its music outlasts it. A shorter track restarts the demo clock and would keep the demo
    // from ever getting there; the capture ends at the same frame then.
    run.endFrame = options.toMs >= 0 ? firstFrameFrom(rate, options.toMs) : firstFrameFrom(rate, demoEndMs) + 1;
    if (run.endFrame <= run.firstFrame) run.endFrame = run.firstFrame + 1;
    int64_t frames = run.endFrame - run.firstFrame;
    int jobCount = jobCountFor(options, frames);
    std::string error;
    if (!prepare(run, jobCount, error) || !openAudio(run, error)) {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
        return 2;
    }

    CaptureSession session;
    run.reports = std::make_unique<JobReports>(jobCount);
    CaptureSpan shape;
    shape.options = options;
    shape.video = run.video;
    shape.settings = run.encoder;
    shape.frameFolder = run.files.work;
    shape.audioFd = run.files.audioFd;
    shape.audioOffset = run.files.audioOffset;
    run.jobs = splitIntoJobs(shape, run.firstFrame, run.endFrame, *run.reports);
    auto started = std::chrono::steady_clock::now();
    std::string failure;
    int code = runJobs(session, run.jobs, run.progress, {startMusicBeside, feedMusicWhileRendering, &run}, failure);
    *stoppedBy = terminationStop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    Captured captured = capturedSpans(run.jobs);
    bool capped = options.toMs < 0 && code == 0 && !*stoppedBy && !captured.demoEnded && captured.frames == frames;
    // The capture's own frame rate: frames written over the whole time, run-up and start included
    // (the run-up's frames are drawn too, but at 1 x 1, and would make a span look fast).
    if (code == 0 && captured.frames > 0) std::printf("fps: %2.2f\n", seconds > 0 ? double(captured.frames) / seconds : 0.0);
    std::fflush(stdout);
    if (!failure.empty()) std::fprintf(stderr, "quarzel: %s\n", failure.c_str());

    bool kept = code == 0 && keepOutput(run, captured, *stoppedBy);
    if (kept) printSummary(run, captured, seconds, capped);
    if (!kept && code == 0 && captured.frames > 0 && !terminationAbandoned()) code = 2;
    // A report that did not arrive (standard output closed or full) is a failure of its own.
    if (!standardOutputWritten("quarzel") && code == 0) code = 2;
    std::fflush(stderr);
    if (*stoppedBy && code == 0) code = 128 + *stoppedBy;
    return code;
}
