/*
 * Checks texture loading in three stages: allocating a zeroed texel buffer, converting decoded
 * texels in place, and the whole path from a library entry to a GL texture. The first two run on
 * the CPU alone, while the loads draw on a scratch library built before each test. A load leaves
 * its converted texels in the texture's own buffer, so they can be compared byte for byte with
 * what GL gives back. Failures along that path are expected to end in a fatal report with a fixed
 * code, caption and text.
 */
#include "library/texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "library/library.h"
#include "tests/support/fatal.h"
#include "tests/support/gl.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"

namespace {

// Texels as the decoder leaves them (blue, green, red, byte 3 zero) and what conversion makes of
// them, with the key off and on.
TEST(ConvertPixels, ReordersChannelsAndKeysOnlyNearBlackTexels) {
    struct Case {
        uint8_t red, green, blue;
        uint8_t alphaWithKey;
    };
    // With the key on, a texel turns transparent only when all three channels are at most 1. A
    // single channel at 2 keeps it opaque, which the cases try for red, green and blue in turn.
    const Case cases[] = {
        {0, 0, 0, 0},   {1, 1, 1, 0},   {1, 0, 1, 0},        {2, 0, 0, 255},
        {0, 2, 0, 255}, {0, 0, 2, 255}, {200, 100, 50, 255}, {255, 255, 255, 255},
    };
    const int count = int(sizeof cases / sizeof cases[0]);
    // The key acts as a switch, not as a threshold or colour: 7 must give the same alphas as 1,
    // and 0 makes even pure black opaque.
    for (uint8_t key : {uint8_t(0), uint8_t(1), uint8_t(7)}) {
        Texture texture{};
        allocatePixels(texture, count, 1);
        for (int i = 0; i < count; ++i) {
            texture.pixels[size_t(i) * 4 + 0] = cases[i].blue;
            texture.pixels[size_t(i) * 4 + 1] = cases[i].green;
            texture.pixels[size_t(i) * 4 + 2] = cases[i].red;
        }
        convertPixels(texture, key);
        for (int i = 0; i < count; ++i) {
            const uint8_t* texel = &texture.pixels[size_t(i) * 4];
            SCOPED_TRACE(testing::Message() << "key " << int(key) << ", texel " << i);
            EXPECT_EQ(texel[0], cases[i].red);
            EXPECT_EQ(texel[1], cases[i].green);
            EXPECT_EQ(texel[2], cases[i].blue);
            EXPECT_EQ(texel[3], key ? cases[i].alphaWithKey : 255);
        }
    }
}

// The zeroes matter to pictures smaller than their texture, since texels the decoder never reaches
// keep them and come out black after conversion.
TEST(AllocatePixels, SetsTheSizeAndZeroedTexels) {
    Texture texture{};
    allocatePixels(texture, 8, 2);
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 2);
    for (int i = 0; i < 8 * 2 * 4; ++i) EXPECT_EQ(texture.pixels[size_t(i)], 0);
}

// Pictures in a library of a scratch folder, loaded in a real GL context.
class TextureLoad : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // "wide.pcx": 512 x 100 with a palette, so rows 100 to 255 of its texture stay uncovered.
        // "square.pcx": 256 x 256 in three planes.
        wideRgb = gradient(512, 100);
        squareRgb = gradient(256, 256);
        std::vector<uint8_t> broken = encodePcxTrueColour(4, 4, gradient(4, 4).data());
        // Byte 3 of the header holds the bits per pixel. The rest stays valid, so this value alone
        // gets the picture refused.
        broken[3] = 4;  // 4 bits per pixel
        scratch.write("3d", libraryBytes({{"wide.pcx", encodePcxPaletteFromRgb(512, 100, wideRgb.data())},
                                          {"square.pcx", encodePcxTrueColour(256, 256, squareRgb.data())},
                                          {"broken.pcx", broken}}));
    }
    void TearDown() override {
        closeLibrary(library);
        GlTest::TearDown();
    }

    // At most 256 colours, so the palette form holds them exactly; none is near black.
    static std::vector<uint8_t> gradient(int width, int height) {
        // Red follows the column and green the row, each in 16 steps from 16 to 241, with blue
        // fixed. Pixel (7, 0) is 121, 16, 99.
        std::vector<uint8_t> rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {uint8_t(16 + x % 16 * 15), uint8_t(16 + y % 16 * 15), 99});
        return rgb;
    }

    static std::vector<uint8_t> readBack(const Texture& texture) {
        // The filler differs from the zeroes of uncovered rows, so a read that delivers nothing
        // can't pass for black texels.
        std::vector<uint8_t> texels(size_t(texture.width) * size_t(texture.height) * 4, 0x55);
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before it is
    // entered, and is left before its object goes away.
    ScratchDir scratch;
    EnterDir enter{scratch.path};
    LibraryFile library{};
    std::vector<uint8_t> wideRgb, squareRgb;
};

