#include <signal.h>
#include <unistd.h>

#include "platform/output_file.h"
#include "platform/platform.h"

namespace {

volatile sig_atomic_t pendingSignal = 0;

void noteSignal(int signal) { pendingSignal = signal; }

}  // namespace

void watchTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int pendingTerminationSignal() { return pendingSignal; }

void endIfTerminationPending() {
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
