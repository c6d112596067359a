#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/harness.h"
#include "library/pcx.h"
#include "platform/platform.h"

namespace {

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

// One buffer for every run, so that a run costs no fresh pages; it is cleared before each.
uint8_t* textureBuffer(size_t size) {
    static std::unique_ptr<uint8_t[]> buffer;
    static size_t bufferSize = 0;
    if (size != bufferSize) {
        buffer.reset(new uint8_t[size]);
        bufferSize = size;
    }
    std::memset(buffer.get(), 0, size);
    return buffer.get();
}

// The first pixel, row-major, that breaks the rule: byte 3 never written, nothing outside the
// columns x rows window written. -1 when none does. Not instrumented: it reads every byte of the
// buffer on every run, and the buffer's bounds are not in question here.
__attribute__((no_sanitize("address", "undefined"))) long firstBadPixel(const uint8_t* pixels, int32_t width,
                                                                      int32_t height, int32_t columns,
                                                                      int32_t rows) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(width) * 4;
        const int32_t inside = y < rows ? columns : 0;
        uint8_t alpha = 0;
        for (int32_t x = 0; x < inside; ++x) alpha |= row[size_t(x) * 4 + 3];
        uint8_t outside = 0;
        for (size_t i = size_t(inside) * 4; i < size_t(width) * 4; ++i) outside |= row[i];
        if (alpha | outside) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* pixel = row + size_t(x) * 4;
                if (pixel[3] != 0 || (x >= inside && (pixel[0] | pixel[1] | pixel[2]) != 0))
                    return long(y) * width + x;
            }
        }
    }
    return -1;
}

}  // namespace

std::string runPcxInput(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    // fmemopen refuses an empty buffer; one byte less than a header is refused all the same.
    static const uint8_t nothing[1] = {0};
    FILE* stream = fmemopen(const_cast<uint8_t*>(size ? data : nothing), size ? size : 1, "rb");
    if (!stream) return "fmemopen failed";

    uint8_t* pixels = textureBuffer(size_t(width) * size_t(height) * 4);
    std::string problem;
    {
        ThrowFatalReports unwinding;
        try {
            decodePcx(stream, pixels, width, height);
        } catch (const FatalReport& report) {
            if (report.code != -1 || report.caption != "TORVEL LIBRARY ERROR")
                problem = "error with caption \"" + report.caption + "\", code " + std::to_string(report.code);
        }
    }
    std::fclose(stream);
    if (!problem.empty()) return problem;

    // The picture's window in the buffer: its width (without the padding of its lines) and height,
    // both cut to the buffer. A header too short to say leaves the whole buffer untouched.
    int32_t columns = 0;
    int32_t rows = 0;
    if (size >= 68) {
        // The header as the decoder reads it: what lies past the input reads as 0xFF.
        uint8_t bytes[pcxHeaderBytes];
        std::memset(bytes, 0xFF, sizeof bytes);
        std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
        const PcxHeader header = parsePcxHeader(bytes, sizeof bytes);
        columns = smaller(smaller(header.width, header.bytesPerLine), width);
        rows = smaller(header.height, height);
        if (columns < 0) columns = 0;
        if (rows < 0) rows = 0;
    }
    const long bad = firstBadPixel(pixels, width, height, columns, rows);
    if (bad < 0) return "";
    const int32_t x = int32_t(bad % width);
    const int32_t y = int32_t(bad / width);
    const uint8_t* pixel = pixels + size_t(bad) * 4;
    if (pixel[3] != 0) return "byte 3 of pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") written";
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside the picture's " +
           std::to_string(columns) + " x " + std::to_string(rows) + " window written";
}
