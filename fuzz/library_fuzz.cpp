// libFuzzer target: seekEntry over arbitrary library bytes. Byte 0 of an input picks the name to
// look up; the rest is written to a scratch file, since the reader reopens its library by name on
// every lookup.
#include "fuzz/harness.h"
#include "fuzz/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = runLibraryInput(data, size);
    if (!problem.empty()) failInput("library: %s", problem.c_str());
    return 0;
}
