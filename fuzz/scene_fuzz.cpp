// libFuzzer target: the whole loadScene on arbitrary .3ds data, stored as the one entry of a
// scratch library.
#include "fuzz/harness.h"
#include "fuzz/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = runSceneInput(data, size);
    if (!problem.empty()) failInput("scene: %s", problem.c_str());
    return 0;
}
