// The signals that ask a program to end: SIGINT (Ctrl+C), SIGTERM and SIGHUP (a closed terminal, a
// dropped ssh session), answered alike in every program, in one of the modes below. No X, audio or
// heap call ever runs inside a handler: the handlers only note the signal, or remove the pending
// outputs (unlink alone) and end the process.
#pragma once

#include <signal.h>

enum class TerminationMode {
    // Play and --check: a flag, which the timeline checks once per step and a notice waiting for
    // its OK gives up on; the long loops (reading the library, decoding) end the process by the
    // signal through endIfTerminationPending.
    noted,
    // Tools with no loop that checks: the pending outputs are removed at once and the process ends
    // by the signal.
    endAtOnce,
    // Offline runs that finish their output when stopped: the first signal is noted for
    // terminationStop() (finish what is done), a second one for terminationAbandoned() (stop every
    // wait, finish nothing), and a third ends the process by it on the spot. The long loops unwind
    // to the run's driver by throwing TerminationStop. SIGPIPE and SIGXFSZ are ignored, so that a
    // child that stopped reading or a file grown past the size limit fails a write, which is
    // reported, rather than ending the process with its temporaries left behind; children inherit
    // that (child_process.h puts SIGPIPE back for them).
    staged,
};

// What a mode replaced, so that a run that changes the handlers for a while can put them back.
struct KeptSignals {
    struct sigaction interrupt = {}, terminate = {}, hangUp = {}, brokenPipe = {}, fileSize = {};
    bool kept = false;
};

// Installs the mode's handlers for SIGINT, SIGTERM and SIGHUP and clears what an earlier run noted.
// `kept` (may be null) gets the handlers replaced.
void watchTerminationSignals(TerminationMode mode = TerminationMode::noted, KeptSignals* kept = nullptr);
// Puts back what watchTerminationSignals replaced.
void restoreSignals(const KeptSignals& kept);

// The tools' mode, by the name they call it.
inline void removeOutputsOnTermination() { watchTerminationSignals(TerminationMode::endAtOnce); }

// noted: the signal number, 0 while none has arrived.
int pendingTerminationSignal();

// staged: the first signal, 0 while none has arrived; whether a second one came; and the same as if
// a signal had arrived (a job told by its parent through its own channel).
int terminationStop();
bool terminationAbandoned();
void noteTerminationStop(int signal);

// Thrown by endIfTerminationPending in the staged mode: the run stops where it is and its driver
// finishes what it has.
struct TerminationStop {
    int signal = 0;
};

// For long loops outside the timeline: in the noted mode ends the process by a signal noted, in the
// staged mode throws TerminationStop once a stop is noted; else returns at once.
void endIfTerminationPending();

// Ends the process by the signal's default action, so that the parent sees how it ended. A
// switched display mode is put back and unfinished outputs are removed first.
[[noreturn]] void endBySignal(int signal);

// endBySignal's last step, safe inside a signal handler: the default action of the signal, with
// the signal unblocked so that it takes effect at once.
[[noreturn]] void endBySignalNow(int signal);
