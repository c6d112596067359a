// libFuzzer target: the PCX decoder on arbitrary bytes, into a texture buffer of the size the
// build gives (the demo's textures are 512 x 256 and 256 x 256; one target for each).
#include "fuzz/harness.h"
#include "fuzz/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = runPcxInput(data, size, TEXTURE_WIDTH, TEXTURE_HEIGHT);
    if (!problem.empty()) failInput("pcx %d x %d: %s", TEXTURE_WIDTH, TEXTURE_HEIGHT, problem.c_str());
    return 0;
}
