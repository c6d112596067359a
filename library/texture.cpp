#include "library/texture.h"

#include <GL/gl.h>

#include <utility>

#include "library/pcx.h"

void loadTexture(Texture& texture, LibraryFile& library, const char* name, int32_t width, int32_t height,
                 uint8_t colourKey) {
    GLuint glName = 0;
    glGenTextures(1, &glName);
    texture.glName = glName;
    allocatePixels(texture, width, height);
    loadPcx(library, name, texture.pixels.get(), width, height);
    convertPixels(texture, colourKey);
    uploadTexture(texture);
}

void allocatePixels(Texture& texture, int32_t width, int32_t height) {
    texture.width = width;
    texture.height = height;
    // make_unique of an array value-initialises it: every texel starts as zero.
    texture.pixels = std::make_unique<uint8_t[]>(size_t(width) * size_t(height) * 4);
}

void convertPixels(Texture& texture, uint8_t colourKey) {
    uint8_t* texel = texture.pixels.get();
    const size_t count = size_t(texture.width) * size_t(texture.height);
    for (size_t i = 0; i < count; ++i, texel += 4) {
        std::swap(texel[0], texel[2]);
        // The key makes only near-black texels transparent (each channel 0 or 1), so overlays drawn
        // with a dark background can be keyed without losing dark colours.
        bool transparent = colourKey != 0 && texel[0] < 2 && texel[1] < 2 && texel[2] < 2;
        texel[3] = transparent ? 0 : 255;
    }
}

void uploadTexture(Texture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels.get());
}
