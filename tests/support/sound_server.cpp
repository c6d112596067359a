/*
 * Runs a PulseAudio daemon as a child and polls it with pactl until it answers. Its socket, home
 * and runtime folders share one scratch folder, which outlives the process because dir is declared
 * first.
 */
#include "tests/support/sound_server.h"

#include <signal.h>

#include <chrono>
#include <thread>

bool SoundServer::start(bool suspendOnIdle) {
    std::vector<EnvChange> env = {{"PULSE_RUNTIME_PATH", dir.path}, {"HOME", dir.path}, {"XDG_RUNTIME_DIR", dir.path}};
    // -n and the empty script keep the default configuration out, so only the modules named here
    // are loaded at startup.
    std::vector<std::string> argv = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                     "-F", "/dev/null", "--load=module-native-protocol-unix socket=" + dir.file("native"),
                                     "--load=module-null-sink sink_name=probe rate=44100", "--log-target=stderr"};
    if (suspendOnIdle) argv.push_back("--load=module-suspend-on-idle timeout=1");
    startProcess(process, argv, dir.path, env);
    // The pauses add up to 5 s at most; a daemon that exits ends the loop early.
    for (int i = 0; i < 100 && isRunning(process); ++i) {
        if (runProcess({"pactl", "-s", address(), "info"}, dir.path).exitCode == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<EnvChange> SoundServer::clientEnv() const {
    return {{"PULSE_SERVER", address()}, {"SDL_AUDIODRIVER", "pulseaudio"}};
}

SoundServer::~SoundServer() {
    if (process.pid > 0 && isRunning(process)) {
        signalProcess(process, SIGCONT);
        signalProcess(process, SIGTERM);
        waitProcess(process, 5.0);
    }
}
