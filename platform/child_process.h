// Child processes: the one way the programs (the capture's ffmpeg) and the tests start another
// program. The child starts with SIGINT, SIGTERM, SIGHUP and SIGPIPE at their defaults and no signal
// blocked, whatever this process does with them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One of the child's descriptors: `child` becomes a copy of this process's `parent`; or, when
// `parent` is -1, the file `path` opened for writing (made or emptied, mode 0600), or /dev/null
// (read-only for 0, write-only otherwise) without a path. Descriptors that no entry names are
// inherited unless they are close-on-exec.
struct ChildDescriptor {
    int child;
    int parent;
    std::string path = "";
};

struct ChildSpec {
    std::vector<std::string> argv;          // argv[0]: a path, or with searchPath a name on PATH
    bool searchPath = false;
    std::string workDir;                    // empty: this process's own
    bool replaceEnvironment = false;        // with `environment` ("NAME=value"), else inherited
    std::vector<std::string> environment;
    std::vector<ChildDescriptor> descriptors;
    bool ownProcessGroup = false;           // Ctrl+C on the terminal then reaches only this process
};

// The child's pid, or -1 with the reason in `error` (naming the program) when it could not start.
pid_t spawnChild(const ChildSpec& launch, std::string& error);

// Waits for the child to end, across signals; its wait status.
int waitChild(pid_t pid);
