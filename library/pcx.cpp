#include "library/pcx.h"

#include <cstring>

#include "library/library.h"
#include "platform/bytes.h"
#include "platform/platform.h"

namespace {

// One reader on one thread: the unlocked getc keeps the byte-at-a-time read cheap.
inline int readByte(FILE* stream) { return getc_unlocked(stream); }

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

void loadPcx(LibraryFile& library, const char* name, uint8_t* pixels, int32_t width, int32_t height) {
    seekEntry(library, name);
    decodePcx(library.file, pixels, width, height);
}

PcxHeader parsePcxHeader(const uint8_t* data, size_t length) {
    PcxHeader header;
    if (length < pcxHeaderBytes) return header;
    header.present = data[0] == 10;
    header.manufacturer = data[0];
    header.version = data[1];
    header.bitsPerPixel = data[3];
    header.xMin = readLe16(data + 4);
    header.yMin = readLe16(data + 6);
    header.xMax = readLe16(data + 8);
    header.yMax = readLe16(data + 10);
    header.width = header.xMax - header.xMin + 1;
    header.height = header.yMax - header.yMin + 1;
    header.planes = data[65];  // after the resolution, the 16-colour palette and a reserved byte
    header.bytesPerLine = readLe16(data + 66);
    return header;
}

void decodePcx(FILE* stream, uint8_t* pixels, int32_t width, int32_t height) {
    // Bytes past the end of the stream read as 0xFF, as fgetc's EOF taken as a byte would.
    uint8_t bytes[pcxHeaderBytes];
    for (uint8_t& byte : bytes) byte = uint8_t(readByte(stream) & 0xFF);
    const PcxHeader header = parsePcxHeader(bytes, sizeof bytes);
    // The encoding byte is not looked at: the data is run-length encoded whatever it says.
    if (header.manufacturer != 10 || header.version < 5 || header.bitsPerPixel != 8)
        libraryError("This isn't a pcx file");
    const int32_t xMin = header.xMin, yMin = header.yMin, xMax = header.xMax, yMax = header.yMax;
    // An inverted window would make a negative size; no decoder can say what it means.
    if (xMax < xMin || yMax < yMin) libraryError("This isn't a pcx file");
    const int planes = header.planes;
    if (planes != 1 && planes != 3) libraryError("unknown pcx type");
    const int32_t bytesPerLine = header.bytesPerLine;

    const int32_t imageWidth = xMax - xMin + 1;
    const int32_t imageHeight = yMax - yMin + 1;
    // 64-bit: 65536 lines of 3 x 65535 bytes do not fit 32 bits.
    const int64_t total = int64_t(imageHeight) * bytesPerLine * planes;

    // Scan line l goes to buffer row l, at the buffer's row length. Bytes past the image width (the
    // padding of odd widths) or past the buffer's width, and lines past its height, are dropped.
    const int32_t columns = smaller(smaller(imageWidth, bytesPerLine), width);
    const int32_t rows = smaller(imageHeight, height);

    // Where the next decoded byte belongs: scan line, plane, byte within the plane's line. Runs are
    // taken byte by byte, so one that crosses the end of a line or a plane carries on there.
    int32_t line = 0;
    int plane = 0;
    int32_t column = 0;
    // 1 plane: the palette index is parked in byte 2 until the palette is read. 3 planes: red,
    // green, blue into bytes 2, 1, 0.
    static const int channelOfPlane[3] = {2, 1, 0};

    int64_t decoded = 0;
    uint32_t runs = 0;
    while (decoded < total) {
        // Runs of zero bytes decode nothing: a huge entry of them is read to its end.
        if (++runs % 65536 == 0) endIfTerminationPending();
        int b = readByte(stream);
        if (b == EOF) break;
        int count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            b = readByte(stream);
            if (b == EOF) break;
        }
        // A run that overshoots the image is cut at its end.
        if (count > total - decoded) count = int(total - decoded);
        decoded += count;

        const uint8_t value = uint8_t(b);
        for (int i = 0; i < count; ++i) {
            if (line < rows && column < columns)
                pixels[(size_t(line) * size_t(width) + size_t(column)) * 4 + channelOfPlane[plane]] = value;
            if (++column == bytesPerLine) {
                column = 0;
                if (++plane == planes) {
                    plane = 0;
                    ++line;
                }
            }
        }
    }

    if (planes != 1) return;

    // The byte in front of the palette is usually 12; whatever it holds, it is skipped. A palette
    // cut short by the end of the stream leaves its missing entries black.
    readByte(stream);
    uint8_t palette[768];
    std::memset(palette, 0, sizeof palette);
    size_t got = std::fread(palette, 1, sizeof palette, stream);
    (void)got;

    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* pixel = pixels + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < columns; ++x, pixel += 4) {
            const uint8_t* colour = palette + pixel[2] * 3;
            pixel[0] = colour[2];
            pixel[1] = colour[1];
            pixel[2] = colour[0];
        }
    }
}
