#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

ExitStep exitStep = exitWithReport;

[[noreturn]] void throwReport(const FatalReport& report) { throw report; }

}  // namespace

void exitWithReport(const FatalReport& report) { std::exit(report.code); }

ExitStep setExitStep(ExitStep step) {
    ExitStep replaced = exitStep;
    exitStep = step ? step : exitWithReport;
    return replaced;
}

void endProcess(int exitCode) {
    exitStep(FatalReport{exitCode, "", ""});
    std::abort();
}

void fatalReport(const char* reportCaption, const char* reportText, int exitCode) {
    // A notice box has room for this much; standard error gets the same words.
    char caption[64];
    char text[512];
    std::snprintf(caption, sizeof caption, "%s", reportCaption);
    std::snprintf(text, sizeof text, "%s", reportText);

    // Messages of the scene loader end with a newline of their own; don't double it.
    size_t length = std::strlen(text);
    const char* newline = (length > 0 && text[length - 1] == '\n') ? "" : "\n";
    std::fprintf(stderr, "%s: %s%s", caption, text, newline);
    std::fflush(stderr);

    showNotice(caption, text);
    restoreDisplayMode();
    exitStep(FatalReport{exitCode, caption, text});
    std::abort();  // an exit step that returns is a programming error
}

ThrowFatalReports::ThrowFatalReports() {
    setNoticeDialogs(false);
    previous = setExitStep(throwReport);
}

ThrowFatalReports::~ThrowFatalReports() { setExitStep(previous); }
