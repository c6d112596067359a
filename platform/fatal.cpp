#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

void exitProcess(int exitCode) { std::exit(exitCode); }

ExitStep exitStep = exitProcess;
char caption[64];
char text[512];

}  // namespace

void setExitStep(ExitStep step) { exitStep = step ? step : exitProcess; }

const char* lastFatalCaption() { return caption; }
const char* lastFatalText() { return text; }

void endProcess(int exitCode) {
    caption[0] = '\0';
    text[0] = '\0';
    exitStep(exitCode);
    std::abort();
}

void fatalReport(const char* reportCaption, const char* reportText, int exitCode) {
    std::snprintf(caption, sizeof caption, "%s", reportCaption);
    std::snprintf(text, sizeof text, "%s", reportText);

    // Messages of the scene loader end with a newline of their own; don't double it.
    size_t length = std::strlen(text);
    const char* newline = (length > 0 && text[length - 1] == '\n') ? "" : "\n";
    std::fprintf(stderr, "%s: %s%s", caption, text, newline);
    std::fflush(stderr);

    showNotice(caption, text);
    restoreDisplayMode();
    exitStep(exitCode);
    std::abort();  // an exit step that returns is a programming error
}
