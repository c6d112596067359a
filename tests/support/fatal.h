// Fatal reports in tests: the exit step throws FatalExit instead of ending the process, so a test
// can run an error path in-process and check its caption, text and exit code.
#pragma once

#include <string>

struct FatalExit {
    int code;
    std::string caption;
    std::string text;
};

// Installs the throwing exit step for the lifetime of the object.
struct CatchFatal {
    CatchFatal();
    ~CatchFatal();
};

// Runs body and returns the report it ended in; fails the test (and returns code -9999) if body
// returned normally.
template <typename Body>
FatalExit expectFatal(Body&& body);

#include "tests/support/fatal_impl.h"
