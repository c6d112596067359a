#include "library/pcx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/support/fatal.h"
#include "tools/pcx/pcx_writer.h"

namespace {

constexpr uint8_t guardByte = 0xA5;
constexpr size_t guardSize = 4096;

// Decodes from memory into a zeroed width x height buffer with guard bytes on both sides; fails the
// test if the decoder touched a guard.
std::vector<uint8_t> decode(const std::vector<uint8_t>& pcx, int width, int height) {
    const size_t size = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> buffer(guardSize + size + guardSize, guardByte);
    std::fill(buffer.begin() + long(guardSize), buffer.begin() + long(guardSize + size), 0);
    FILE* stream = fmemopen(const_cast<uint8_t*>(pcx.data()), pcx.size(), "rb");
    EXPECT_NE(stream, nullptr);
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{stream};
    decodePcx(stream, buffer.data() + guardSize, width, height);
    for (size_t i = 0; i < guardSize; ++i) {
        EXPECT_EQ(buffer[i], guardByte) << "written " << guardSize - i << " bytes before the buffer";
        EXPECT_EQ(buffer[guardSize + size + i], guardByte) << "written " << i << " bytes past the buffer";
        if (::testing::Test::HasFailure()) break;
    }
    return std::vector<uint8_t>(buffer.begin() + long(guardSize), buffer.begin() + long(guardSize + size));
}

// A test picture: a palette of 256 colours and indices with a band of index 200 (grey, so equal in
// all three planes) over the last 3 and first 2 columns of every line, where runs can cross the
// end of a line or a plane.
struct Picture {
    int width, height;
    std::vector<uint8_t> indices, palette, rgb;
};

Picture makePicture(int width, int height) {
    Picture p{width, height, {}, std::vector<uint8_t>(768), {}};
    for (int i = 0; i < 256; ++i) {
        p.palette[size_t(i) * 3 + 0] = uint8_t(i);
        p.palette[size_t(i) * 3 + 1] = uint8_t(i * 3 + 17);
        p.palette[size_t(i) * 3 + 2] = uint8_t(255 - i);
    }
    p.palette[600] = p.palette[601] = p.palette[602] = 200;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool band = x < 2 || x >= width - 3;
            uint8_t index = band ? 200 : uint8_t((x * 7 + y * 13) % 199);
            p.indices.push_back(index);
            p.rgb.insert(p.rgb.end(), &p.palette[size_t(index) * 3], &p.palette[size_t(index) * 3] + 3);
        }
    }
    return p;
}

// What the decoder should leave in a bufferWidth x bufferHeight buffer: blue, green, red, then a
// zero byte 3, for the part of the picture inside the buffer; zero elsewhere.
std::vector<uint8_t> expected(const Picture& p, int bufferWidth, int bufferHeight) {
    std::vector<uint8_t> out(size_t(bufferWidth) * size_t(bufferHeight) * 4, 0);
    for (int y = 0; y < std::min(p.height, bufferHeight); ++y) {
        for (int x = 0; x < std::min(p.width, bufferWidth); ++x) {
            const uint8_t* rgb = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            uint8_t* pixel = &out[(size_t(y) * size_t(bufferWidth) + size_t(x)) * 4];
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
        }
    }
    return out;
}

std::vector<uint8_t> indexed(const Picture& p, const PcxWriteOptions& options = {}) {
    return encodePcxIndexed(p.width, p.height, p.indices.data(), p.palette.data(), options);
}
std::vector<uint8_t> trueColour(const Picture& p, const PcxWriteOptions& options = {}) {
    return encodePcxTrueColour(p.width, p.height, p.rgb.data(), options);
}

// The 128-byte header of a picture, for hand-made data to follow.
std::vector<uint8_t> headerOf(const std::vector<uint8_t>& pcx) {
    return std::vector<uint8_t>(pcx.begin(), pcx.begin() + 128);
}

