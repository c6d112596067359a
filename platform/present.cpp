/*
 * Holds one replaceable presenter callback; null selects the do-nothing default, so presentFrame
 * needs no check.
 */
#include "platform/platform.h"

namespace {

void presentNothing() {}

void (*framePresenter)() = presentNothing;

}  // namespace

void presentFrame() { framePresenter(); }

FramePresenter framePresenterInUse() { return framePresenter; }

void setFramePresenter(void (*present)()) { framePresenter = present ? present : presentNothing; }
