#include "capture/capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "capture/capture_session.h"
#include "capture/capture_span.h"
#include "capture/frame_folder.h"
#include "capture/video_encoder.h"
#include "platform/output_file.h"
#include "runtime/runtime.h"

namespace {

// Unless --jobs says otherwise, spans shorter than this are not worth a process of their own: each
// one starts the demo, Mesa and an encoder and runs up to its start.
constexpr int64_t shortestSpanFrames = 30;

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

// A folder of the capture's own for its segments, frames, music and job logs: made beside the
// output, so that what is finished there moves into place by renaming.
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

int defaultJobs(const CaptureOptions& options) {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores < 1) cores = 1;
    // Each job takes one core to rasterise and, up to about a megapixel, about two for its encoder;
    // above it the encoder's faster preset (see captureDemo) needs about one. Beyond eight jobs the
    // processes contend for memory bandwidth more than they add.
    bool small = int64_t(options.width) * options.height <= 1000000;
    long jobs = std::min<long>(cores / (small ? 3 : 2), 8);
    return int(std::max<long>(jobs, 1));
}

struct Job {
    CaptureSpan span;
    SpanReport* report = nullptr;
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    std::string log;  // its standard error
};

// A job in a process of its own, in a process group of its own so that the terminal's Ctrl+C comes
// only to the capture, which passes it on once.
void startJob(CaptureSession& session, Job& job, pid_t parent) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid != 0) {
        job.pid = pid;
        return;
    }
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    int log = open(job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    if (log >= 0) dup2(log, STDERR_FILENO);
    std::string failure;
    int code = captureSpan(session, job.span, failure);
    if (!failure.empty()) std::fprintf(stderr, "quarzel: %s\n", failure.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

std::string readLog(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
        std::fclose(file);
    }
    return text;
}

bool writeAll(int fd, const void* data, size_t size, off_t at) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = pwrite(fd, bytes, size, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= size_t(done);
        at += done;
    }
    return true;
}

bool readAll(int fd, void* data, size_t size, off_t at) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t done = pread(fd, bytes, size, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= size_t(done);
        at += done;
    }
    return true;
}

struct Run {
    CaptureOptions options;
    bool video = false;
    VideoSettings encoder;
    int64_t firstFrame = 0;
    int64_t endFrame = 0;
    std::string work;
    std::string audioPath;
    int audioFd = -1;
    int64_t audioOffset = 0;
    bool madeFolder = false;  // the frames folder did not exist before
    std::vector<Job> jobs;
    SpanReport* reports = nullptr;
    Progress progress;
    AudioEncoder music;  // with jobs, the music encoded while they render (when its codec allows)
};

// The first frame whose samples may not all be in the audio file yet: the spans in order, a job
// that ended well counting whole, and of the first other one the frames before the one it is on
// (a job writes a frame's samples just after counting the frame).
int64_t firstFrameWithoutMusic(const Run& run) {
    for (const Job& job : run.jobs) {
        int64_t length = job.span.endFrame - job.span.firstFrame;
        int64_t written = job.report->written.load();
        bool whole = job.ended && WIFEXITED(job.status) && WEXITSTATUS(job.status) == 0 && written == length;
        if (!whole) return job.span.firstFrame + std::max<int64_t>(written - 1, 0);
    }
    return run.endFrame;
}

// Hands the music's encoder what the jobs have completed since; a few blocks at a time, so that
// the supervising loop stays quick to pass on a signal.
void feedReadyMusic(Run& run, int blocks) {
    if (run.music.failed) return;
    const FrameRate& rate = run.options.rate;
    int64_t ready = frameStartSample(rate, firstFrameWithoutMusic(run)) - frameStartSample(rate, run.firstFrame);
    constexpr int64_t blockFrames = 65536;
    std::vector<int16_t> block;
    for (; run.music.fed < ready && blocks > 0; --blocks) {
        int64_t frames = std::min(ready - run.music.fed, blockFrames);
        block.resize(size_t(frames) * 2);
        if (!readAll(run.audioFd, block.data(), size_t(frames) * 4, off_t(run.audioOffset + 4 * run.music.fed))) {
            abandonMusic(run.music);  // the join encodes the samples itself
            return;
        }
        if (!feedMusic(run.music, block.data(), size_t(frames))) return;
    }
}

void checkSpan(const CaptureOptions& options, std::string& error) {
    if (options.toMs >= 0 && options.toMs <= options.fromMs)
        error = "--to must come after --from";
    else if (options.fromMs >= demoEndMs)
        error = "--from is past the demo's end at 226.9 s";
}

