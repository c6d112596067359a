// Runs a program of the build with an argument vector (no shell) and collects what it says.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

using ProgramResult = ProcessResult;

// argv[0] is the program's path; it runs in the current folder with an empty standard input, and
// is killed after ten minutes.
ProgramResult runProgram(const std::vector<std::string>& argv);

// The path of a program built into the build folder's top level (qlib, qscene, ...).
std::string builtProgram(const std::string& name);

// Whether a program can be found on PATH.
bool onPath(const std::string& name);
