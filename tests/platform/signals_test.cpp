// SIGHUP, the signal of a closed terminal, is answered as SIGINT and SIGTERM are in every mode, and
// the staged mode's long loops unwind to their driver instead of ending the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/signals.h"
#include "tests/support/scratch.h"

namespace {

// readdir also lists "." and "..", which are left out so that an emptied folder compares equal to
// an empty list. The names stay in readdir's order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

TEST(Signals, SigHupEndsTheProcessAndItsPendingOutputInEveryEndingMode) {
    struct Mode {
        const char* what;
        void (*end)();
    };
    // In the first mode the process ends inside raise. In the second raise returns with the signal
    // noted, and endIfTerminationPending ends the process.
    const Mode modes[] = {
        {"the tools' mode, at once", [] { removeOutputsOnTermination(), raise(SIGHUP); }},
        {"play's mode, at the next look", [] { watchTerminationSignals(), raise(SIGHUP), endIfTerminationPending(); }},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        ScratchDir dir;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFile out;
            std::string error;
            // 5 stands for a failed setup and 4 for an ending that returned; either fails the
            // WIFSIGNALED check below.
            if (!beginOutput(out, dir.file("out"), error) || !writeOutput(out, "x", 1, error)) _exit(5);
            mode.end();
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGHUP);
        EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{});
    }
}

TEST(Signals, TheStagedModeCountsSignalsAndUnwindsLongLoops) {
    KeptSignals kept;
    // This runs in the test process itself, so the former handlers are kept in order to be put
    // back at the end.
    watchTerminationSignals(TerminationMode::staged, &kept);
    endIfTerminationPending();  // nothing noted: returns
    raise(SIGHUP);
    // One signal asks for a stop but does not yet count as abandoning.
    EXPECT_EQ(terminationStop(), SIGHUP);
    EXPECT_FALSE(terminationAbandoned());
    int unwound = 0;
    try {
        // The same call that returned above now throws. unwound stays 0 if it does not.
        endIfTerminationPending();
    } catch (const TerminationStop& stop) {
        unwound = stop.signal;
    }
    EXPECT_EQ(unwound, SIGHUP);
    // A second signal, even of another kind, turns the stop into abandoning.
    raise(SIGINT);
    EXPECT_TRUE(terminationAbandoned());
    restoreSignals(kept);
    struct sigaction now = {};
    // With a null new action sigaction only reads the current one.
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, kept.hangUp.sa_handler) << "not put back";
}

}  // namespace
