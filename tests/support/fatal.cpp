/*
 * Turns the exit step into a C++ throw from a CatchFatal's construction until its destruction.
 */
#include "tests/support/fatal.h"

#include "platform/platform.h"

namespace {

[[noreturn]] void throwFatal(int code) { throw FatalExit{code, lastFatalCaption(), lastFatalText()}; }

}  // namespace

CatchFatal::CatchFatal() {
    setNoticeDialogs(false);
    setExitStep(throwFatal);
}

CatchFatal::~CatchFatal() { setExitStep(nullptr); }
