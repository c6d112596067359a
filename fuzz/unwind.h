// Fatal reports that unwind: while an UnwindFatalReports lives, fatalReport's exit step throws a
// FatalUnwind instead of ending the process, so one input's error path returns to the harness and
// the next input can run. Every reader's error path must be safe to unwind (RAII, nothing held).
#pragma once

#include <string>

struct FatalUnwind {
    int code;
    std::string caption;
    std::string text;
};

struct UnwindFatalReports {
    UnwindFatalReports();
    ~UnwindFatalReports();
    UnwindFatalReports(const UnwindFatalReports&) = delete;
    UnwindFatalReports& operator=(const UnwindFatalReports&) = delete;
};
