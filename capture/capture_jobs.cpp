#include "capture/capture_jobs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/file_bytes.h"

namespace {

// Unless --jobs says otherwise, spans shorter than this are not worth a process of their own: each
// one starts the demo, Mesa and an encoder and runs up to its start.
constexpr int64_t shortestSpanFrames = 30;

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
    if (null >= 0) dup2(null, STDOUT_FILENO);
    if (job.log >= 0) dup2(job.log, STDERR_FILENO);
    std::string failure;
    int code = captureSpan(session, job.span, failure);
    if (!failure.empty()) std::fprintf(stderr, "quarzel: %s\n", failure.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

int64_t totalWritten(const std::vector<Job>& jobs) {
    int64_t total = 0;
    for (const Job& job : jobs) total += job.report->written.load();
    return total;
}

// Reaps the jobs that have ended; true while any still runs.
bool reapJobs(std::vector<Job>& jobs) {
    bool running = false;
    for (Job& job : jobs) {
        if (job.ended) continue;
        if (waitpid(job.pid, &job.status, WNOHANG) == job.pid)
            job.ended = true;
        else
            running = true;
    }
    return running;
}

// The progress of the first job still writing, or of the last.
void showJobsProgress(const std::vector<Job>& jobs, Progress& progress) {
    const Job* shown = &jobs.back();
    for (const Job& job : jobs) {
        if (job.report->written.load() < job.span.endFrame - job.span.firstFrame) {
            shown = &job;
            break;
        }
    }
    showProgress(progress, totalWritten(jobs), shown->report->part.load(), float(shown->report->demoMs.load()) / 100.0f);
}

// Waits for every job, passing the stop signals on and drawing the progress of them all.
void superviseJobs(std::vector<Job>& jobs, Progress& progress, const JobsBeside& beside) {
    int forwarded = 0;  // signals passed on: one to finish, a second to abandon
    int64_t total = 0;
    for (const Job& job : jobs) total += job.span.endFrame - job.span.firstFrame;
    startProgress(progress, "capture", total);
    for (;;) {
        int wanted = terminationAbandoned() ? 2 : terminationStop() ? 1 : 0;
        for (; forwarded < wanted; ++forwarded)
            for (Job& job : jobs)
                if (!job.ended) kill(job.pid, SIGTERM);
        bool running = reapJobs(jobs);
        showJobsProgress(jobs, progress);
        if (!running) break;
        if (beside.idle) beside.idle(beside.user);
        usleep(50000);
    }
    endProgress(progress);
}

// The first job that failed tells why, in its own words; its exit code.
int reportFailedJob(const std::vector<Job>& jobs) {
    for (const Job& job : jobs) {
        int code = WIFEXITED(job.status) ? WEXITSTATUS(job.status) : 128 + WTERMSIG(job.status);
        if (code == 0) continue;
        std::string log = job.log >= 0 ? descriptorText(job.log) : "";
        if (!WIFEXITED(job.status))
            log += "quarzel: a capture job ended by signal " + std::to_string(WTERMSIG(job.status)) + "\n";
        else if (log.empty())
            log = "quarzel: a capture job failed with exit code " + std::to_string(code) + " and said nothing\n";
        std::fputs(log.c_str(), stderr);
        return code;
    }
    return 0;
}

int defaultJobs(const CaptureOptions& options) {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores < 1) cores = 1;
    // Each job takes one core to rasterise and, up to about a megapixel, about two for its encoder;
    // above it the encoder's faster preset (see videoSettingsFor) needs about one. Beyond eight jobs
    // the processes contend for memory bandwidth more than they add.
    bool small = int64_t(options.width) * options.height <= 1000000;
    long jobs = std::min<long>(cores / (small ? 3 : 2), 8);
    return int(std::max<long>(jobs, 1));
}

}  // namespace

int captureJobsFor(const CaptureOptions& options) {
    return options.jobs > 0 ? options.jobs : defaultJobs(options);
}

