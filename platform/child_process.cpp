/*
 * Translates a ChildSpec into posix_spawn's file actions, attributes and null-terminated arrays,
 * then starts the program. The pid it returns goes to waitChild, which reaps the child and gives
 * back the raw wait status, to be read with WIFEXITED and its kin.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

pid_t spawnChild(const ChildSpec& launch, std::string& error) {
    if (launch.argv.empty()) {
        error = "no program to start";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    // The actions run in the child in list order, after the folder change, so a relative path
    // opens under workDir. Later entries see earlier ones: 1 from 5, then 2 from 1, sends both to
    // 5.
    for (const ChildDescriptor& descriptor : launch.descriptors) {
        if (descriptor.parent < 0 && !descriptor.path.empty())
            posix_spawn_file_actions_addopen(&actions, descriptor.child, descriptor.path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (descriptor.parent < 0)
            posix_spawn_file_actions_addopen(&actions, descriptor.child, "/dev/null",
                                             descriptor.child == 0 ? O_RDONLY : O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, descriptor.parent, descriptor.child);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the signal mask survive exec, unlike handlers, so both are reset
    // explicitly.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigset_t none;
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (launch.ownProcessGroup) flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&attributes, flags);
    // Group 0 means a new group numbered by the child's own pid; it counts only with
    // POSIX_SPAWN_SETPGROUP set.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);

    // These arrays borrow the strings inside `launch`, which must stay unchanged until the spawn
    // call returns.
    std::vector<char*> argv;
    for (const std::string& argument : launch.argv) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& variable : launch.environment) environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char** envp = launch.replaceEnvironment ? environment.data() : environ;

    pid_t pid = -1;
    int spawned = launch.searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp)
                                  : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        error = launch.argv[0] + ": cannot start it (" + std::strerror(spawned) + ")";
        return -1;
    }
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
