// Fatal reports in tests: while a CatchFatal lives the exit step throws the FatalReport instead of
// ending the process, so a test can run an error path in-process and check its caption, text and
// exit code.
#pragma once

#include "platform/platform.h"

using FatalExit = FatalReport;
using CatchFatal = ThrowFatalReports;

// Runs body and returns the report it ended in; fails the test (and returns code -9999) if body
// returned normally.
template <typename Body>
FatalExit expectFatal(Body&& body);

#include "tests/support/fatal_impl.h"
