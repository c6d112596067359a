// PNG pictures for the tools and tests: 8-bit RGBA in and out, rows top first. Written through
// the one PNG writer (platform/png_file.h), read through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

// Written beside path and renamed over it once complete (platform/output_file.h): a failed write
// leaves path as it was, and anything but a regular file there is refused. False with a message
// naming the file in *error on failure.
bool writePng(const std::string& path, const PngImage& image, std::string& error);
// Any PNG (palette, grey, 16-bit, with or without alpha) converted to 8-bit RGBA.
bool readPng(const std::string& path, PngImage& image, std::string& error);
