// Placeholder until the XRandR backend exists.
#include "platform/platform.h"

void setDisplayMode(int) {}
void restoreDisplayMode() {}
