// Placeholder until the X11 notice exists: reports already reach standard error in fatalReport.
#include "platform/platform.h"

void setNoticeDialogs(bool) {}
void showNotice(const char*, const char*) {}
