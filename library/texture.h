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