int jobCountFor(const CaptureOptions& options, int64_t frames) {
    int64_t spans = options.jobs > 0 ? frames : frames / shortestSpanFrames;
    return int(std::clamp<int64_t>(spans, 1, captureJobsFor(options)));
}

JobReports::JobReports(int jobs) : count(jobs) {
    size_t bytes = sizeof(SpanReport) * size_t(count);
    void* memory = count > 1 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                             : ::operator new(bytes);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    reports = static_cast<SpanReport*>(memory);
    for (int k = 0; k < count; ++k) new (&reports[k]) SpanReport;
    // One job runs in this process and says what it has to say itself.
    if (count > 1)
        for (int k = 0; k < count; ++k) logs.push_back(memoryFile("capture-job"));
}

JobReports::~JobReports() {
    for (int fd : logs)
        if (fd >= 0) close(fd);
    for (int k = 0; k < count; ++k) reports[k].~SpanReport();
    if (count > 1)
        munmap(reports, sizeof(SpanReport) * size_t(count));
    else
        ::operator delete(reports);
}

std::vector<Job> splitIntoJobs(const CaptureSpan& shape, int64_t first, int64_t end, JobReports& reports) {
    int count = reports.count;
    int64_t frames = end - first;
    std::vector<Job> jobs(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Job& job = jobs[size_t(k)];
        job.report = &reports.reports[k];
        for (int64_t& start : job.report->partStarts) start = -1;
        job.log = reports.logs.empty() ? -1 : reports.logs[size_t(k)];
        CaptureSpan& span = job.span;
        span = shape;
        span.firstFrame = first + frames * k / count;
        span.endFrame = first + frames * (k + 1) / count;
        span.captureFirst = first;
        char name[32];
        std::snprintf(name, sizeof name, "/segment-%03d.nut", k);
        span.segment = shape.frameFolder + name;
        span.progress = count == 1;
        span.progressTotal = frames;
        span.report = job.report;
    }
    return jobs;
}

int runJobs(CaptureSession& session, std::vector<Job>& jobs, Progress& progress, const JobsBeside& beside,
            std::string& failure) {
    if (jobs.size() == 1) {
        int code = captureSpan(session, jobs[0].span, failure);
        jobs[0].ended = true;
        return code;
    }
    pid_t parent = getpid();
    for (Job& job : jobs) startJob(session, job, parent);
    if (beside.started) beside.started(beside.user);
    superviseJobs(jobs, progress, beside);
    return reportFailedJob(jobs);
}

int64_t firstFrameWithoutMusic(const std::vector<Job>& jobs, int64_t endFrame) {
    for (const Job& job : jobs) {
        int64_t length = job.span.endFrame - job.span.firstFrame;
        int64_t written = job.report->written.load();
        bool whole = job.ended && WIFEXITED(job.status) && WEXITSTATUS(job.status) == 0 && written == length;
        if (!whole) return job.span.firstFrame + std::max<int64_t>(written - 1, 0);
    }
    return endFrame;
}

Captured capturedSpans(const std::vector<Job>& jobs) {
    Captured captured;
    for (int64_t& start : captured.partStarts) start = -1;
    for (const Job& job : jobs) captured.runUpMs = std::max(captured.runUpMs, job.report->runUpMs.load());
    for (const Job& job : jobs) {
        int64_t spanWritten = job.report->written.load();
        for (int part = 1; part <= demoPartCount; ++part)
            if (captured.partStarts[part] < 0 && job.report->partStarts[part] >= 0)
                captured.partStarts[part] = captured.frames + job.report->partStarts[part];
        if (spanWritten > 0) captured.segments.push_back({job.span.segment, spanWritten});
        captured.frames += spanWritten;
        captured.demoEnded = captured.demoEnded || job.report->demoEnded;
        if (spanWritten < job.span.endFrame - job.span.firstFrame) break;
    }
    return captured;
}