TEST(PcxDecoder, PaletteAndThreePlanePicturesFillTheTextureTopLineFirstWithTheSamePixels) {
    Picture p = makePicture(512, 256);
    std::vector<uint8_t> want = expected(p, 512, 256);
    std::vector<uint8_t> fromPalette = decode(indexed(p), 512, 256);
    std::vector<uint8_t> fromPlanes = decode(trueColour(p), 512, 256);
    EXPECT_TRUE(fromPalette == want);
    EXPECT_TRUE(fromPlanes == want);
    // Row 0 is the top scan line: pixel (5, 0) has index 35, pixel (5, 255) index (35 + 3315) % 199.
    EXPECT_EQ(fromPalette[5 * 4 + 2], 35);
    EXPECT_EQ(fromPalette[(255 * 512 + 5) * 4 + 2], (35 + 255 * 13) % 199);
}

TEST(PcxDecoder, RunsAcrossLineAndPlaneEndsLandWhereAByteByByteReadingPutsThem) {
    Picture p = makePicture(40, 6);
    PcxWriteOptions across;
    across.runsAcrossLines = true;
    std::vector<uint8_t> want = expected(p, 40, 6);
    for (bool planes : {false, true}) {
        SCOPED_TRACE(planes ? "3 planes" : "palette");
        std::vector<uint8_t> perLine = planes ? trueColour(p) : indexed(p);
        std::vector<uint8_t> crossing = planes ? trueColour(p, across) : indexed(p, across);
        ASSERT_LT(crossing.size(), perLine.size());  // the band did join into runs over the line ends
        EXPECT_TRUE(decode(perLine, 40, 6) == want);
        EXPECT_TRUE(decode(crossing, 40, 6) == want);
    }
}

// The rule on a few bytes: a run of 3 over a 2-wide line (then an empty run, whose value byte is
// read and written nowhere), and a run of 4 over one line of three 1-byte planes.
TEST(PcxDecoder, HandMadeRunsCrossingALineAndPlanes) {
    Picture two = makePicture(2, 2);
    std::vector<uint8_t> pcx = headerOf(indexed(two));
    pcx.insert(pcx.end(), {0xC3, 5, 0xC0, 9, 7, 12});
    pcx.insert(pcx.end(), two.palette.begin(), two.palette.end());
    std::vector<uint8_t> pixels = decode(pcx, 2, 2);
    const uint8_t wantIndices[4] = {5, 5, 5, 7};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels[size_t(i) * 4], two.palette[wantIndices[i] * 3 + 2]) << i;

    Picture tall = makePicture(1, 2);
    PcxWriteOptions unpadded;
    unpadded.bytesPerLine = 1;
    std::vector<uint8_t> planes = headerOf(trueColour(tall, unpadded));
    planes.insert(planes.end(), {0xC4, 9, 1, 2});
    EXPECT_EQ(decode(planes, 1, 2), (std::vector<uint8_t>{9, 9, 9, 0, 2, 1, 9, 0}));
}

TEST(PcxDecoder, TheByteBeforeThePaletteMayHoldAnything) {
    Picture p = makePicture(16, 4);
    std::vector<uint8_t> want = expected(p, 16, 4);
    for (uint8_t marker : {0x00, 0xC5, 0xFF}) {
        std::vector<uint8_t> pcx = indexed(p);
        pcx[pcx.size() - 769] = marker;
        EXPECT_TRUE(decode(pcx, 16, 4) == want) << int(marker);
    }
}

TEST(PcxDecoder, RefusesHeadersItCannotRead) {
    std::vector<uint8_t> good = indexed(makePicture(8, 4));
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {"not ZSoft", 0, {0}, "This isn't a pcx file"},
        {"version 3", 1, {3}, "This isn't a pcx file"},
        {"4 bits per pixel", 3, {4}, "This isn't a pcx file"},
        {"1 bit per pixel", 3, {1}, "This isn't a pcx file"},
        {"Xmax below Xmin", 4, {9, 0}, "This isn't a pcx file"},    // Xmin 9, Xmax 7
        {"Ymax below Ymin", 6, {200, 0}, "This isn't a pcx file"},  // Ymin 200, Ymax 3
        {"4 planes", 65, {4}, "unknown pcx type"},
        {"2 planes", 65, {2}, "unknown pcx type"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pcx = good;
        std::copy(c.bytes.begin(), c.bytes.end(), pcx.begin() + long(c.offset));
        FatalExit report = expectFatal([&] { decode(pcx, 8, 4); });
        EXPECT_EQ(report.code, -1) << c.what;
        EXPECT_EQ(report.caption, "TORVEL LIBRARY ERROR") << c.what;
        EXPECT_EQ(report.text, c.text) << c.what;
    }
    FatalExit empty = expectFatal([&] { decode({}, 8, 4); });
    EXPECT_EQ(empty.text, "This isn't a pcx file");
}