bool prepare(Run& run, OutputFile& target, std::string& error) {
    const CaptureOptions& options = run.options;
    checkSpan(options, error);
    if (!error.empty()) return false;
    struct stat info;
    if (stat(options.output.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        error = options.output + ": " + fileTypePhrase(info.st_mode) +
                "; a capture makes a video file or a folder of frames and will not replace it";
        return false;
    }
    run.video = hasExtension(options.output) && !isFolder(options.output);
    if (run.video) {
        run.encoder.path = options.output;
        run.encoder.width = options.width;
        run.encoder.height = options.height;
        run.encoder.rate = options.rate;
        run.encoder.lossless = options.lossless;
        run.encoder.quality = options.quality;
        run.encoder.chroma444 = options.chroma444;
        if (!checkVideoSettings(run.encoder, error)) return false;
        if (!beginOutput(target, options.output, error)) return false;
        return makeWorkFolder(folderOf(target.finalPath), baseNameOf(target.finalPath), run.work, error);
    }
    if (options.quality >= 0 || options.chroma444) {
        error = std::string(options.quality >= 0 ? "--quality" : "--chroma") +
                " goes with a video (.mp4, .mkv, .webm); PNG frames are kept without loss";
        return false;
    }
    run.madeFolder = !isFolder(options.output);
    if (!checkFrameFolder(options.output, error)) return false;
    return makeWorkFolder(options.output, "frames", run.work, error);
}

int64_t totalWritten(const Run& run) {
    int64_t total = 0;
    for (const Job& job : run.jobs) total += job.report->written.load();
    return total;
}

// Waits for every job, passing the stop signals on and drawing the progress of them all.
void superviseJobs(Run& run) {
    int forwarded = 0;  // signals passed on: one to finish, a second to abandon
    startProgress(run.progress, "capture", run.endFrame - run.firstFrame);
    for (;;) {
        int wanted = captureAbandoned() ? 2 : captureStopSignal() ? 1 : 0;
        for (; forwarded < wanted; ++forwarded)
            for (Job& job : run.jobs)
                if (!job.ended) kill(job.pid, SIGTERM);
        bool running = false;
        for (Job& job : run.jobs) {
            if (job.ended) continue;
            pid_t done = waitpid(job.pid, &job.status, WNOHANG);
            if (done == job.pid)
                job.ended = true;
            else
                running = true;
        }
        const Job* shown = &run.jobs.back();
        for (const Job& job : run.jobs) {
            if (job.report->written.load() < job.span.endFrame - job.span.firstFrame) {
                shown = &job;
                break;
            }
        }
        showProgress(run.progress, totalWritten(run), shown->report->part.load(), float(shown->report->demoMs.load()) / 100.0f);
        if (!running) break;
        feedReadyMusic(run, 4);
        usleep(50000);
    }
    endProgress(run.progress);
}

std::string partsText(const int64_t* partStarts, const FrameRate& rate) {
    std::string parts;
    for (int part = 1; part <= 13; ++part) {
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
    uint64_t samples = uint64_t(frameStartSample(run.options.rate, run.firstFrame + frames) -
                                frameStartSample(run.options.rate, run.firstFrame));
    wavHeader(header, samples);
    std::string wav = folder + "/" + musicWavName;
    if (!writeAll(run.audioFd, header, sizeof header, 0) || ftruncate(run.audioFd, off_t(44 + 4 * samples)) != 0 ||
        fsync(run.audioFd) != 0) {
        error = wav + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    for (int64_t number = 0; number < frames; ++number) {
        std::string name = frameFileName(number);
        if (rename((run.work + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0) {
            error = folder + "/" + name + ": cannot put it in place (" + std::strerror(errno) + ")";
            return false;
        }
    }
    if (rename(run.audioPath.c_str(), wav.c_str()) != 0) {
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

}  // namespace

int captureJobsFor(const CaptureOptions& options) {
    return options.jobs > 0 ? options.jobs : defaultJobs(options);
}

int captureDemo(const CaptureOptions& options, int* stoppedBy) {
    *stoppedBy = 0;
    Run run;
    run.options = options;
    OutputFile target;
    std::string error;
    if (!prepare(run, target, error)) {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
        abandonOutput(target);
        removeWorkFolder(run.work);
        if (run.madeFolder) rmdir(options.output.c_str());
        return 2;
    }
    const FrameRate& rate = options.rate;
    run.firstFrame = firstFrameFrom(rate, options.fromMs);
    // Without --to: up to the frame that passes the last part's end, which is where the demo ends
    // when its music outlasts it. A shorter track restarts the demo clock and would keep the demo
    // from ever getting there; the capture ends at the same frame then.
    run.endFrame = options.toMs >= 0 ? firstFrameFrom(rate, options.toMs) : firstFrameFrom(rate, demoEndMs) + 1;
    if (run.endFrame <= run.firstFrame) run.endFrame = run.firstFrame + 1;
    int64_t frames = run.endFrame - run.firstFrame;

    int64_t spans = options.jobs > 0 ? frames : frames / shortestSpanFrames;
    int jobCount = int(std::clamp<int64_t>(spans, 1, captureJobsFor(options)));
    long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    // Each of x264's frame threads holds frames of its own. Up to about a megapixel two of them keep
    // pace with a job's renderer; one alone in a capture of one job (what a machine short of memory
    // asks for), which then stays within 200 MB at 640 x 480 (the second thread holds another 9 MB).
    // Above a megapixel the jobs share the cores, and x264's "fast" would spend two thirds of the
    // capture's processor time (at 2880 x 2160, 0.27 s a frame against the renderer's 0.1);
    // "superfast" takes 0.11 s for the same quality factor, at the same or higher fidelity (luma
    // SSIM 0.9995 against 0.9990) in about twice the bytes. Below a megapixel "fast" keeps pace,
    // and the slower presets cost time and hardly shrink the file at this quality.
    bool small = int64_t(options.width) * options.height <= 1000000;
    run.encoder.threads = small ? (jobCount == 1 ? 1 : 2) : int(std::clamp<long>((cores + jobCount - 1) / jobCount, 1, 8));
    run.encoder.lookahead = small ? 10 : 20;
    run.encoder.preset = small ? "fast" : "superfast";

    run.audioPath = run.work + (run.video ? "/music.raw" : std::string("/") + musicWavName);
    run.audioOffset = run.video ? 0 : 44;
    run.audioFd = open(run.audioPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (run.audioFd < 0) {
        std::fprintf(stderr, "quarzel: %s: cannot write it (%s)\n", run.audioPath.c_str(), std::strerror(errno));
        abandonOutput(target);
        removeWorkFolder(run.work);
        return 2;
    }

    CaptureSession session;
    size_t sharedBytes = sizeof(SpanReport) * size_t(jobCount);
    void* shared = jobCount > 1 ? mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                                : ::operator new(sharedBytes);
    run.reports = static_cast<SpanReport*>(shared);
    auto started = std::chrono::steady_clock::now();
    run.jobs.resize(size_t(jobCount));
    for (int k = 0; k < jobCount; ++k) {
        Job& job = run.jobs[size_t(k)];
        job.report = new (&run.reports[k]) SpanReport;
        for (int64_t& start : job.report->partStarts) start = -1;
        CaptureSpan& span = job.span;
        span.options = options;
        span.firstFrame = run.firstFrame + frames * k / jobCount;
        span.endFrame = run.firstFrame + frames * (k + 1) / jobCount;
        span.captureFirst = run.firstFrame;
        span.video = run.video;
        span.settings = run.encoder;
        char name[32];
        std::snprintf(name, sizeof name, "/segment-%03d.nut", k);
        span.segment = run.work + name;
        span.frameFolder = run.work;
        span.audioFd = run.audioFd;
        span.audioOffset = run.audioOffset;
        span.progress = jobCount == 1;
        span.progressTotal = frames;
        span.report = job.report;
        std::snprintf(name, sizeof name, "/job-%03d.log", k);
        job.log = run.work + name;
    }

    int code = 0;
    std::string failure;
    if (jobCount == 1) {
        Job& job = run.jobs[0];
        code = captureSpan(session, job.span, failure);
        job.ended = true;
    } else {
        pid_t parent = getpid();
        for (Job& job : run.jobs) startJob(session, job, parent);
        if (run.video && encodesMusicEarly(run.encoder)) startMusicEncoder(run.music, run.encoder, run.work + "/music.m4a");
        superviseJobs(run);
        // The first job that failed tells why, in its own words.
        for (Job& job : run.jobs) {
            int jobCode = WIFEXITED(job.status) ? WEXITSTATUS(job.status) : 128 + WTERMSIG(job.status);
            if (jobCode == 0) continue;
            std::string log = readLog(job.log);
            if (!WIFEXITED(job.status))
                log += "quarzel: a capture job ended by signal " + std::to_string(WTERMSIG(job.status)) + "\n";
            std::fputs(log.c_str(), stderr);
            code = jobCode;
            break;
        }
    }
    *stoppedBy = captureStopSignal();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // What is complete: the spans in order, up to the first that was cut short.
    std::vector<Segment> segments;
    int64_t written = 0;
    int64_t partStarts[14];
    for (int64_t& start : partStarts) start = -1;
    bool demoEnded = false;
    for (Job& job : run.jobs) {
        int64_t spanWritten = job.report->written.load();
        for (int part = 1; part <= 13; ++part)
            if (partStarts[part] < 0 && job.report->partStarts[part] >= 0) partStarts[part] = written + job.report->partStarts[part];
        if (spanWritten > 0) segments.push_back({job.span.segment, spanWritten});
        written += spanWritten;
        demoEnded = demoEnded || job.report->demoEnded;
        if (spanWritten < job.span.endFrame - job.span.firstFrame) break;
    }
    bool capped = options.toMs < 0 && code == 0 && !*stoppedBy && !demoEnded && written == frames;

    // The demo's exit step has printed the frame rate when a single job ran the demo to its end.
    // Otherwise the capture's own: frames written over the whole time, run-up and start included
    // (the run-up's frames are drawn too, but at 1 x 1, and would make a span look fast).
    if (code == 0 && (jobCount > 1 || !demoEnded)) std::printf("fps: %2.2f\n", seconds > 0 ? double(written) / seconds : 0.0);
    std::fflush(stdout);

    if (!failure.empty()) std::fprintf(stderr, "quarzel: %s\n", failure.c_str());
    bool done = false;
    if (code != 0) {
        // Nothing of a failed capture is kept.
    } else if (written == 0) {
        if (!*stoppedBy) std::fprintf(stderr, "quarzel: nothing was captured\n");
    } else if (captureAbandoned()) {
        std::fprintf(stderr, "quarzel: stopped again; %s is left as it was\n", options.output.c_str());
    } else if (run.video) {
        int64_t samples = frameStartSample(rate, run.firstFrame + written) - frameStartSample(rate, run.firstFrame);
        std::fprintf(stderr, "capture: joining %zu segment%s and the music\n", segments.size(), segments.size() == 1 ? "" : "s");
        std::fflush(stderr);
        // The music encoded beside the frames is used when it holds every sample of the video: all
        // spans complete. Otherwise (stopped early) the join encodes the samples kept.
        bool musicEncoded = false;
        if (!run.music.failed && written == frames) {
            feedReadyMusic(run, 1 << 30);
            musicEncoded = run.music.fed == samples && finishMusic(run.music);
        }
        if (!musicEncoded) abandonMusic(run.music);
        if (ftruncate(run.audioFd, off_t(4 * samples)) != 0) {
            error = run.audioPath + ": cannot write it (" + std::strerror(errno) + ")";
        } else if (joinSegments(run.encoder, segments, run.work + "/segments.ffconcat",
                                musicEncoded ? run.music.path : run.audioPath, musicEncoded, target.temporary, error) &&
                   commitOutput(target, error)) {
            done = true;
            std::printf("%s: %s\n", options.output.c_str(), sizeText(fileBytes(target.finalPath)).c_str());
        }
        if (!done) std::fprintf(stderr, "quarzel: %s\n", error.c_str());
    } else if (commitFrames(run, written, error)) {
        done = true;
        std::printf("%s: %s\n", options.output.c_str(), sizeText(folderBytes(run, written)).c_str());
    } else {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
    }
    // Told once the output is in place, so that it never counts frames that were not kept.
    if (done) {
        double videoSeconds = double(written) / framesPerSecond(rate);
        std::string more = jobCount > 1 ? ", " + std::to_string(jobCount) + " jobs" : "";
        // What a start deep into the demo cost: the longest run-up of any job, before its first frame.
        int runUpMs = -1;
        for (const Job& job : run.jobs) runUpMs = std::max(runUpMs, job.report->runUpMs.load());
        char runUp[48] = "";
        if (runUpMs >= 0) std::snprintf(runUp, sizeof runUp, ", run-up %.1f s", runUpMs / 1000.0);
        more += runUp;
        std::fprintf(stderr, "capture: %lld frames, %.2f s of video at %g fps, rendered in %.1f s (%.1f frames a second)%s\n",
                     static_cast<long long>(written), videoSeconds, framesPerSecond(rate), seconds,
                     seconds > 0 ? double(written) / seconds : 0.0, more.c_str());
        std::string parts = partsText(partStarts, rate);
        if (!parts.empty()) std::fprintf(stderr, "capture: parts %s\n", parts.c_str());
        if (capped)
            std::fprintf(stderr, "capture: the music ended and restarted the demo clock before the demo's end; "
                                 "stopped at %.1f s, the demo's length\n", double(demoEndMs - 1) / 1000.0);
        std::fflush(stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (!done && code == 0 && written > 0 && !captureAbandoned()) code = 2;

    if (run.music.child >= 0) abandonMusic(run.music);
    close(run.audioFd);
    abandonOutput(target);
    removeWorkFolder(run.work);
    if (!done && run.madeFolder) rmdir(options.output.c_str());
    for (Job& job : run.jobs) job.report->~SpanReport();
    if (jobCount > 1)
        munmap(shared, sharedBytes);
    else
        ::operator delete(shared);
    if (*stoppedBy && code == 0) code = 128 + *stoppedBy;
    return code;
}