TEST_F(TextureLoad, UploadsTheConvertedPictureUnderItsOwnName) {
    openLibrary(library, "3d");
    Texture wide{}, square{}, keyed{};
    loadTexture(wide, library, "wide.pcx", 512, 256, 0);
    loadTexture(square, library, "square.pcx", 256, 256, 0);
    loadTexture(keyed, library, "wide.pcx", 512, 256, 1);

    EXPECT_NE(wide.glName, 0u);
    EXPECT_NE(wide.glName, square.glName);
    EXPECT_NE(keyed.glName, wide.glName);
    EXPECT_NE(keyed.glName, square.glName);
    // Read before the loop below, because reading a texture back binds it.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), keyed.glName);  // the last upload stays bound
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    for (const Texture* texture : {&wide, &square, &keyed}) {
        SCOPED_TRACE(texture->glName);
        std::vector<uint8_t> uploaded = readBack(*texture);
        EXPECT_TRUE(std::equal(uploaded.begin(), uploaded.end(), texture->pixels.get()));
        GLint width = 0, height = 0;
        // These query the bound texture, which is the one just read back.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, texture->width);
        EXPECT_EQ(height, texture->height);
    }

    // Row 0 holds the picture's top line; the rows it does not cover are black, opaque without the
    // key and transparent with it.
    auto texel = [](const Texture& t, int x, int y) {
        const uint8_t* p = &t.pixels[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    const uint8_t* top = &wideRgb[size_t(7) * 3];
    EXPECT_EQ(texel(wide, 7, 0), (std::vector<uint8_t>{top[0], top[1], top[2], 255}));
    // Column 3 of the last line: red 16 + 3 * 15 = 61, green 16 + 15 * 15 = 241.
    const uint8_t* corner = &squareRgb[(size_t(255) * 256 + 3) * 3];
    EXPECT_EQ(texel(square, 3, 255), (std::vector<uint8_t>{corner[0], corner[1], corner[2], 255}));
    EXPECT_EQ(texel(wide, 10, 100), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(texel(keyed, 10, 100), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(texel(keyed, 7, 0)[3], 255);
}

TEST_F(TextureLoad, AMissingLibraryEntryOrABrokenPictureEndsTheLoad) {
    struct Case {
        const char* what;
        const char* libraryName;
        const char* entry;
        const char* text;
    };
    const Case cases[] = {
        {"missing library", "4d", "wide.pcx", "cannot open library: 4d: No such file or directory"},
        {"missing entry", "3d", "gone.pcx", "File not found : gone.pcx"},
        {"broken picture", "3d", "broken.pcx", "This isn't a pcx file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture texture{};
        FatalExit report = expectFatal([&] {
            // Opening belongs inside the guarded call because the first case already ends here,
            // before any texture is loaded.
            openLibrary(library, c.libraryName);
            loadTexture(texture, library, c.entry, 512, 256, 0);
        });
        EXPECT_EQ(report.code, -1);
        EXPECT_EQ(report.caption, "TORVEL LIBRARY ERROR");
        EXPECT_EQ(report.text, c.text);
        // Lets the next case open its library afresh. After the first case nothing was opened, so
        // closing must cope with that too.
        closeLibrary(library);
    }
}

}  // namespace
