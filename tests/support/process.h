// Child processes for the tests: the demo, the tools, xdotool, sox and lame, each run in a folder
// of the test's choice with its own environment and its output kept in files. The one way the
// tests start a program.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Environment changes for a child: a value sets the variable, an unset one (second false) removes it.
struct EnvChange {
    std::string name;
    std::string value;
    bool set = true;
};
inline EnvChange unsetEnv(const std::string& name) { return {name, "", false}; }

struct ProcessResult {
    bool exited = false;    // ended by exit; then exitCode holds the code
    int exitCode = -1;
    int signal = 0;         // the signal that ended it, when it did not exit
    bool timedOut = false;  // killed by the wait because it took too long
    std::string out;
    std::string err;
};

struct ChildProcess {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
    bool ended = false;  // reaped; status holds how
    int status = 0;
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // a child still running is killed
};

// Starts argv[0] (a path, or a program name looked up in PATH) in workDir with an empty standard
// input; its standard output and error go to files in the temporary folder, never into workDir,
// so that a test can look at everything the program left there.
void startProcess(ChildProcess& child, const std::vector<std::string>& argv, const std::string& workDir,
                  const std::vector<EnvChange>& env = {});
bool isRunning(ChildProcess& child);
// Waits up to timeoutSeconds, then kills the child; the result holds how it ended and its output.
ProcessResult waitProcess(ChildProcess& child, double timeoutSeconds);
void signalProcess(ChildProcess& child, int signal);

// A test that must act while a program works waits for what the program shows, never for a time
// that assumes a speed: how fast a sanitized build on a busy machine gets there is nobody's guess.
// Each of these polls until its condition holds (true) or the deadline passes (false); the deadlines
// are generous, as they only decide how long a broken run takes to fail.
bool waitUntil(const std::function<bool()>& ready, double timeoutSeconds);
// Until the child's standard error (or output, with fromOutput) holds text; false at once when the
// child ends without having said it.
bool waitForText(ChildProcess& child, const std::string& text, double timeoutSeconds, bool fromOutput = false);
// Until the child has taken delivery of signal, so that a second one sent now is counted as a second
// rather than merged with the first while it is still pending.
bool waitForSignalTaken(ChildProcess& child, int signal, double timeoutSeconds);

// start + wait, for short-lived commands.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::vector<EnvChange>& env = {}, double timeoutSeconds = 300.0);

// Programs of the build folder and short runs of them: tests/support/run_program.h.
