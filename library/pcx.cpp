#include "library/pcx.h"

#include <cstring>

#include "library/library.h"
#include "platform/platform.h"

namespace {

// One reader on one thread: the unlocked getc keeps the byte-at-a-time read cheap.
inline int readByte(FILE* stream) { return getc_unlocked(stream); }

// A little-endian 16-bit field. Bytes past the end of the stream read as 0xFF, as fgetc's EOF
// taken as a byte would.
int32_t readWord(FILE* stream) {
    int low = readByte(stream) & 0xFF;
    int high = readByte(stream) & 0xFF;
    return int32_t(low | high << 8);
}

void skipBytes(FILE* stream, int count) {
    for (int i = 0; i < count; ++i) readByte(stream);
}

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

void loadPcx(LibraryFile& library, const char* name, uint8_t* pixels, int32_t width, int32_t height) {
    seekEntry(library, name);
    decodePcx(library.file, pixels, width, height);
}

void decodePcx(FILE* stream, uint8_t* pixels, int32_t width, int32_t height) {
    int manufacturer = readByte(stream) & 0xFF;
    int version = readByte(stream) & 0xFF;
    readByte(stream);  // encoding: the data is run-length encoded whatever it says
    int bitsPerPixel = readByte(stream) & 0xFF;
    if (manufacturer != 10 || version < 5 || bitsPerPixel != 8) libraryError("This isn't a pcx file");

    int32_t xMin = readWord(stream);
    int32_t yMin = readWord(stream);
    int32_t xMax = readWord(stream);
    int32_t yMax = readWord(stream);
    // An inverted window would make a negative size; no decoder can say what it means.
    if (xMax < xMin || yMax < yMin) libraryError("This isn't a pcx file");

    skipBytes(stream, 53);  // resolution, 16-colour palette, reserved byte
    int planes = readByte(stream) & 0xFF;
    if (planes != 1 && planes != 3) libraryError("unknown pcx type");
    int32_t bytesPerLine = readWord(stream);
    skipBytes(stream, 60);  // palette information, screen size, filler: the data starts at 128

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
