// How a libFuzzer target reports an input that broke a harness rule. scripts/fuzz closes the
// targets' standard error (-close_fd_mask), so that the readers' own error reports, thousands a
// second, stay out of the log; libFuzzer hands the sanitizers a copy of the stream, and the
// message goes there, next to the crash report it precedes.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline __attribute__((format(printf, 1, 2))) void failInput(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    __sanitizer_report_error_summary(text);
    std::abort();
}
