#include "tools/qlib/scan.h"

#include <cstdio>

namespace {

constexpr size_t longestName = 19;

int word(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

LibraryScan scanLibrary(const std::vector<uint8_t>& bytes) {
    LibraryScan scan;
    size_t at = 0;
    const size_t size = bytes.size();
    while (at < size) {
        const size_t header = at;
        size_t end = header;
        while (end < size && bytes[end] != 0 && end - header <= longestName) ++end;
        if (end - header > longestName) {
            scan.problem = "entry name longer than 19 bytes";
            scan.problemOffset = header;
            return scan;
        }
        if (end == size) {
            scan.problem = "entry name cut short by the end of the file";
            scan.problemOffset = header;
            return scan;
        }
        std::string name(reinterpret_cast<const char*>(&bytes[header]), end - header);
        const size_t lengthField = end + 1;
        if (size - lengthField < 4) {
            scan.problem = "length of entry \"" + name + "\" cut short by the end of the file";
            scan.problemOffset = lengthField;
            return scan;
        }
        const uint8_t* l = &bytes[lengthField];
        const uint32_t length = uint32_t(l[0]) | uint32_t(l[1]) << 8 | uint32_t(l[2]) << 16 | uint32_t(l[3]) << 24;
        const size_t data = lengthField + 4;
        if (length > size - data) {
            scan.problem = "entry \"" + name + "\" claims " + std::to_string(length) + " bytes of data, but only " +
                           std::to_string(size - data) + " remain";
            scan.problemOffset = data;
            return scan;
        }
        scan.entries.push_back({header, data, length, name});
        at = data + length;
    }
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

const std::vector<std::string>& demoEntryNames() {
    static const std::vector<std::string> names = {
        "test.3ds", "objects.pcx", "rel29.pcx", "stil.3ds",   "cred.pcx", "xxx.pcx",    "rum.3ds", "ooo.pcx",
        "rum2.3ds", "2d.3ds",      "3d.3ds",    "part.pcx",   "texture2.pcx", "4d.3ds", "greet.pcx", "5d.3ds",
        "6d.3ds",   "ever.pcx",    "7d.3ds",    "forget.pcx", "8d.3ds",   "invert.pcx", "9d.3ds",  "outside.pcx"};
    return names;
}
