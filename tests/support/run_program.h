// Runs a program of the build with an argument vector (no shell) and collects what it says.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not end normally
    std::string out;
    std::string err;
};

// argv[0] is the program's path. Standard input is empty.
ProgramResult runProgram(const std::vector<std::string>& argv);

// The path of a program built into the build folder's top level (qlib, qscene, ...).
std::string builtProgram(const std::string& name);

// Whether a program can be found on PATH.
bool onPath(const std::string& name);
