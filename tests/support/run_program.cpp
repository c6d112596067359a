/*
 * Runs programs for the tests and finds them in the build folder or by a walk through PATH.
 */
#include "tests/support/run_program.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

ProgramResult runProgram(const std::vector<std::string>& argv) { return runProcess(argv, ".", {}, 600.0); }

std::string builtProgram(const std::string& name) { return std::string(QUARZEL_BUILD_DIR) + "/" + name; }

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream folders(path);
    std::string folder;
    // Empty entries, which a shell takes as the current folder, are skipped.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}
