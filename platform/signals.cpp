#include "platform/signals.h"

#include <unistd.h>

#include "platform/output_file.h"
#include "platform/platform.h"

namespace {

volatile sig_atomic_t pendingSignal = 0;  // noted
volatile sig_atomic_t stopSignal = 0;     // staged: the first
volatile sig_atomic_t abandoned = 0;      // staged: a second
volatile sig_atomic_t currentMode = int(TerminationMode::noted);

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteSignal(int signal) { pendingSignal = signal; }

void removeAndEnd(int signal) {
    removePendingOutputs();
    endBySignalNow(signal);
}

// The first signal asks for a clean end; a second one, when that end takes too long, for an end
// without a file; a third, should even that not come, ends the process at once.
void noteStage(int signal) {
    if (!stopSignal) {
        stopSignal = signal;
    } else if (!abandoned) {
        abandoned = 1;
    } else {
        removeAndEnd(signal);
    }
}

void install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, previous);
}

}  // namespace

void watchTerminationSignals(TerminationMode mode, KeptSignals* kept) {
    pendingSignal = 0;
    stopSignal = 0;
    abandoned = 0;
    currentMode = int(mode);
    void (*handler)(int) = mode == TerminationMode::noted ? noteSignal
                           : mode == TerminationMode::staged ? noteStage
                                                             : removeAndEnd;
    int flags = mode == TerminationMode::endAtOnce ? 0 : SA_RESTART;
    struct sigaction* previous[] = {kept ? &kept->interrupt : nullptr, kept ? &kept->terminate : nullptr,
                                    kept ? &kept->hangUp : nullptr};
    for (int i = 0; i < 3; ++i) install(endingSignals[i], handler, flags, previous[i]);
    if (mode == TerminationMode::staged) {
        install(SIGPIPE, SIG_IGN, 0, kept ? &kept->brokenPipe : nullptr);
        install(SIGXFSZ, SIG_IGN, 0, kept ? &kept->fileSize : nullptr);
    } else if (kept) {
        sigaction(SIGPIPE, nullptr, &kept->brokenPipe);
        sigaction(SIGXFSZ, nullptr, &kept->fileSize);
    }
    if (kept) kept->kept = true;
}

void restoreSignals(const KeptSignals& kept) {
    if (!kept.kept) return;
    sigaction(SIGINT, &kept.interrupt, nullptr);
    sigaction(SIGTERM, &kept.terminate, nullptr);
    sigaction(SIGHUP, &kept.hangUp, nullptr);
    sigaction(SIGPIPE, &kept.brokenPipe, nullptr);
    sigaction(SIGXFSZ, &kept.fileSize, nullptr);
    currentMode = int(TerminationMode::noted);
}

int pendingTerminationSignal() { return pendingSignal; }
int terminationStop() { return stopSignal; }
bool terminationAbandoned() { return abandoned != 0; }
void noteTerminationStop(int signal) { noteStage(signal); }

void endIfTerminationPending() {
    if (currentMode == int(TerminationMode::staged)) {
        if (int signal = stopSignal) throw TerminationStop{signal};
        return;
    }
    if (int signal = pendingSignal) endBySignal(signal);
}

void endBySignal(int signal) {
    restoreDisplayMode();
    removePendingOutputs();  // an output cut short by the signal is never left behind
    endBySignalNow(signal);
}

void endBySignalNow(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Called from a handler of this signal too, where the signal is blocked until it returns.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);  // only if the default action did not end the process
}
