#include "tools/qlib/scan.h"

#include <cstdio>

namespace {

int word(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

LibraryScan scanLibrary(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return LibraryScan();
    FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!stream) {
        LibraryScan scan;
        scan.problem = "cannot be walked in memory";
        return scan;
    }
    LibraryScan scan = scanLibraryStream(stream);
    std::fclose(stream);
    return scan;
}

std::string describeData(const uint8_t* data, size_t length) {
    char text[160];
    if (length >= 128 && data[0] == 10) {
        int xMin = word(data + 4), yMin = word(data + 6), xMax = word(data + 8), yMax = word(data + 10);
        int planes = data[65], bits = data[3], bytesPerLine = word(data + 66);
        int width = xMax - xMin + 1, height = yMax - yMin + 1;
        int n = std::snprintf(text, sizeof text, "pcx %dx%d, %d plane%s, %d bit%s, version %d", width, height, planes,
                              planes == 1 ? "" : "s", bits, bits == 1 ? "" : "s", data[1]);
        if (bytesPerLine != width && n > 0)
            std::snprintf(text + n, sizeof text - size_t(n), ", %d bytes per line", bytesPerLine);
        return text;
    }
    if (length >= 6 && data[0] == 0x4D && data[1] == 0x4D) {
        uint32_t chunk = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 24;
        std::snprintf(text, sizeof text, "3ds scene, main chunk of %u bytes", chunk);
        return text;
    }
    return length == 0 ? "empty" : "other data";
}

void demoTextureSize(const std::string& name, int& width, int& height) {
    width = name == "texture2.pcx" ? 256 : 512;
    height = 256;
}
