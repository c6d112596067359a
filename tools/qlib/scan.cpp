/*
 * Opens a library file and hands it to the structural walk, passing open and read failures back as
 * text. Separately, it names what an entry's bytes hold, testing for a PCX header first and a 3ds
 * main chunk second, and looks up the texture size the demo uses for an entry. The functions share
 * no state.
 */
#include "tools/qlib/scan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "demo/demo.h"
#include "library/pcx.h"
#include "platform/bytes.h"
#include "platform/input_file.h"

namespace qlib {

LibraryScan scanLibraryFile(const std::string& path, ScanVisitor visit, void* context, std::string& error) {
    const char* problem = nullptr;
    FILE* file = openRegularStream(path.c_str(), &problem);
    if (!file) {
        error = problem;
        return LibraryScan();
    }
    LibraryScan scan = scanLibraryStream(file, visit, context);
    // The stream's error flag has to be read before fclose ends the stream.
    if (std::ferror(file)) error = std::strerror(errno);
    std::fclose(file);
    return scan;
}

std::string describeData(const uint8_t* data, size_t length) {
    char text[160];
    PcxHeader header = parsePcxHeader(data, length);
    if (header.present) {
        int width = header.width, height = header.height, planes = header.planes, bits = header.bitsPerPixel;
        int bytesPerLine = header.bytesPerLine;
        int n = std::snprintf(text, sizeof text, "pcx %dx%d, %d plane%s, %d bit%s, version %d", width, height, planes,
                              planes == 1 ? "" : "s", bits, bits == 1 ? "" : "s", header.version);
        if (bytesPerLine != width && n > 0)
            std::snprintf(text + n, sizeof text - size_t(n), ", %d bytes per line", bytesPerLine);
        return text;
    }
    // The two id bytes and the four length bytes at offset 2 need six bytes, so shorter data is
    // not read here.
    if (length >= 6 && data[0] == 0x4D && data[1] == 0x4D) {
        uint32_t chunk = readLe32(data + 2);
        std::snprintf(text, sizeof text, "3ds scene, main chunk of %u bytes", chunk);
        return text;
    }
    return length == 0 ? "empty" : "other data";
}

void demoTextureSize(const std::string& name, int& width, int& height) {
    // Pictures the demo never loads are shown at the size of most of its own.
    const DemoEntry* entry = findDemoEntry(name.c_str());
    // An entry listed without a texture width counts as unknown too.
    bool known = entry && entry->textureWidth > 0;
    width = known ? entry->textureWidth : 512;
    height = known ? entry->textureHeight : 256;
}

}  // namespace qlib
