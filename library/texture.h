// A picture held twice: RGBA pixels in memory and a GL texture object. Made from a PCX entry of the
// data library in one call; never released (the demo's textures live until the process ends).
#pragma once

#include <cstdint>
#include <memory>

struct LibraryFile;

struct Texture {
    int32_t width;
    int32_t height;
    uint32_t glName;                  // the GL texture object
    std::unique_ptr<uint8_t[]> pixels;  // width * height texels: red, green, blue, alpha
};

// glGenTextures, allocatePixels, loadPcx, convertPixels, uploadTexture. The library must be open.
void loadTexture(Texture& texture, LibraryFile& library, const char* name, int32_t width, int32_t height,
                 uint8_t colourKey);

// Sets width and height and a new buffer of zeroed texels.
void allocatePixels(Texture& texture, int32_t width, int32_t height);

// Decoder order (blue, green, red) to red, green, blue; alpha 255, or 0 for near-black texels when
// the colour key is on.
void convertPixels(Texture& texture, uint8_t colourKey);

// Binds glName and uploads the pixels as GL_RGBA8; the texture stays bound.
void uploadTexture(Texture& texture);
