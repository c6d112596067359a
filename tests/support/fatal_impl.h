/*
 * Keeps the guard in scope around body, so the exit step is reset on return and throw alike.
 */
#pragma once

#include <gtest/gtest.h>

template <typename Body>
FatalExit expectFatal(Body&& body) {
    CatchFatal guard;
    try {
        body();
    } catch (const FatalExit& report) {
        return report;
    }
    ADD_FAILURE() << "expected a fatal report, but the code returned normally";
    return FatalExit{-9999, "", ""};
}