// The decoder never writes outside its buffer (decode() checks guards on both sides).
TEST(PcxDecoder, ClipsPicturesLargerThanTheBuffer) {
    Picture big = makePicture(600, 300);
    EXPECT_TRUE(decode(indexed(big), 512, 256) == expected(big, 512, 256));
    EXPECT_TRUE(decode(trueColour(big), 512, 256) == expected(big, 512, 256));
}

TEST(PcxDecoder, CutsALastRunThatOvershootsTheImage) {
    Picture p = makePicture(4, 2);
    std::vector<uint8_t> pcx = headerOf(indexed(p));
    pcx.insert(pcx.end(), {0xC7, 3, 0xFF, 4, 12});  // 7 threes, then 63 fours where only 1 fits
    pcx.insert(pcx.end(), p.palette.begin(), p.palette.end());
    // In a buffer taller than the picture, the rest of the run must not spill into rows 2 and 3.
    std::vector<uint8_t> pixels = decode(pcx, 4, 4);
    EXPECT_EQ(pixels[6 * 4 + 0], p.palette[3 * 3 + 2]);
    EXPECT_EQ(pixels[7 * 4 + 0], p.palette[4 * 3 + 2]);
    EXPECT_TRUE(std::all_of(pixels.begin() + 8 * 4, pixels.end(), [](uint8_t b) { return b == 0; }));
}

TEST(PcxDecoder, PicturesSmallerThanTheBufferLeaveTheRestAsItWas) {
    Picture shallow = makePicture(512, 100);
    EXPECT_TRUE(decode(indexed(shallow), 512, 256) == expected(shallow, 512, 256));
    EXPECT_TRUE(decode(trueColour(shallow), 512, 256) == expected(shallow, 512, 256));
}

// An odd width is padded to an even line length; the padding is dropped and each scan line starts
// its own row of the buffer, whatever the buffer's width.
TEST(PcxDecoder, PaddedLinesAreLaidOutRowByRowWithoutTheirPadding) {
    Picture odd = makePicture(5, 3);
    ASSERT_EQ(indexed(odd)[66], 6);  // bytes per line
    for (int bufferWidth : {5, 8}) {
        SCOPED_TRACE(bufferWidth);
        EXPECT_TRUE(decode(indexed(odd), bufferWidth, 4) == expected(odd, bufferWidth, 4));
        EXPECT_TRUE(decode(trueColour(odd), bufferWidth, 4) == expected(odd, bufferWidth, 4));
    }
}

TEST(PcxDecoder, StopsAtTheEndOfTheStream) {
    // A header that claims 65536 x 65536 over six bytes of data ends at once.
    Picture p = makePicture(4, 2);
    std::vector<uint8_t> huge = headerOf(trueColour(p));
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    huge[66] = huge[67] = 0xFF;
    huge.insert(huge.end(), {1, 2, 3, 0xC2, 4});
    std::vector<uint8_t> pixels = decode(huge, 4, 2);
    EXPECT_EQ(pixels[2], 1);
    EXPECT_EQ(pixels[3 * 4 + 2], 4);
    EXPECT_EQ(pixels[5 * 4 + 2], 0);

    // Picture data cut short keeps what was decoded and leaves the rest.
    Picture full = makePicture(32, 8);
    std::vector<uint8_t> cut = trueColour(full);
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> half = decode(cut, 32, 8);
    std::vector<uint8_t> want = expected(full, 32, 8);
    EXPECT_TRUE(std::equal(half.begin(), half.begin() + 32 * 4, want.begin()));
    EXPECT_TRUE(std::all_of(half.end() - 32 * 4, half.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
