// Any bytes as a .3ds entry: the reader must end in its message or in a scene, never read outside
// the data, crash or leak. Seeds: files written by tools/tds.
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "scene/loader.h"

namespace {

struct Stopped {};
[[noreturn]] void stop(int) { throw Stopped{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        setNoticeDialogs(false);
        setExitStep(stop);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    Scene scene;
    LoadOptions options;
    options.requireCamera = false;
    options.requireFirstFaceMaterial = false;
    try {
        loadSceneFrom(scene, file, uint32_t(size), "fuzz", options);
    } catch (const Stopped&) {
    }
    std::fclose(file);
    return 0;
}
