// A PulseAudio of the test's own with a null sink "probe", on a socket in a folder of its own, for
// the tests that play the demo to a real sound server.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch.h"

struct SoundServer {
    ScratchDir dir;
    ChildProcess process;
    std::string address() const { return "unix:" + dir.file("native"); }

    // False when PulseAudio does not come up. suspendOnIdle loads module-suspend-on-idle with a
    // one-second timeout, so that an idle sink is asleep when a player arrives and has to wake.
    bool start(bool suspendOnIdle = false);
    // The environment that sends a child's SDL sound to this server.
    std::vector<EnvChange> clientEnv() const;
    ~SoundServer();  // a stopped server is woken first, so that it hears the SIGTERM
};
