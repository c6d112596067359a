// A capture or a stills render run in the test's own process, in a given folder, with what it
// printed and how it ended, for the tests that look at the capture's files and messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "capture/capture.h"
#include "tests/support/scratch.h"

struct Outcome {
    int code = -1;
    int signal = 0;  // the signal a capture says it was stopped by, 0 for none
    std::string out;
    std::string err;
};

inline Outcome captureInProcess(const std::string& folder, const CaptureOptions& options, bool stills = false) {
    EnterDir here(folder);
    Outcome outcome;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    outcome.code = stills ? captureStills(options, &outcome.signal) : captureDemo(options, &outcome.signal);
    outcome.out = ::testing::internal::GetCapturedStdout();
    outcome.err = ::testing::internal::GetCapturedStderr();
    return outcome;
}
