// The jobs of a capture: its frames split into spans, each rendered by a job in a process of its own
// (or in this process when there is one job), their reports in memory shared with this process,
// and the supervision that waits for them, passes the stop signals on and draws the progress of
// them all. What the spans add up to once they are done is read back here too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_session.h"
#include "capture/capture_span.h"
#include "capture/video_encoder.h"
#include "demo/demo.h"

struct Job {
    CaptureSpan span;
    SpanReport* report = nullptr;
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    int log = -1;  // its standard error, in memory: a full disk must not silence it
};

// The jobs' reports and logs, owned: in shared memory when the jobs run in processes of their own.
struct JobReports {
    explicit JobReports(int count);
    ~JobReports();
    JobReports(const JobReports&) = delete;
    JobReports& operator=(const JobReports&) = delete;
    SpanReport* reports = nullptr;
    int count = 0;
    std::vector<int> logs;
};

// The jobs a capture of `frames` frames uses: --jobs, or one for every few cores of the machine
// (fewer at large sizes), but no span shorter than is worth a process of its own.
int jobCountFor(const CaptureOptions& options, int64_t frames);

// Frames [first, end) of the run in `count` spans of nearly equal length, each like `shape` (the
// options, the output and the audio file they share) with its own frames, segment and report.
std::vector<Job> splitIntoJobs(const CaptureSpan& shape, int64_t first, int64_t end, JobReports& reports);

// What the capture does beside jobs in processes of their own: `started` once they are all
// forked (so that what it starts is not inherited by them), `idle` between looks at them, which
// must not block. Both get `user`.
struct JobsBeside {
    void (*started)(void* user) = nullptr;
    void (*idle)(void* user) = nullptr;
    void* user = nullptr;
};

// Runs every job to its end and returns the exit code of the first that failed, whose own words go
// to standard error (0 when none did; with one job, its `failure` is returned instead of printed).
int runJobs(CaptureSession& session, std::vector<Job>& jobs, Progress& progress, const JobsBeside& beside,
            std::string& failure);

// The first frame whose samples may not all be in the audio file yet: the spans in order, a job
// that ended well counting whole, and of the first other one the frames before the one it is on
// (a job writes a frame's samples just after counting the frame).
int64_t firstFrameWithoutMusic(const std::vector<Job>& jobs, int64_t endFrame);

// What is complete: the spans in order, up to the first that was cut short.
struct Captured {
    std::vector<Segment> segments;
    int64_t frames = 0;
    int64_t partStarts[demoPartCount + 1];  // the first frame of each part; -1: none
    bool demoEnded = false;
    int runUpMs = -1;  // the longest run-up of any job, -1 when none had one
};
Captured capturedSpans(const std::vector<Job>& jobs);
