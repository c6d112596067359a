/*
 * Starts children with their output going to files, finds out by polling whether they have ended,
 * and reads the files back. isRunning and waitProcess both go through reap, which stores the wait
 * status in the ChildProcess, because a pid can be waited for only once. startProcess comes first
 * and waitProcess last: it clears the pid and deletes both files, so text has to be looked for
 * before that.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/child_process.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each child of this process its own file names, while the pid in the name keeps test
// programs running side by side apart. It is a plain int, so children are started from one thread
// at a time.
int counter = 0;

// Reaps the child if it has ended; true when it has.
bool reap(ChildProcess& child) {
    // The first result is final: a second waitpid would fail, or meet a newer child that was given
    // the same pid.
    if (child.ended) return true;
    if (child.pid <= 0) return false;
    // With WNOHANG waitpid returns 0 while the child still runs, so this does not block.
    if (waitpid(child.pid, &child.status, WNOHANG) != child.pid) return false;
    child.ended = true;
    return true;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void startProcess(ChildProcess& child, const std::vector<std::string>& argv, const std::string& workDir,
                  const std::vector<EnvChange>& env) {
    std::string stem = (std::filesystem::temp_directory_path() /
                        ("quarzel-child-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
                           .string();
    child.outPath = stem + ".out";
    child.errPath = stem + ".err";

    ChildSpec launch;
    launch.argv = argv;
    launch.searchPath = true;
    launch.workDir = workDir;
    launch.replaceEnvironment = true;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        bool changed = false;
        // The comparison takes in the "=": a change to PATH drops "PATH=/bin" but keeps
        // "PATHEXT=x". Variables to be set are dropped here too and appended below, so the child
        // does not get two entries for one.
        for (const EnvChange& change : env)
            if (variable.compare(0, change.name.size() + 1, change.name + "=") == 0) changed = true;
        if (!changed) launch.environment.push_back(variable);
    }
    for (const EnvChange& change : env)
        if (change.set) launch.environment.push_back(change.name + "=" + change.value);

    int out = open(child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) throw std::runtime_error("cannot open the output files of a child");
    launch.descriptors = {{0, -1}, {1, out}, {2, err}};
    std::string error;
    pid_t pid = spawnChild(launch, error);
    close(out);
    close(err);
    child.ended = false;
    child.pid = pid;
    if (pid < 0) {
        // As a shell reports a program it cannot run: ended, with exit code 127 and the reason.
        std::ofstream(child.errPath) << error << "\n";
        child.ended = true;
        // A wait status holds the exit code in bits 8 to 15, so WIFEXITED is true for this value
        // and WEXITSTATUS gives 127. waitProcess then returns at once, as reap looks at ended
        // before it looks at the pid.
        child.status = 127 << 8;
    }
}

// A child that was not started, or that waitProcess has finished with, has pid -1 and counts as
// not running.
bool isRunning(ChildProcess& child) { return child.pid > 0 && !reap(child); }

void signalProcess(ChildProcess& child, int signal) {
    // A reaped pid may already belong to another process, so the signal goes out only while the
    // child is known to be unreaped.
    if (isRunning(child)) kill(child.pid, signal);
}

ProcessResult waitProcess(ChildProcess& child, double timeoutSeconds) {
    ProcessResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // reap comes before the deadline check, so a child that has already ended is reported as such
    // even with a timeout of 0.
    while (!reap(child)) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(child.pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait may block. If the child ended by itself just
            // before the kill, status tells that end although timedOut is set.
            waitpid(child.pid, &child.status, 0);
            child.ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = child.status;
    child.pid = -1;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = readWhole(child.outPath);
    result.err = readWhole(child.errPath);
    unlink(child.outPath.c_str());
    unlink(child.errPath.c_str());
    return result;
}

bool waitUntil(const std::function<bool()>& ready, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // The condition is tested before the deadline, so it runs at least once and gets a last
        // try after the final sleep.
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool waitForText(ChildProcess& child, const std::string& text, double timeoutSeconds, bool fromOutput) {
    const std::string& path = fromOutput ? child.outPath : child.errPath;
    bool ended = false;
    bool said = waitUntil(
        [&] {
            // Look at the child before reading: what it said just before it ended still counts.
            bool running = isRunning(child);
            bool found = readWhole(path).find(text) != std::string::npos;
            // An ended child stops the polling early, and the return below turns that into false.
            // When the text was found ended stays false, so a child that spoke and then exited
            // still gives true.
            ended = !found && !running;
            return found || ended;
        },
        timeoutSeconds);
    return said && !ended;
}

namespace {

// Whether signal is pending anywhere in the process: in its shared set (ShdPnd) or in one of its
// threads' own (SigPnd).
bool signalPending(pid_t pid, int signal) {
    // The masks in /proc are hexadecimal with bit n - 1 for signal n: SIGTERM, 15, is 0x4000.
    unsigned long long bit = 1ull << (signal - 1);
    auto pendingIn = [&](const std::string& status) {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line))
            if ((line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) &&
                (std::stoull(line.substr(7), nullptr, 16) & bit))
                return true;
        return false;
    };
    std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    // With the error code a process that has gone gives an empty loop instead of an exception; its
    // status file then does not open either, which counts as nothing pending.
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error))
        if (pendingIn(task.path().string() + "/status")) return true;
    return pendingIn(proc + "/status");
}

}  // namespace

bool waitForSignalTaken(ChildProcess& child, int signal, double timeoutSeconds) {
    // An ended child also satisfies the wait, so true does not mean that it is still running.
    return waitUntil([&] { return !isRunning(child) || !signalPending(child.pid, signal); }, timeoutSeconds);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::vector<EnvChange>& env, double timeoutSeconds) {
    ChildProcess child;
    startProcess(child, argv, workDir, env);
    return waitProcess(child, timeoutSeconds);
}
